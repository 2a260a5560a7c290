// The position operations of the fraction-collection device: existence, reserved and forbidden lists,
// the checks for fractions and recovery liquid, fill volumes and limits, the needle offset, the
// position setters and the position texts.
#include "DeviceFractionCollection.h"

#include <algorithm>
#include <utility>


#include "FractionCollectionUnit.h"
#include "Trace.h"

namespace
{
// Bound once during static initialization, so every trace line here goes to the scope that
// traceScope() hands out.
TraceScope& positionsScope = DeviceFractionCollection::traceScope();

// Answer codes shared by the fraction and recovery checks: 0 means usable, any other value names
// the first test that failed.
constexpr int32_t USABLE = 0;
constexpr int32_t NOT_IN_TABLE = 9;
constexpr int32_t NOT_FREE = 10;
constexpr int32_t RESERVED = 11;
constexpr int32_t FORBIDDEN = 12;
// Share of the fill limit below which a position still counts as free. With a limit of 1000 ul,
// 899 ul is free and 900 ul is not, because the comparison is strict.
constexpr double FREE_SHARE = 0.9;
constexpr int32_t CONTACT_CONTROL = 2;

// Serves only the trace text. A mode outside 0 to 2 is reported as UNKNOWN, yet
// getCalculatedNeedlePositionOffset() still gives it the top offset.
const char* needleModeName(int32_t mode)
{
    switch (mode)
    {
    case 0: return "ABOVE_LOCATION";
    case 1: return "INTO_LOCATION";
    case CONTACT_CONTROL: return "CONTACT_CONTROL";
    default: return "UNKNOWN";
    }
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}
}  // namespace

// Leaves the lookup to the position table. With writeBack set, the caller's position may be
// altered, which is why the const checks below pass in a local copy.
bool DeviceFractionCollection::doesPositionExist(const std::string& callerName, FractionCollectionPosition& position,
                                                 bool writeBack) const
{
    const bool exists = positions.resolveLocation(callerName, position, writeBack);
    TRACE_STREAM(positionsScope, 2,
                 "doesPositionExist( " << callerName << " ): "
                                       << (exists ? "YES --> " + positionText("", position)
                                                  : "NO --> " + position.toString()));
    return exists;
}

// Looks up the unit alone; row and column play no part, so a true result says nothing about a
// single position in it.
bool DeviceFractionCollection::doesUnitExist(int32_t tray, int32_t rack, int32_t unit) const
{
    const bool exists = positions.findUnit(FractionCollectionPositions::FIND, tray, rack, unit) != nullptr;
    TRACE_STREAM(positionsScope, 2,
                 "doesUnitExist(): " << (exists ? "YES --> " : "NO --> ") << tray << ", " << rack << ", " << unit);
    return exists;
}

bool DeviceFractionCollection::itIsAReservedPosition(const FractionCollectionPosition& position) const
{
    // The lookup needs a modifiable position, and the lists are compared with the copy it has
    // worked on. A position that does not exist is never reported as reserved, since the list test
    // is then skipped.
    FractionCollectionPosition copy = position;
    return doesPositionExist("itIsAReservedPosition", copy, true) && reservedLists.covers(positions, copy);
}

bool DeviceFractionCollection::itIsAForbiddenPosition(const FractionCollectionPosition& position) const
{
    // Same pattern as the reserved check: an unknown position gives false here, so callers that
    // must tell it apart have to test existence first.
    FractionCollectionPosition copy = position;
    return doesPositionExist("itIsAForbiddenPosition", copy, true) && forbiddenLists.covers(positions, copy);
}

