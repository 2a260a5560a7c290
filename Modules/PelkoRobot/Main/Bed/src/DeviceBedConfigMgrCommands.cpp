// The manager's instrument commands, their answers when their jobs finish, the query texts and the lists.
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigResult.h"
#include "BuiltInRack.h"
#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "HwPayloadContainer.h"
#include "ListSignal.h"
#include "RackLocation.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VirtualPosRack.h"
#include "WashPortRack.h"

#include <algorithm>
#include <cctype>

namespace
{
// A new command needs its token in the switch of handleTotabSignal, which decides what is taken,
// and a job in jobOfCommand; if it has an answer, WriteOutputs must know where to put it.
constexpr int32_t TOKEN_PLATE_SET = 17602;
constexpr int32_t TOKEN_PLATE_QUERY = 17603;
constexpr int32_t TOKEN_PLATE_ACT_QUERY = 17604;
constexpr int32_t TOKEN_CONFIG_QUERY = 17605;
constexpr int32_t TOKEN_CONFIG_UNIT_QUERY = 17606;
constexpr int32_t TOKEN_WASHPORT = 17607;
constexpr int32_t TOKEN_WASHPORT_QUERY = 17608;
constexpr int32_t TOKEN_VIRTUALPOSRACK = 17609;
constexpr int32_t TOKEN_VIRTUALPOSRACK_QUERY = 17610;
constexpr int32_t TOKEN_CONFIG_RACK = 20304;
// The reply to a command for which jobOfCommand makes no job.
constexpr int32_t RE_BAD_PARAMETER = 502;
// The step of a command job from which the updates it queued are sent.
constexpr int32_t STEP_EMISSIONS = 1;

// Row and column stay 0, because the commands name at most a tray, a rack and a unit.
ODF_LocationAddress Address(int32_t tray, int32_t rack, int32_t unit = 0)
{
    ODF_LocationAddress address;
    address.Set(tray, rack, unit, 0, 0);
    return address;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Upper(std::string text)
{
    // The character goes through unsigned char because std::toupper is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string VolumeName(const HwLocation& record)
{
    // Uses the record's unitBase, not its container: drawer 2 with unitBase 4 gives "PTB_D2C4".
    return "PTB_D" + std::to_string(record.drawer) + "C" + std::to_string(record.unitBase);
}

// The outputs of a finished job's command: the answer texts and numbers of its job.
void WriteOutputs(BedConfigMgrAction& action, TotabSignal& command)
{
    // The first index is the argument's position, and answers follow the inputs. A plate query has
    // inputs 0 and 1, so its key goes to 2 and its rotation to 3; the unit query has three inputs
    // and gets its text at 3.
    if (auto* query = signalCast<BedConfigMgrAct_Cmd>(&action))
        switch (command.getToken())
        {
        // Setting a plate returns nothing but the result code.
        case TOKEN_PLATE_SET:
            break;
        case TOKEN_PLATE_QUERY:
        case TOKEN_PLATE_ACT_QUERY:
            command.setStr(query->AO.c_str(), 2, 0);
            command.setInt(query->PO1, 3, 0);
            break;
        case TOKEN_CONFIG_QUERY:
            command.setStr(query->AO.c_str(), 2, 0);
            break;
        case TOKEN_CONFIG_UNIT_QUERY:
            command.setStr(query->AO.c_str(), 3, 0);
            break;
        // The wash port and virtual rack commands have their object name at position 0, for
        // setting and for querying.
        default:
            command.setStr(query->AO.c_str(), 0, 0);
            break;
        }
    else if (auto* payload = signalCast<BedConfigMgrAct_ConfigPhysPayLoad>(&action); payload != nullptr && payload->query)
    {
        // Only the query form returns tag data, at the same positions from which the setting form
        // reads it.
        command.setStr(payload->block.getPN().c_str(), 1, 0);
        command.setStr(payload->block.getSN().c_str(), 2, 0);
        command.setStr(payload->block.getUS().c_str(), 3, 0);
    }
}
}  // namespace

// True means that the command was taken, even if it was refused; with false it is left untouched
// for someone else.
bool DeviceBedConfigMgr::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_PLATE_SET:
    case TOKEN_PLATE_QUERY:
    case TOKEN_PLATE_ACT_QUERY:
    case TOKEN_CONFIG_QUERY:
    case TOKEN_CONFIG_UNIT_QUERY:
    case TOKEN_WASHPORT:
    case TOKEN_WASHPORT_QUERY:
    case TOKEN_VIRTUALPOSRACK:
    case TOKEN_VIRTUALPOSRACK_QUERY:
    case TOKEN_CONFIG_RACK:
        break;
    default:
        return false;
    }
    BedConfigMgrAction* job = jobOfCommand(*signal);
    if (job == nullptr)
    {
        // No job exists that could answer later, so the command goes back at once.
        signal->setReplyCode(RE_BAD_PARAMETER);
        signal->setAck(0);
        signal->ReturnToSender();
        return true;
    }
    // The job holds the command until closeJob answers it. It must do so before it is handed over,
    // or it could end without knowing whom to answer.
    job->holdCommand(signal);
    executeActionToSelf(job);
    return true;
}

