// The settings of the fraction-collection device that the command set reaches: what each setter
// checks, stores and traces, the trigger-mode verification and query, the position queries in their
// external form, the fill-volume commands and the clearing of reserved and forbidden lists.
#include "DeviceFractionCollection.h"

#include <algorithm>
#include <cstdio>

#include "EventController.h"
#include "FixedPoint.h"
#include "FractionCollectionRack.h"
#include "FractionCollectionTray.h"
#include "FractionCollectionUnit.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TriggerModeComplete.h"

namespace
{
TraceScope& settingsScope = DeviceFractionCollection::traceScope();

constexpr int32_t DONE = 0;
constexpr int32_t REFUSED = 502;
constexpr int32_t IN_ANALYSIS = 851;
constexpr int32_t INVALID_POSITION = 3810;
constexpr int32_t MANUAL_MODE = 9;
constexpr int32_t COLLECTING_MANUAL = 3;
constexpr int64_t MAX_FILL_LIMIT = 2000000000;
constexpr int64_t TOP_OFFSET_LIMIT = 10000;
constexpr int64_t SURFACE_OFFSET_LIMIT = 3000;
constexpr int32_t VOLUME_ZEROED_EVENT = 4767;
constexpr int32_t FEEDBACK_ZERO_ALL = 2;

std::string threeDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The fill volume as the query and the list report it: 0 for a position never filled, else at least 1
// before the division by 1000.
double reportedFillVolume(const FractionCollectionPosition& position)
{
    if (position.isEmpty && position.currentFillVolume == 0.0)
        return 0.0;
    return std::max(position.currentFillVolume, 1.0) / 1000.0;
}
}  // namespace

double DeviceFractionCollection::getDeviceRunTime()
{
    return requestRunTime();
}