// Returns 0 or the code of the first failed test. The order decides the answer: a position that is
// both reserved and forbidden reports 11, and its fill volume is not examined at all.
int32_t DeviceFractionCollection::itIsAValidFractionPosition(FractionCollectionPosition& position, bool update) const
{
    FractionCollectionPosition copy = position;
    int32_t answer = USABLE;
    if (!doesPositionExist("validFracPos", copy, true))
        answer = NOT_IN_TABLE;
    else if (itIsAReservedPosition(copy))
        answer = RESERVED;
    else if (itIsAForbiddenPosition(copy))
        answer = FORBIDDEN;
    else if (!itIsAVolumeFreePosition(copy))
        answer = NOT_FREE;
    TRACE_STREAM(positionsScope, 2,
                 "itIsAValidFractionPosition( " << answer << " ): " << " --> " << copy.toString());
    // The caller's position is replaced by the looked-up copy only on success and on request;
    // after a refusal it keeps its old content.
    if (answer == USABLE && update)
        position = copy;
    return answer;
}

// Differs from the fraction check in two ways: the reserved list is not consulted, and emptyTest
// selects how strict the volume test is. With it, the position must hold exactly 0.0; without it,
// staying below 90 percent of the limit is enough.
int32_t DeviceFractionCollection::itIsAValidRecoveryPosition(FractionCollectionPosition& position, bool update,
                                                             bool emptyTest) const
{
    FractionCollectionPosition copy = position;
    int32_t answer = USABLE;
    if (!doesPositionExist("validRecoveryPos", copy, true))
        answer = NOT_IN_TABLE;
    else if (itIsAForbiddenPosition(copy))
        answer = FORBIDDEN;
    else if (!(emptyTest ? itIsAnEmptyPosition(copy) : itIsAVolumeFreePosition(copy)))
        answer = NOT_FREE;
    TRACE_STREAM(positionsScope, 2,
                 "itIsAValidRecoveryPosition( " << answer << " ): " << " --> " << copy.toString());
    if (answer == USABLE && update)
        position = copy;
    return answer;
}

bool DeviceFractionCollection::itIsAVolumeFreePosition(const FractionCollectionPosition& position) const
{
    FractionCollectionPosition copy = position;
    if (!doesPositionExist("itIsAVolumeFreePosition", copy, true))
        return false;
    const double limit = calculateMaxFillFromUserDefAndMethod(copy);
    // A limit of exactly 0.0 means no limit applies, so the position is free whatever it holds.
    // Without this exit the comparison below would be volume < 0 and refuse even an empty
    // position.
    if (limit == 0.0)
        return true;
    // The volume is taken from the installed table entry rather than from the copy; if no entry is
    // found, the position counts as not free.
    const FractionCollectionPosition* installed = positions.getInstalledPosition(
        copy.location.tray, copy.location.rack, copy.location.plate.unit, copy.location.plate.row,
        copy.location.plate.column);
    return installed != nullptr && installed->currentFillVolume < FREE_SHARE * limit;
}

// Demands exactly 0.0, with no tolerance, so the smallest recorded volume makes it false. An
// unknown position is not empty either.
bool DeviceFractionCollection::itIsAnEmptyPosition(const FractionCollectionPosition& position) const
{
    FractionCollectionPosition copy = position;
    return doesPositionExist("itIsAnEmptyPosition", copy, true) && copy.currentFillVolume == 0.0;
}

// Gives 0.0 for an unknown position as well as for an empty one; use an existence check where the
// difference matters.
double DeviceFractionCollection::getVolumePosition(const FractionCollectionPosition& position) const
{
    FractionCollectionPosition copy = position;
    return doesPositionExist("getVolumePosition", copy, true) ? copy.currentFillVolume : 0.0;
}

// The limit belongs to the unit, so all positions in one unit share it. The result is -1.0 when
// the position or its unit cannot be found, which keeps that case distinct from 0.0.
double DeviceFractionCollection::getMaxFillVolumePosition(const FractionCollectionPosition& position) const
{
    FractionCollectionPosition copy = position;
    if (!doesPositionExist("getMaxFillVolumePosition", copy, true))
        return -1.0;
    const FractionCollectionUnit* unit = positions.findUnit(FractionCollectionPositions::FIND, copy.location.tray,
                                                            copy.location.rack, copy.location.plate.unit);
    return unit != nullptr ? unit->maxFillVolume() : -1.0;
}