// Makes a new job that the caller must hand on for execution. Null is possible only for a rack
// configuration with a position outside 1 to 6.
BedConfigMgrAction* DeviceBedConfigMgr::jobOfCommand(TotabSignal& command)
{
    const auto argument = [&command](uint32_t index) { return command.getInt(index, 0); };
    switch (command.getToken())
    {
    case TOKEN_PLATE_SET:
        // The fourth argument may be missing, in which case 2 is used.
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_SET_PLATE, Address(argument(0), argument(1)),
                                       command.getStr(2, 0), command.hasArg(3) ? argument(3) : 2);
    case TOKEN_PLATE_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_PLATE, Address(argument(0), argument(1)), "");
    case TOKEN_PLATE_ACT_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_PLATE_ACT, Address(argument(0), argument(1)), "");
    case TOKEN_CONFIG_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_BEDLOC, Address(argument(0), argument(1)), "");
    case TOKEN_CONFIG_UNIT_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_BEDLOCUNIT,
                                       Address(argument(0), argument(1), argument(2)), "");
    case TOKEN_WASHPORT:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_SET_WASHPORT, ODF_LocationAddress(), command.getStr(0, 0));
    case TOKEN_VIRTUALPOSRACK:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_SET_VIRTPOSRACK, ODF_LocationAddress(),
                                       command.getStr(0, 0));
    case TOKEN_WASHPORT_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_WASHPORT, ODF_LocationAddress(), "");
    case TOKEN_VIRTUALPOSRACK_QUERY:
        return new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_VIRTPOSRACK, ODF_LocationAddress(), "");
    // Of the tokens let through by handleTotabSignal, only the rack configuration gets here; it is
    // handled below the switch.
    default:
        break;
    }
    // The rack configuration: a drawer position, and with three texts its tag data.
    const int32_t HWPI = argument(0);
    // Tested before the position is used for the tag block or the job; the range is the one
    // findPayload accepts.
    if (HWPI < 1 || HWPI > 6)
        return nullptr;
    // The last text decides: without argument 3 the command is a query, whatever the other two
    // hold.
    if (!command.hasArg(3))
        return new BedConfigMgrAct_ConfigPhysPayLoad(HWPI);
    ContainerTagDataBlock block(HWPI);
    block.setPN(command.getStr(1, 0));
    block.setSN(command.getStr(2, 0));
    block.setUS(command.getStr(3, 0));
    return new BedConfigMgrAct_ConfigPhysPayLoad(block);
}

// The outputs must be in the command before answerHeld completes it. A job without a command, such
// as a list, has no outputs to write here.
void DeviceBedConfigMgr::answerCommand(BedConfigMgrAction& action, int32_t result)
{
    if (TotabSignal* command = action.getHeldCommand())
        WriteOutputs(action, *command);
    action.answerHeld(result);
}

