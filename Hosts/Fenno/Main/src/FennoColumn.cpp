/*
 * Works out which column place the switching valve currently feeds and passes it, with the
 * temperatures the zones reach, to the column tag handler. Valve reports supply the valve type and
 * position, the stored map translates a position into a place, and a command can override the
 * result with a manual place. A change of map, valve type, position or mode ends in
 * updateActivePlace, which reports only real changes. Separately, the valve's own temperature
 * limit is watched against both zones, and its highest temperature is kept in its tag. The state
 * has no locking and is changed from the process's signal and init handlers.
 */
#include "FennoColumn.h"

#include "ColumnTagSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RotaryValveClientRegSig.h"
#include "RotaryValveInfoSig.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TagAccess.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <sstream>

namespace
{
constexpr const char* NAME = "FennoColumn";
constexpr const char* EVENT_CONTROLLER = "EventController";
constexpr const char* MAP_BLOCK = "ColumnValveMap";
constexpr const char* VALVE_TAG = "Valve";
constexpr const char* PEAK_FIELD = "PT";

constexpr int32_t TRIGGER_MAP_VALID = 578;
constexpr int32_t TRIGGER_MAP_INVALID = 579;
constexpr int32_t TRIGGER_AUTOMATIC = 582;
constexpr int32_t TRIGGER_MANUAL = 583;
constexpr int32_t TRIGGER_VALVE_UNSUPPORTED = 592;
constexpr int32_t TRIGGER_VALVE_TEMPERATURE_IN_LIMIT = 593;
constexpr int32_t TRIGGER_VALVE_OVER_TEMPERATURE = 594;
constexpr int32_t EVENT_LEFT_READY = 135;
constexpr int32_t EVENT_RIGHT_READY = 136;
constexpr int32_t EVENT_MAP_CHANGED = 32062;
constexpr int32_t REPLY_REPEATED_POSITION = 32069;
constexpr int32_t REPLY_UNKNOWN = 799;
// A zone warns when it runs more than this above the valve's temperature limit.
constexpr double OVER_TEMPERATURE_MARGIN = 3.0;
constexpr int32_t ZONE_PLACES = 4;
// Argument 0 is the valve type and the positions follow from argument 1, so the description comes
// right behind the last place.
constexpr uint32_t DESCRIPTION_ARGUMENT = 1 + FennoColumnValveMap::PLACES;

// The values count up from 21600, so a token inserted in the middle renumbers those after it. The
// rows and the switch in onCommand both use these names.
enum Token : int32_t
{
    CVM = 21600,
    CVM_DATA_QUERY,
    CVM_MAP_QUERY,
    CVM_VTYP_QUERY,
    CVM_VALID_QUERY,
    ACT_ACL_QUERY,
    CVM_QUERY,
    ACL,
    ACL_QUERY,
    ACT_VTV_QUERY,
};

constexpr uint32_t QUERY = 0x1;
constexpr uint32_t SETTING = 0x4000;
// The receiver named in a row decides who answers: CVM:VALID? and ACT:VTV? go to the event
// controller, which is why onCommand has no case for them.
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"CVM <inout:FennoCvmValveType><inout:Int_0_255><inout:Int_0_255><inout:Int_0_255><inout:Int_0_255><inout:Int_0_255>"
     "<inout:Int_0_255><inout:Int_0_255><inout:Int_0_255>[<inout:String_32>]",
     CVM, NAME, nullptr, SETTING},
    {"CVM:DATA? <out:String_32>", CVM_DATA_QUERY, NAME, nullptr, QUERY},
    {"CVM:MAP? <out:Int_0_255><out:Int_0_255><out:Int_0_255><out:Int_0_255><out:Int_0_255><out:Int_0_255>"
     "<out:Int_0_255><out:Int_0_255>",
     CVM_MAP_QUERY, NAME, nullptr, QUERY},
    {"CVM:VTYP? <out:FennoCvmValveType>", CVM_VTYP_QUERY, NAME, nullptr, QUERY},
    {"CVM:VALID? <out:Int_0_1>", CVM_VALID_QUERY, EVENT_CONTROLLER, nullptr, QUERY},
    {"ACT:ACL? <out:FennoActiveColumn>", ACT_ACL_QUERY, NAME, nullptr, QUERY},
    {"CVM? <out:FennoCvmValveType><out:Int_0_255><out:Int_0_255><out:Int_0_255><out:Int_0_255><out:Int_0_255>"
     "<out:Int_0_255><out:Int_0_255><out:Int_0_255><out:String_32>",
     CVM_QUERY, NAME, nullptr, QUERY},
    {"ACL <inout:FennoActiveColumn>", ACL, NAME, nullptr, SETTING},
    {"ACL? <out:FennoActiveColumn>", ACL_QUERY, NAME, nullptr, QUERY},
    {"ACT:VTV? <out:Int_0_1>", ACT_VTV_QUERY, EVENT_CONTROLLER, nullptr, QUERY},
};