// Combines the unit's limit with the collector's own. For example, in mode 1 a unit limit of 1500
// ul and a method limit of 1000 ul give 1000 ul, so itIsAVolumeFreePosition() accepts volumes
// below 900 ul.
double DeviceFractionCollection::calculateMaxFillFromUserDefAndMethod(const FractionCollectionPosition& position) const
{
    const double unit = getMaxFillVolumePosition(position);
    // Recovery positions follow the unit's limit alone; the method limit is ignored whatever the
    // mode.
    if (position.usedAs == FractionCollectionPosition::RECOVERY_POS)
    {
        TRACE_STREAM(positionsScope, 2,
                     "calculateMaxFillFromUserDefAndMethod(): maxFillUnit " << TraceFormat("%.3f", unit)
                                                                            << "ul --> maxFill "
                                                                            << TraceFormat("%.3f", unit) << "ul");
        return unit;
    }
    const double method = collector.getMaxFill();
    double limit = unit;
    // Only mode 1 lets the method limit count; in other modes the unit value passes through
    // unchanged, including -1.0. Here a value of zero or less means not set: the smaller of two
    // set limits wins, a single set one is used as it is, and with neither the result is 0.0,
    // which the free test reads as unlimited.
    if (collector.getMaxFillMode() == 1)
    {
        if (unit > 0.0 && method > 0.0)
            limit = std::min(unit, method);
        else if (unit > 0.0)
            limit = unit;
        else
            limit = method > 0.0 ? method : 0.0;
    }
    TRACE_STREAM(positionsScope, 2,
                 "calculateMaxFillFromUserDefAndMethod(): maxFillUnit "
                     << TraceFormat("%.3f", unit) << "ul, maxFillMethod " << TraceFormat("%.3f", method)
                     << "ul --> maxFill " << TraceFormat("%.3f", limit) << "ul");
    return limit;
}

int32_t DeviceFractionCollection::getCalculatedNeedlePositionOffset() const
{
    // Only contact control uses the surface offset; all other modes, unknown ones included, use
    // the top offset. Both are in micrometres.
    const int32_t offset = needleMode == CONTACT_CONTROL ? needleOffsetSurface : needleOffsetTop;
    TRACE_STREAM(positionsScope, 2,
                 "getCalculatedNeedlePositionOffset( " << needleModeName(needleMode) << " ): " << offset << "um");
    return offset;
}

// Stores all three values unchecked. Both offsets are kept whatever the mode, and the choice
// between them is made when the offset is requested.
void DeviceFractionCollection::setNeedlePosition(int32_t mode, int32_t topOffsetUm, int32_t surfaceOffsetUm)
{
    needleMode = mode;
    needleOffsetTop = topOffsetUm;
    needleOffsetSurface = surfaceOffsetUm;
}

int32_t DeviceFractionCollection::setFractionCollectionScheme(int32_t value)
{
    scheme = value;
    TRACE_STREAM(positionsScope, 2, "setFractionCollectionScheme(): " << value);
    return 0;
}

int32_t DeviceFractionCollection::setFractionCollectionFIRSTPOSITION_MODE(int32_t mode)
{
    firstPositionMode = mode;
    TRACE_STREAM(positionsScope, 2, "setFractionCollectionFIRSTPOSITION_MODE(): " << mode);
    return 0;
}

int32_t DeviceFractionCollection::setFractionCollectionFIRSTPOSITION(const int32_t* arguments, int32_t count)
{
    (void)mUserFirstPosition.setFromValues(arguments, count);
    // Set after the values are taken over, so the position ends up marked as a normal one whatever
    // the arguments contained.
    mUserFirstPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
    TRACE_STREAM(positionsScope, 2, "setFractionCollectionFIRSTPOSITION(): " << mUserFirstPosition.toString());
    return 0;
}