// Runs the command in step 0. If that queued updates, the two emission steps follow and the
// command is answered only after them; otherwise the job ends at once.
bool DeviceBedConfigMgr::jobCommand(BedConfigMgrAct_Cmd& action, uint32_t channel, int32_t& result)
{
    int32_t step = getState(channel);
    if (step == 0)
    {
        bool emits = false;
        result = runCommand(action, emits);
        // Covers queries, lists and failures that left nothing to send.
        if (!emits)
            return true;
        // Stored in the action because doAction starts each call with a result of 0; the code is
        // read back after the emissions.
        action.keepResult(result);
        step = STEP_EMISSIONS;
    }
    if (!emitQueuedUpdates(step, STEP_EMISSIONS, channel))
        return false;
    // A plate set ends as a change of the bed does: with the change events.
    if (action.getJob() == BedConfigMgrAction::JOB_CMD_SET_PLATE)
    {
        // Cleared first, since sendChangeEvents returns at once while it is set.
        suppressEvents = false;
        sendChangeEvents();
    }
    result = action.keptResult();
    return true;
}

// Works in two stages: commands that need no grid are done in the first switch, and the rest go on
// to the second once their grid is found. The parameter emits is set when updates were queued and
// must be sent before the answer.
int32_t DeviceBedConfigMgr::runCommand(BedConfigMgrAct_Cmd& action, bool& emits)
{
    // Relies on the order of the job numbers: those after this one are not carried out here and
    // fail.
    if (action.getJob() > BedConfigMgrAction::JOB_CMD_QUERY_VIRTPOSRACK)
        return OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
    int32_t row = 0;
    int32_t column = 0;
    action.address.Get(T, R, U, row, column);
    UserAccessGrid* grid = nullptr;
    switch (action.getJob())
    {
    case BedConfigMgrAction::JOB_CMD_QUERY_WASHPORT:
        action.AO = washPort->objectKey();
        return 0;
    case BedConfigMgrAction::JOB_CMD_QUERY_VIRTPOSRACK:
        action.AO = virtualPositions->objectKey();
        return 0;
    case BedConfigMgrAction::JOB_CMD_SET_WASHPORT:
    case BedConfigMgrAction::JOB_CMD_SET_VIRTPOSRACK:
        // The requested name is echoed as the answer, whether or not the rack can be set.
        action.AO = action.AI;
        // The cast gives both branches of the conditional the common base type; the two rack
        // classes would not convert to each other.
        return setBuiltInRack(action.getJob() == BedConfigMgrAction::JOB_CMD_SET_WASHPORT
                                  ? static_cast<BuiltInRack&>(*washPort)
                                  : *virtualPositions,
                              action, emits);
    case BedConfigMgrAction::JOB_CMD_SET_PLATE:
        return jobSetPlate(action, emits);
    case BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS:
    case BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS_JSON:
    case BedConfigMgrAction::JOB_CMD_LIST_BEDLOCUNITS:
    case BedConfigMgrAction::JOB_CMD_LIST_BEDLOCCALIBSTATE:
        // The list goes back when the job ends, after its entry is in the log.
        if (ListSignal* list = action.getHeldList())
            fillList(action.getJob(), *list);
        return 0;
    default:
        break;
    }
    // Drawer or container outside 1 to 3 ends the command here, so the cases below can use the
    // grid without a test.
    if (const int32_t result = findGrid(T, R, grid); result != 0)
        return result;
    switch (action.getJob())
    {
    case BedConfigMgrAction::JOB_CMD_QUERY_PLATE:
    case BedConfigMgrAction::JOB_CMD_QUERY_PLATE_ACT:
    {
        // The same two outputs serve both queries: the plate as assigned, or the shadow key and
        // rotation kept beside it. The two can differ.
        const bool applied = action.getJob() == BedConfigMgrAction::JOB_CMD_QUERY_PLATE_ACT;
        action.AO = applied ? grid->shadowKey : grid->assignedKey;
        action.PO1 = applied ? grid->shadowRotation : grid->rotation;
        TRACE_STREAM(traceScope(), 1, " sbsplate='" << action.AO << "', rotation=" << action.PO1);
        return 0;
    }
    case BedConfigMgrAction::JOB_CMD_QUERY_BEDLOC:
        action.AO = locationText(*grid);
        // The answer is itself a string argument, so its inner double quotes become single ones;
        // the list lines made from the same text keep theirs.
        std::replace(action.AO.begin(), action.AO.end(), '"', '\'');
        return 0;
    case BedConfigMgrAction::JOB_CMD_QUERY_BEDLOCUNIT:
    {
        int32_t result = 0;
        // The text is filled on failure too, with zeros for the unit, so the caller gets a
        // complete line next to the error code.
        action.AO = unitText(*grid, U, result);
        return result;
    }
    default:
        return OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    }
}