TraceScope scope(NAME);

// The positions from the arguments first to first + 7.
void answerPositions(TotabSignal& command, const FennoColumnValveMap::Positions& positions, uint32_t first)
{
    for (uint32_t place = 0; place < FennoColumnValveMap::PLACES; ++place)
        (void)command.setInt(positions[place], first + place, 0);
}
}  // namespace

FennoColumn::FennoColumn() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

FennoColumn::~FennoColumn() = default;

// Dispatches by signal type, and whatever is not recognised goes to handleSystemSignal. A
// TotabSignal is neither held nor freed here, because onCommand sends it back to its sender with
// the answer inside.
void FennoColumn::sigHandler(SigBase* signal)
{
    if (auto* temperatures = signalCast<FennoTempSig>(signal))
    {
        SignalHandle<FennoTempSig> held(temperatures);
        watchTemperature(*temperatures);
    }
    else if (auto* setpoints = signalCast<FennoSetpointSig>(signal))
    {
        leftSetpoint = setpoints->left;
        rightSetpoint = setpoints->right;
        signal->free();
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        onEvent(*event);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(*command);
    else if (auto* report = signalCast<RotaryValveInfoSig>(signal))
    {
        SignalHandle<RotaryValveInfoSig> held(report);
        onValveReport(*report);
    }
    else
        handleSystemSignal(signal);
}

// Query results are written into the command's own arguments, then the signal is returned with its
// reply code. The acknowledge flag is 1 only for reply code 0, and an unknown token is answered
// with 799.
void FennoColumn::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    switch (command.getToken())
    {
    case CVM:
        reply = setMap(command);
        break;
    case CVM_DATA_QUERY:
        (void)command.setStr(map.description().c_str(), 0, 0);
        break;
    case CVM_MAP_QUERY:
        answerPositions(command, map.positions(), 0);
        break;
    case CVM_VTYP_QUERY:
        (void)command.setStr(map.valveType().c_str(), 0, 0);
        break;
    case CVM_QUERY:
        (void)command.setStr(map.valveType().c_str(), 0, 0);
        answerPositions(command, map.positions(), 1);
        (void)command.setStr(map.description().c_str(), DESCRIPTION_ARGUMENT, 0);
        break;
    case ACL:
    {
        const int32_t place = command.getInt(0, 0);
        // An argument of -1 selects automatic mode and clears the manual place; another value is
        // taken as the manual place, without a check against the map.
        automatic = place == -1;
        manualPlace = automatic ? 0 : place;
        EventController::sendTrigger(automatic ? TRIGGER_AUTOMATIC : TRIGGER_MANUAL);
        updateActivePlace();
        break;
    }
    case ACL_QUERY:
        (void)command.setInt(automatic ? -1 : manualPlace, 0, 0);
        break;
    case ACT_ACL_QUERY:
        (void)command.setInt(!automatic ? manualPlace : activePlace == 0 ? -1 : activePlace, 0, 0);
        break;
    default:
        reply = REPLY_UNKNOWN;
        break;
    }
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

// Builds the complete new map before touching the current one, so a rejected command leaves
// everything as it was. The same map sent again succeeds without a write, an event or a new check.
int32_t FennoColumn::setMap(TotabSignal& command)
{
    const std::string type = command.getStr(0, 0);
    FennoColumnValveMap::Positions positions = {};
    for (uint32_t place = 0; place < FennoColumnValveMap::PLACES; ++place)
        positions[place] = static_cast<uint8_t>(command.getInt(1 + place, 0));
    // Two places on one valve position would make the translation from position to place
    // ambiguous.
    if (FennoColumnValveMap::repeatedPlace(positions) != 0)
        return REPLY_REPEATED_POSITION;
    const std::string description = command.hasArg(DESCRIPTION_ARGUMENT) ? command.getStr(DESCRIPTION_ARGUMENT, 0) : "";
    const FennoColumnValveMap assembled(type, positions, description);
    if (assembled == map)
        return 0;

    std::ostringstream joined;
    for (uint32_t place = 0; place < FennoColumnValveMap::PLACES; ++place)
        joined << (place == 0 ? "" : ", ") << int{positions[place]};
    TRACE_STREAM(scope, 1, "FennoColumn, column valve map changed, valve: " << type << ", positions: " << joined.str());
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // A failed write is only traced: the new map still takes effect in memory and the command
    // still succeeds.
    if (nvram == nullptr || mapHandle < 0 || !nvram->write(mapHandle, assembled.bytes().data(), FennoColumnValveMap::SIZE))
        TRACE_FORCE_STREAM("FennoColumn, column valve map not stored");
    map = assembled;
    EventController::sendEvent('V', EVENT_MAP_CHANGED, 0);
    // Has to follow the assignment to map, because the check compares the valve type with the new
    // map and looks up the place in it.
    checkMap();
    return 0;
}

// The map is valid when its valve type is exactly the text the valve reported. It is called when
// either side may have changed, so map and valve report can arrive in any order. Triggers go out
// only when the validity changes.
void FennoColumn::checkMap()
{
    const bool valid = valveType == map.valveType();
    if (valid != mapValid)
    {
        if (valid)
            TRACE_STREAM(scope, 1, "FennoColumn, column valve map valid");
        else
            TRACE_STREAM(scope, 1, "FennoColumn, column valve map invalid");
        EventController::sendTrigger(valid ? TRIGGER_MAP_VALID : TRIGGER_MAP_INVALID);
        mapValid = valid;
    }
    // Needed even when the validity is unchanged, since a new map of the same valve type can
    // assign the current position to another place.
    updateActivePlace();
}

// Place 0 stands for unknown. Manual mode takes the chosen place as it is, while automatic mode
// needs a valid map, because positions mean nothing for a different valve type.
void FennoColumn::updateActivePlace()
{
    int32_t place = manualPlace;
    if (automatic)
        place = mapValid ? FennoColumnValveMap::placeOf(map.positions(), valvePosition) : 0;
    // Keeps repeated reports of the same place from reaching the tag handler.
    if (place == activePlace)
        return;
    if (place != 0)
    {
        TRACE_STREAM(scope, 1, "FennoColumn, active column location: " << place);
        // Places count from 1 here but from 0 in the signal, so place 3 is sent as 2.
        OSUtil::Send(new ColumnTagSignal(ColumnTagSignal::KIND_ACTIVE, static_cast<uint8_t>(place - 1)), columnTagHandlerPid);
    }
    else
    {
        TRACE_STREAM(scope, 1, "FennoColumn, active column location unknown.");
        OSUtil::Send(new ColumnTagSignal(ColumnTagSignal::KIND_ACTIVE_UNKNOWN, 0), columnTagHandlerPid);
    }
    activePlace = place;
}

void FennoColumn::onValveReport(const RotaryValveInfoSig& report)
{
    const RotaryValveInfoSig::Record& record = report.getRecord();
    if (record.kind == RotaryValveInfoSig::KIND_IDENTITY)
    {
        TRACE_STREAM(scope, 1, "FennoColumn, valve info: " << record.valveIdText << ", " << int{record.ports} << "PT/"
                                                            << int{record.positionsOfType} << "PS, " << record.valveLimit
                                                            << "bar, " << int{record.tagMaxTemperature} << "degC");
        // Limit and peak are taken over before the support check, so the temperature watch also
        // works for a valve that is then refused.
        valveMaxTemperature = record.tagMaxTemperature;
        uint8_t peak = 0;
        // If the tag field cannot be read, the previous peak value stays in use.
        if (TagAccess::GetFieldU8(tagHandlerPid, VALVE_TAG, PEAK_FIELD, peak) == TagAccess::RESULT_OK)
            valvePeakTemperature = peak;
        const FennoFeatures& features = FennoDefinitions::feature();
        // Exceeding either the position count or the pressure limit is enough to refuse the valve.
        // The return leaves valveType and the map's validity as they were.
        if (record.positionsOfType > features.largestValvePositions || record.valveLimit > features.largestValvePressure)
        {
            EventController::sendTrigger(TRIGGER_VALVE_UNSUPPORTED);
            return;
        }
        // A report without an identity text keeps the type known so far.
        if (!record.valveIdText.empty())
            valveType = record.valveIdText;
        checkMap();
    }
    else if (record.kind == RotaryValveInfoSig::KIND_SWITCH_END)
    {
        TRACE_STREAM(scope, 1, "FennoColumn, valve position: " << int{record.position});
        // After a failed switch the reported position is not used; 0 takes its place.
        valvePosition = record.error != 0 ? 0 : record.position;
        updateActivePlace();
    }
}

// A ready event counts only while its zone has a setpoint. The left zone covers tag indices 0 to
// 3, the right one 4 to 7.
void FennoColumn::onEvent(const EventSignal& event)
{
    if (event.getEventId() == EVENT_LEFT_READY && leftSetpoint != NO_SETPOINT)
        zoneReady(0, leftSetpoint);
    else if (event.getEventId() == EVENT_RIGHT_READY && rightSetpoint != NO_SETPOINT)
        zoneReady(ZONE_PLACES, rightSetpoint);
}

// Reports the setpoint, not a measured temperature, for each of the zone's four places, whether or
// not it is the active one. The same value then serves as a candidate for the valve's peak.
void FennoColumn::zoneReady(int32_t firstIndex, double setpoint)
{
    for (int32_t index = firstIndex; index < firstIndex + ZONE_PLACES; ++index)
    {
        auto* report = new ColumnTagSignal(ColumnTagSignal::KIND_TEMPERATURE, static_cast<uint8_t>(index));
        report->setValue(setpoint);
        OSUtil::Send(report, columnTagHandlerPid);
    }
    updateValvePeak(setpoint);
}

void FennoColumn::updateValvePeak(double temperature)
{
    // A limit of 0 means that no valve with a temperature limit has been reported, so there is no
    // peak to keep.
    if (valveMaxTemperature == 0)
        return;
    const auto t = static_cast<uint8_t>(static_cast<int32_t>(temperature));
    // The tag is written only for a new maximum, which spares it a write at every ready event.
    if (t <= valvePeakTemperature)
        return;
    TRACE_STREAM(scope, 1, "FennoColumn, new valve peak temperature: " << int{t} << " degC");
    (void)TagAccess::SetFieldU8(tagHandlerPid, VALVE_TAG, PEAK_FIELD, t);
    valvePeakTemperature = t;
}

// Works with a hysteresis so that a zone hovering near the limit does not send trigger after
// trigger. With a limit of 80, the warning comes once either zone is above 83 and ends only when
// both are below 80; at 81 the state stays as it is.
void FennoColumn::watchTemperature(const FennoTempSig& temperatures)
{
    if (valveMaxTemperature == 0)
        return;
    const double limit = valveMaxTemperature;
    if (overTemperature && temperatures.left < limit && temperatures.right < limit)
    {
        EventController::sendTrigger(TRIGGER_VALVE_TEMPERATURE_IN_LIMIT);
        overTemperature = false;
    }
    else if (!overTemperature && (temperatures.left > limit + OVER_TEMPERATURE_MARGIN ||
                                  temperatures.right > limit + OVER_TEMPERATURE_MARGIN))
    {
        EventController::sendTrigger(TRIGGER_VALVE_OVER_TEMPERATURE);
        overTemperature = true;
    }
}

void FennoColumn::readMap()
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // Reads into a separate object, so a missing handler, an invalid handle or a failed read
    // leaves the default map in place.
    FennoColumnValveMap stored;
    if (nvram != nullptr && mapHandle >= 0 && nvram->read(mapHandle, stored.bytes().data(), FennoColumnValveMap::SIZE))
        map = stored;
}

// The phases build on each other: process ids first, then commands, valve registration and the
// memory block, and last the stored map.
void FennoColumn::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        columnTagHandlerPid = signal->getPid("ColumnTagHandler");
        tagHandlerPid = signal->getPid("TagHandler");
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new RotaryValveClientRegSig(), signal->getPid("RotaryValve"));
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore())
            mapHandle = nvram->allocate(MAP_BLOCK, FennoColumnValveMap::SIZE, map.bytes().data(), NVRAMHandler::CLASS_IMMEDIATE);
        break;
    case 6:
        // The block's non-volatile memory is readable once its handler has passed phase 5, which it
        // takes after this process.
        readMap();
        // Compares the loaded map with a valve type that may already have been reported; if none
        // has, the identity report repeats the check later.
        checkMap();
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}