int32_t DeviceFractionCollection::setFractionCollectionRECOVERY_POSITION(const int32_t* arguments, int32_t count)
{
    (void)mRecoveryFirstPosition.setFromValues(arguments, count);
    // This mark is what calculateMaxFillFromUserDefAndMethod() tests to leave the method limit
    // out, so it must be set after the values are taken over.
    mRecoveryFirstPosition.usedAs = FractionCollectionPosition::RECOVERY_POS;
    TRACE_STREAM(positionsScope, 2,
                 "setFractionCollectionRECOVERY_POSITION(): " << mRecoveryFirstPosition.toString());
    return 0;
}

// The kind is stored as given, so the caller decides whether the position is treated as a recovery
// position in the limit calculation.
void DeviceFractionCollection::setCurrentRecoveryPosition(int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                                          int32_t column, int32_t kind)
{
    mCurrentRecoveryPosition.location.Set(tray, rack, unit, row, column);
    mCurrentRecoveryPosition.usedAs = kind;
    TRACE_STREAM(positionsScope, 2, "setCurrentRecoveryPosition(): " << mCurrentRecoveryPosition.toString());
}

// Describes the installed table entry behind a position, or the raw address if there is none. It
// works on local row and column values, so the position passed in is not changed.
std::string DeviceFractionCollection::positionText(const std::string& label,
                                                   const FractionCollectionPosition& position) const
{
    const ODF_LocationAddress& at = position.location;
    int32_t row = at.plate.row;
    int32_t column = at.plate.column;
    const FractionCollectionPosition* installed = nullptr;
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    // An index address is first converted to row and column, and only a result of 1 counts as
    // success. If the conversion fails, no entry is looked up and the text below reports the
    // position as not real.
    if (unit != nullptr && (!at.plate.indexAddressed || unit->indexToRowColumn(at.plate.indexAddress, row, column) == 1))
        installed = unit->findPosition(row, column);
    // Prints the address as it was given, not the converted row and column, so a bad index can be
    // recognised in the output.
    if (installed == nullptr)
        return label + "is not real: " + std::to_string(at.tray) + ", " + std::to_string(at.rack) + ", " +
               std::to_string(at.plate.unit) + ", " + std::to_string(at.plate.row) + ", " +
               std::to_string(at.plate.column) + ", Idx: " + std::to_string(at.plate.indexAddress) +
               ", IdxSet: " + boolText(at.plate.indexAddressed);
    FractionCollectionPosition shown = *installed;
    // The entry supplies the stored data, but the use shown is the one from the caller's position.
    shown.usedAs = position.usedAs;
    return label + shown.toString();
}

// Builds one line for each listed position, then a blank line and the special positions. The
// recovery line shows the configured first recovery position, not the current one.
std::string DeviceFractionCollection::printInternalPositions() const
{
    const std::pair<const char*, const FractionCollectionPosition*> own[] = {
        {"CurrPos:     ", &mCurrPosition},         {"NextPos:     ", &mNextPosition},
        {"FirstPos:    ", &mUserFirstPosition},    {"RecoveryPos: ", &mRecoveryFirstPosition},
        {"FPLAPos:     ", &mFPLAPosition},         {"LPLAPos:     ", &mLPLAPosition},
    };
    std::string text;
    for (const auto& [label, position] : own)
        text += positionText(label, *position) + "\n";
    text += "\n";
    const std::pair<const char*, int32_t> specials[] = {
        {"HOME pos:         ", FractionCollectionPosition::HOME_POS},
        {"WASTE pos:        ", FractionCollectionPosition::WASTE_POS},
        {"RINSE pos:        ", FractionCollectionPosition::RINSE_POS},
        {"DELAY_SENSOR pos: ", FractionCollectionPosition::DELAY_SENSOR_POS},
        {"VALVE_MAINT pos:  ", FractionCollectionPosition::FCVALVE_MAINTENANCE_POS},
        {"PARK pos:         ", FractionCollectionPosition::PARK_POS},
    };
    // Special positions are printed directly, without positionText(), so they are not looked up as
    // tray, rack and unit and cannot appear as not real.
    for (const auto& [label, use] : specials)
        text += label + positions.specialPosition(use).toString() + "\n";
    return text;
}