// Gathers what locationText and locationJson both report, so that the two forms can't disagree. A
// grid without a payload keeps the default facts, apart from its assigned plate.
DeviceBedConfigMgr::LocationFacts DeviceBedConfigMgr::locationFacts(const UserAccessGrid& grid) const
{
    LocationFacts facts;
    HwPayloadContainer* payload = nullptr;
    if (grid.associated)
    {
        // The code can be ignored: an invalid position leaves the payload null, which is tested
        // next.
        findPayload(grid.HWPI, payload);
        facts.location = payload != nullptr ? payload->findLocation(grid.locationIndex) : nullptr;
    }
    if (payload != nullptr)
    {
        facts.volume = VolumeName(payload->record);
        facts.key = payload->identity.key;
        facts.niceName = payload->identity.niceName;
        facts.serial = payload->identity.serial;
    }
    // Does not depend on the payload, so an assignment is reported even while the place is empty.
    if (grid.assignedPlate() != nullptr)
    {
        facts.assignedKey = grid.assignedKey;
        facts.rotation = grid.rotation;
    }
    const HwPayloadLocation* location = facts.location;
    // Shadow key and mismatch count only for a loading location that carries a plate; elsewhere
    // they are reported as empty and false, whatever the grid still holds.
    const bool withPlate = location != nullptr && location->loadingLocation && location->plate != nullptr;
    facts.shadowKey = withPlate ? grid.shadowKey : "";
    facts.mismatch = withPlate && grid.mismatch;
    // 0 stands for no location.
    facts.locationIndex = location != nullptr ? location->definition.index : 0;
    return facts;
}

std::string DeviceBedConfigMgr::locationText(const UserAccessGrid& grid) const
{
    const LocationFacts facts = locationFacts(grid);
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    // Fourteen fields in a fixed order, texts in quotes and flags as 1 or 0. A reader finds them
    // by position, so a missing value keeps its place as an empty text or a number.
    return std::to_string(grid.drawer) + "," + std::to_string(grid.container) + "," + flag(grid.associated) + "," +
           grid.stamp.toString() + "," + Quoted(facts.volume) + "," + Quoted(facts.key) + "," + Quoted(facts.niceName) +
           "," + Quoted(facts.serial) + "," + flag(grid.loadingLocation) + "," + Quoted(facts.assignedKey) + "," +
           std::to_string(facts.rotation) + "," + Quoted(facts.shadowKey) + "," + flag(facts.mismatch) + "," +
           std::to_string(facts.locationIndex);
}