int32_t DeviceFractionCollection::setFractionCollectionENABLE_METHOD(int32_t value)
{
    if (value == enableMethod)
        return DONE;
    if (isInAnalysis())
    {
        TRACE_STREAM(settingsScope, 1, "setFractionCollectionENABLE_METHOD(): not allowed during analysis");
        return IN_ANALYSIS;
    }
    enableMethod = value;
    TRACE_STREAM(settingsScope, 1, "setFractionCollectionENABLE_METHOD(): " << value);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionCOLLECTIONMODE(int32_t value)
{
    if (value != collectionMode)
        TRACE_STREAM(settingsScope, 1,
                     "setFractionCollectionCOLLECTIONMODE(): " << (value == 1 ? "CONTINOUS_FLOW" : "DISCRETE_FRACTIONS"));
    collectionMode = value;
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionNEEDLEPOSITION(int32_t value)
{
    setNeedlePosition(value, needleOffsetTop, needleOffsetSurface);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionNEEDLEPOSITION_OFFSET_TOP(int64_t thousandths)
{
    if (thousandths < -TOP_OFFSET_LIMIT || thousandths > TOP_OFFSET_LIMIT)
        return REFUSED;
    setNeedlePosition(needleMode, static_cast<int32_t>(thousandths), needleOffsetSurface);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionNEEDLEPOSITION_OFFSET_SURFACE(int64_t thousandths)
{
    if (thousandths < -SURFACE_OFFSET_LIMIT || thousandths > SURFACE_OFFSET_LIMIT)
        return REFUSED;
    setNeedlePosition(needleMode, needleOffsetTop, static_cast<int32_t>(thousandths));
    return DONE;
}

int32_t DeviceFractionCollection::storeTraced(const char* setter, int32_t& setting, int32_t value)
{
    if (value != setting)
        TRACE_STREAM(settingsScope, 1, setter << "(): " << value);
    setting = value;
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionVOLUME_AUTORESET(int32_t value)
{
    return storeTraced("setFractionCollectionVOLUME_AUTORESET", volumeAutoReset, value);
}

int32_t DeviceFractionCollection::setFractionCollectionRECOVERY_MODE(int32_t value)
{
    return storeTraced("setFractionCollectionRECOVERY_MODE", recoveryMode, value);
}

int32_t DeviceFractionCollection::setFractionCollectionRECOVERY_OVERFILL(int32_t value)
{
    return storeTraced("setFractionCollectionRECOVERY_OVERFILL", recoveryOverfill, value);
}

int32_t DeviceFractionCollection::setFractionCollectionFORBIDDEN_ON(int32_t value)
{
    if (static_cast<uint16_t>(value) != forbiddenLists.getActiveList())
        TRACE_STREAM(settingsScope, 1, "setFractionCollectionFORBIDDEN_ON(): " << value);
    forbiddenLists.setActiveList(static_cast<uint16_t>(value));
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionRESERVED_ON(int32_t value)
{
    if (static_cast<uint16_t>(value) != reservedLists.getActiveList())
        TRACE_STREAM(settingsScope, 1, "setFractionCollectionRESERVED_ON(): " << value);
    reservedLists.setActiveList(static_cast<uint16_t>(value));
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionRECOVERY(int32_t value)
{
    if ((value == 1) == cluster.isRecoveryFractionCollector())
        return DONE;
    TRACE_STREAM(settingsScope, 1, "setFractionCollectionRECOVERY(): " << value);
    if (value == 1)
        cluster.becameRecoveryFractionCollector(true);
    else
        cluster.stopBeingRecoveryFractionCollector(true);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionMSD_INSTALLED(int32_t value)
{
    msdInstalled = value;
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionRINSE_PROGRAM(int32_t repetitions, int32_t interval)
{
    if (interval != -1 && (interval < 1 || interval > 1000))
        return REFUSED;
    rinseRepetitions = repetitions;
    rinseInterval = interval;
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionMAXFILL(int64_t thousandths)
{
    if (thousandths < 0 || thousandths > MAX_FILL_LIMIT)
        return REFUSED;
    collector.setMaxFill(static_cast<double>(thousandths));
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionMAXFILL_MODE(int32_t mode)
{
    collector.setMaxFillMode(mode);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionTRIGGER_MODE(TimePatternSig& pattern)
{
    TriggerModeComplete& set = *triggerModeComplete;
    bool changed = set.updateMode(pattern);
    changed = set.updateTimeSlice(pattern) || changed;
    changed = set.updateVolumeSlice(pattern) || changed;
    changed = set.updateNumberOfFractions(pattern) || changed;
    changed = set.updateCombination(pattern) || changed;
    if (changed)
    {
        TRACE_STREAM(settingsScope, 1, "setFractionCollectionTRIGGER_MODE()");
        scheduleTriggerModeUpdate();
    }
    return DONE;
}

int32_t DeviceFractionCollection::verifyFractionCollectionTRIGGER_MODE(TotabSignal& command, bool isTimeTableEntry)
{
    const int32_t mode = command.getInt(0, 0);
    const int64_t timeSlice = command.getFixedPoint(1, 0).getRaw64At(3);
    const int64_t volumeSlice = command.getFixedPoint(2, 0).getRaw64At(3);
    const int32_t fractions = command.getInt(3, 0);
    const int32_t combination = command.getInt(4, 0);
    if (mode == MANUAL_MODE)
    {
        TRACE_STREAM(settingsScope, 1, "verifyFractionCollectionTRIGGER_MODE(): mode( MANUAL ) is not allowed to set!");
        return REFUSED;
    }
    int32_t reply = DONE;
    const auto refuse = [&reply](const char* text) {
        TRACE_STREAM(settingsScope, 1, "verifyFractionCollectionTRIGGER_MODE(): " << text);
        reply = REFUSED;
    };
    if (isTimeTableEntry)
    {
        if (timeSlice < 1000 || timeSlice > 10000000)
            refuse("timeSlice(TT) < 1.0sec || timeSlice(TT) > 10000.0sec");
        if (volumeSlice < 1 || volumeSlice > 2000000000)
            refuse("volumeSlice(TT) < 0.001ul || volumeSlice(TT) > 2000000.0ul");
        if (fractions < 1 || fractions > 10000)
            refuse("numOfFracs(TT) < 1 || numOfFracs(TT) > 10000");
        if (combination != -1)
            refuse("combination(TT) != -1");
        return reply;
    }
    if (mode != 0)
        refuse("mode( HOME ) must be OFF!");
    if (timeSlice != 6000 || volumeSlice != 100000 || fractions != 1)
        refuse("timeSlice( HOME ) != 6.0 || volSlice( HOME ) != 100.0 || numOfFrac( HOME ) != 1");
    if (combination == -1)
        refuse("combination( HOME ) != 0|1|2");
    return reply;
}

void DeviceFractionCollection::queryActualTriggerMode(TotabSignal& command) const
{
    const TriggerModeComplete& current = *triggerModeCurrent;
    int32_t mode = current.getTriggerMode();
    if (enableMethod == 0 || isCalibrationRunning())
        mode = 0;
    else if (collectingState == COLLECTING_MANUAL)
        mode = MANUAL_MODE;
    command.setInt(mode, 0, 0);
    command.setFloat(static_cast<float>(current.timeSlice), 1, 0);
    command.setFloat(static_cast<float>(current.volumeSlice), 2, 0);
    command.setInt(current.numberOfFractions, 3, 0);
    command.setInt(current.combination, 4, 0);
}

void DeviceFractionCollection::writeExternalPosition(TotabSignal& command, const FractionCollectionPosition& position) const
{
    int32_t values[5] = {};
    position.location.Get(values[0], values[1], values[2], values[3], values[4]);
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, values[0], values[1], values[2]);
    // An index-addressed unit names its positions by their index address, with row 0.
    int32_t index = 0;
    if (unit != nullptr && unit->grid.isindexaddressed && values[3] != 0 &&
        unit->rowColumnToIndex(values[3], values[4], index) != 0)
    {
        values[3] = 0;
        values[4] = index;
    }
    for (uint32_t i = 0; i < 5; ++i)
        command.setInt(values[i], i, 0);
}

int32_t DeviceFractionCollection::clearForbiddenOrReservedList(bool reserved, int32_t number)
{
    ForbResvPosLists& lists = reserved ? reservedLists : forbiddenLists;
    const bool present = number == 0 ? !lists.getLists().empty() : lists.getLists().count(static_cast<int16_t>(number)) != 0;
    if (present)
        lists.clear(static_cast<int16_t>(number));
    return DONE;
}

int32_t DeviceFractionCollection::doFractionCollectionVOLUME_SET(const int32_t* address, double volume)
{
    FractionCollectionPosition position;
    (void)position.setFromValues(address, 5);
    position.usedAs = FractionCollectionPosition::NORMAL_POS;
    FractionCollectionPosition* installed = nullptr;
    const FractionCollectionUnit* unit = nullptr;
    if (doesPositionExist("FRACCOL_VOLUME_SET", position, true))
    {
        int32_t tray = 0, rack = 0, unitNumber = 0, row = 0, column = 0;
        position.location.Get(tray, rack, unitNumber, row, column);
        unit = positions.findUnit(FractionCollectionPositions::FIND, tray, rack, unitNumber);
        installed = positions.getInstalledPosition(tray, rack, unitNumber, row, column);
    }
    if (installed == nullptr || unit == nullptr || volume < 0.0 || volume > unit->maxFillVolume())
    {
        TRACE_STREAM(settingsScope, 1, "doFractionCollectionVOLUME_SET(): invalid position" << position.toString());
        return INVALID_POSITION;
    }
    (void)installed->setCurrentFillVolume(volume);
    int32_t tray = 0, rack = 0, unitNumber = 0, row = 0, column = 0;
    installed->location.Get(tray, rack, unitNumber, row, column);
    hwInterface.sendFillVolumeFeedBack(tray, rack, unitNumber, row, column, volume);
    TRACE_STREAM(settingsScope, 1, "doFractionCollectionVOLUME_SET(): " << installed->toString());
    return DONE;
}

int32_t DeviceFractionCollection::doFractionCollectionVOLUME_ZERO(const int32_t* address, int32_t count)
{
    int32_t a[5] = {};
    std::copy(address, address + std::min(count, 5), a);
    int32_t result = 0;
    switch (count)
    {
    case 0: result = positions.zeroAllVolumes(); break;
    case 1: result = positions.zeroTrayVolumes(a[0]); break;
    case 2: result = positions.zeroRackVolumes(a[0], a[1]); break;
    case 3: result = positions.zeroUnitVolumes(a[0], a[1], a[2]); break;
    default: result = positions.zeroPositionVolume(a[0], a[1], a[2], a[3], a[4]); break;
    }
    // The event's packed address of the arguments given, computed in 64 bits and limited to 32.
    FractionCollectionPosition asked;
    const int32_t packed = asked.setFromValues(a, count);
    if (result != 0)
    {
        TRACE_STREAM(settingsScope, 1, "doFractionCollectionVOLUME_ZERO(): invalid position" << asked.toString());
        return INVALID_POSITION;
    }
    hwInterface.sendConfigFeedBack(FEEDBACK_ZERO_ALL + std::min(count, 4), a[0], a[1], a[2], a[3], a[4]);
    // The remembered last positions lie in what was emptied.
    const int32_t forgetLevel = std::min(count, 4);
    if (count <= 2)
        mLPLAPosition.reset();
    else if (count == 3 && mLPLAPosition.location.tray == a[0] && mLPLAPosition.location.rack == a[1] &&
             mLPLAPosition.location.plate.unit == a[2])
    {
        mLPLAPosition.location.plate.row = 0;
        mLPLAPosition.location.plate.column = 0;
        mLPLAPosition.location.plate.indexAddress = 0;
    }
    std::string text;
    if (count >= 5)
        text = asked.toString();
    else
    {
        for (int32_t i = 0; i < count; ++i)
            text += std::to_string(a[i]) + ",";
        text += std::to_string(forgetLevel);
    }
    TRACE_STREAM(settingsScope, 1, "doFractionCollectionVOLUME_ZERO(): " << text);
    EventController::sendEvent('V', VOLUME_ZEROED_EVENT, packed);
    return DONE;
}

int32_t DeviceFractionCollection::queryFractionCollectionVOLUME(TotabSignal& command) const
{
    int32_t address[5] = {};
    for (uint32_t i = 0; i < 5; ++i)
        address[i] = command.getInt(i, 0);
    FractionCollectionPosition position;
    (void)position.setFromValues(address, 5);
    position.usedAs = FractionCollectionPosition::NORMAL_POS;
    if (!doesPositionExist("queryFractionCollectionVOLUME", position, true))
        return INVALID_POSITION;
    const FractionCollectionUnit* unit = positions.findUnit(FractionCollectionPositions::FIND, position.location.tray,
                                                            position.location.rack, position.location.plate.unit);
    if (unit == nullptr)
        return INVALID_POSITION;
    command.setFixedPoint(FixedPoint(reportedFillVolume(position), 3), 5, 0);
    command.setFixedPoint(FixedPoint(unit->maxFillVolume() / 1000.0, 3), 6, 0);
    command.setFixedPoint(FixedPoint(collector.getMaxFill() / 1000.0, 3), 7, 0);
    TRACE_STREAM(settingsScope, 1, "queryFractionCollectionVOLUME(): " << position.toString());
    return DONE;
}

std::vector<std::string> DeviceFractionCollection::volumeListLines() const
{
    std::vector<std::string> lines;
    for (const FractionCollectionTray* tray = positions.firstTray(); tray != nullptr;
         tray = positions.nextTray(tray->tray))
        for (const auto& [rackNumber, rack] : tray->getRacks())
            for (const auto& entry : rack->getUnits())
            {
                const auto& unit = entry.second;
                unit->forEachPosition([&](const FractionCollectionPosition& position) {
                    int32_t t = 0, r = 0, u = 0, row = 0, column = 0;
                    position.location.Get(t, r, u, row, column);
                    lines.push_back("{\"Tray\":" + std::to_string(t) + ",\"Rack\":" + std::to_string(r) +
                                    ",\"Unit\":" + std::to_string(u) + ",\"Row\":" + std::to_string(row) +
                                    ",\"Col\":" + std::to_string(column) + ",\"Vol\":\"" +
                                    threeDecimals(reportedFillVolume(position)) + "\",\"MaxVolLoc\":\"" +
                                    threeDecimals(unit->maxFillVolume() / 1000.0) + "\",\"MaxVolMeth\":\"" +
                                    threeDecimals(collector.getMaxFill() / 1000.0) + "\"}");
                });
            }
    return lines;
}