// Carries the facts of locationText as named values and adds the calibration state. Key names are
// matched exactly by readers, so their spelling and mixed case are part of the format.
std::string DeviceBedConfigMgr::locationJson(const UserAccessGrid& grid) const
{
    const LocationFacts facts = locationFacts(grid);
    // Without a location the default state is reported, so the calibration object is present for
    // each grid.
    const LocationCalibState state = facts.location != nullptr ? facts.location->calibState : LocationCalibState();
    CAVariant assignment(CAVariant::Object{});
    assignment["KEY"] = facts.assignedKey;
    assignment["ROTATION"] = facts.rotation;
    assignment["shadowkey"] = facts.shadowKey;
    assignment["MISSMATCH"] = facts.mismatch ? 1 : 0;
    CAVariant calibration(CAVariant::Object{});
    calibration["REQ_MR"] = state.required.CQLMR;
    calibration["REQ_HC"] = state.required.CQLHC;
    calibration["CUR_MR"] = state.current.CQLMR;
    calibration["CUR_HC"] = state.current.CQLHC;
    calibration["ACCESSIBLE"] = state.accessible ? 1 : 0;
    // The calibration has its own stamp, separate from the bed stamp written further down.
    calibration["STAMP"] = static_cast<unsigned>(grid.calibStamp.getCurrent());
    CAVariant object(CAVariant::Object{});
    object["DRAWER"] = grid.drawer;
    object["CONTAINER"] = grid.container;
    object["AVAILABLE"] = grid.associated ? 1 : 0;
    object["STAMP"] = static_cast<unsigned>(grid.stamp.getCurrent());
    object["VOLUME"] = facts.volume;
    object["KEY"] = facts.key;
    object["NICENAME"] = facts.niceName;
    object["serial"] = facts.serial;
    object["LOCATIONTYPE"] = grid.loadingLocation ? 1 : 0;
    object["assignment"] = assignment;
    object["LOCATIONINDEXBACKREF"] = facts.locationIndex;
    object["calibstate"] = calibration;
    std::string json;
    object.ToJSON(json);
    // The single quotes make the JSON text, which is full of double quotes and commas, one item of
    // the list line.
    return "'" + json + "'";
}

// Sets the rack by its object name and queues the updates this calls for. On failure the function
// returns before anything is queued and emits stays false, so jobCommand ends without emissions.
int32_t DeviceBedConfigMgr::setBuiltInRack(BuiltInRack& rack, BedConfigMgrAct_Cmd& action, bool& emits)
{
    const int32_t result = rack.setByName(action.AI, traceScope());
    // A fallback publishes the object it configured again.
    publishFunctionalLocations();
    const HwPayloadContainer* payload = rack.published();
    if (result != 0 || payload == nullptr)
        return result;
    // The rack's calibration domain anew and a query for each of its locations.
    const ChangeId stamp = ChangeId::fresh();
    // Removal comes before creation, so that nothing of the former rack remains beside the new
    // one: first the collector's positions of the tray, then the calibration domain.
    queuedUpdateFCPositionStore_PayLoad(rack.tray(), nullptr);
    queuedUpdateCalibJob_RemovePayLoad(payload->record.drawer, payload->record.container, stamp);
    queuedUpdateCalibJob_CreatePayLoad(*payload, rack.tray() == 0 ? 1 : 0, stamp);
    for (const auto& [index, location] : payload->locations)
        queuedUpdateCalibJob_QueryCalibrationForLocation(rack.tray(), index, *location, *payload, stamp);
    // Tells jobCommand to send the queues before it answers the command.
    emits = true;
    return 0;
}

// Describes one unit of a grid's location. The result tells the two failures apart: no location
// belongs to the grid, or the location has no unit of that index.
std::string DeviceBedConfigMgr::unitText(const UserAccessGrid& grid, int32_t unitIndex, int32_t& result) const
{
    HwPayloadContainer* payload = nullptr;
    const HwPayloadLocation* location = nullptr;
    if (grid.associated)
    {
        findPayload(grid.HWPI, payload);
        location = payload != nullptr ? payload->findLocation(grid.locationIndex) : nullptr;
    }
    const BedUnit* unit = location != nullptr ? location->findUnit(unitIndex) : nullptr;
    result = location == nullptr ? RE_USRACCGRID_LOC_NOTASSOC : unit == nullptr ? RE_INVALID_USRACCGRID_UNIT : 0;
    std::string text = std::to_string(grid.drawer) + "," + std::to_string(grid.container) + "," +
                       (grid.associated ? "1" : "0") + ",";
    // Seven zeros stand for the unit's index, first row and column, last row and column, volume
    // and type, so the line has ten fields with or without a unit.
    if (unit == nullptr)
        return text + "0,0,0,0,0,0,0";
    const ODF_PlateGrid& g = unit->grid;
    return text + std::to_string(unit->index()) + "," + std::to_string(g.FirstRow()) + "," +
           std::to_string(g.FirstColumn()) + "," + std::to_string(g.LastRow()) + "," + std::to_string(g.LastColumn()) +
           "," + DefaultFloatText(g.volume) + "," + std::to_string(g.grid_type);
}

// Nine fields: place, association, calibration stamp, the required and the current levels, and the
// access flag. The stamp is the grid's calibStamp, so a change of the bed alone need not show
// here.
std::string DeviceBedConfigMgr::calibStateText(const UserAccessGrid& grid) const
{
    HwPayloadContainer* payload = nullptr;
    const HwPayloadLocation* location = nullptr;
    if (grid.associated)
    {
        findPayload(grid.HWPI, payload);
        location = payload != nullptr ? payload->findLocation(grid.locationIndex) : nullptr;
    }
    // An empty place is reported with the default state instead of being left out.
    const LocationCalibState state = location != nullptr ? location->calibState : LocationCalibState();
    return std::to_string(grid.drawer) + "," + std::to_string(grid.container) + "," + (grid.associated ? "1" : "0") +
           "," + grid.calibStamp.toString() + "," + std::to_string(state.required.CQLMR) + "," +
           std::to_string(state.required.CQLHC) + "," + std::to_string(state.current.CQLMR) + "," +
           std::to_string(state.current.CQLHC) + "," + (state.accessible ? "1" : "0");
}

// The keyword is matched without regard to case. An unknown one returns false and the signal stays
// with the caller.
bool DeviceBedConfigMgr::handleListSignal(ListSignal* signal)
{
    const std::string keyword = Upper(signal->getKeyword());
    int32_t job = 0;
    if (keyword == "BED_LOCATIONS")
        job = BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS;
    else if (keyword == "BED_LOCATIONS2")
        job = BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS_JSON;
    else if (keyword == "BED_UNITS")
        job = BedConfigMgrAction::JOB_CMD_LIST_BEDLOCUNITS;
    else if (keyword == "BED_CALIBSTATE")
        job = BedConfigMgrAction::JOB_CMD_LIST_BEDLOCCALIBSTATE;
    else
        return false;
    auto* action = new BedConfigMgrAct_Cmd(job, ODF_LocationAddress(), "");
    // The list is held, not filled, here: the lines are written when the job runs, so they show
    // the bed after the jobs queued before it.
    action->holdList(signal);
    executeActionToSelf(action);
    return true;
}

void DeviceBedConfigMgr::fillList(int32_t job, ListSignal& list) const
{
    // The first line repeats the keyword in upper case, however it was asked for; the data lines
    // follow in the order of the grids, drawer 1 container 1 first.
    list.addLine(Upper(list.getKeyword()));
    for (const UserAccessGrid& grid : grids)
    {
        if (job == BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS)
            list.addLine(locationText(grid));
        else if (job == BedConfigMgrAction::JOB_CMD_LIST_BEDLOCS_JSON)
            list.addLine(locationJson(grid));
        else if (job == BedConfigMgrAction::JOB_CMD_LIST_BEDLOCCALIBSTATE)
            list.addLine(calibStateText(grid));
        else
        {
            HwPayloadContainer* payload = nullptr;
            const HwPayloadLocation* location = nullptr;
            // Each test guards the next: an empty place, a bad position or a missing payload
            // leaves the location null.
            if (grid.associated && findPayload(grid.HWPI, payload) == 0 && payload != nullptr)
                location = payload->findLocation(grid.locationIndex);
            // Needed by unitText but not evaluated: a list reports an empty place as a line and
            // not as an error.
            int32_t result = 0;
            // A grid without units still gets one line with zeros, so each of them appears in the
            // list; otherwise there is one line per unit.
            if (location == nullptr || location->units.empty())
                list.addLine(unitText(grid, 0, result));
            else
                for (const auto& [index, unit] : location->units)
                    list.addLine(unitText(grid, index, result));
        }
    }
}
