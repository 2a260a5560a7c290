/*
 * Turns service commands into needle moves and runs each one as a single sub-action of the robot's
 * transport. A command becomes an ActionTransportLink, wrapped in a robot-locked action that
 * forwards it to this device. doAction then works in two steps chosen by the channel's state:
 * startMove sends the sub-action, and collectMove takes its trace and result when it returns. Both
 * end in finishAction, which settles the reply and sends the collected events before the base
 * class closes the action.
 */
#include "DeviceTransportLink.h"

#include "ActionTransportLink.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "OpSeqActionLocked.h"
#include "RobotLockedAction.h"
#include "SamplerObsFail.h"
#include "SignalType.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(DeviceTransportLink, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "DeviceTransportLink")

namespace
{
TraceScope linkTrace("DeviceTransportLink");

constexpr const char* NAME = "DeviceTransportLink";
constexpr const char* REQUESTER_NAME = "TransportLink";
constexpr const char* USER_POSITION = "User-position";

// The robot's functional positions of the service commands.
constexpr int32_t POSITION_HOME = 0;
constexpr int32_t POSITION_WASTE = 2;
constexpr int32_t POSITION_WASH = 3;
constexpr int32_t POSITION_SOLVENT = 4;
constexpr int32_t POSITION_SERVICE = 10;
// The reference vials stand in rack 10 of the wash port's tray.
constexpr int32_t REFERENCE_VIAL_TRAY = 0;
constexpr int32_t REFERENCE_VIAL_RACK = 10;

constexpr int32_t TOKEN_TO_POS = 20200;
constexpr int32_t TOKEN_ZAXIS_POS = 20201;
constexpr int32_t TOKEN_TO_HOME = 20202;
constexpr int32_t TOKEN_TO_WASTE = 20203;
constexpr int32_t TOKEN_TO_WASH = 20204;
constexpr int32_t TOKEN_TO_SOLVENT = 20205;
constexpr int32_t TOKEN_TO_REFVIAL = 20209;
constexpr int32_t TOKEN_ZAXIS_POSREL = 20210;
constexpr int32_t TOKEN_ZAXIS_BTMSNS = 20211;
constexpr int32_t TOKEN_TO_SERVICE = 20212;

// A millimetre argument in micrometres.
int32_t micrometres(TotabSignal& command, uint32_t index)
{
    // The raw value at three decimals is the length in micrometres: 12.5 mm gives 12500.
    return command.getFixedPoint(index, 0).getRawAt(3);
}

// Fields other than the sub-command and the Z position keep their defaults. The action's result is
// copied from the command here, so a caller that changes the command afterwards must copy it
// again.
ActionTransportLink* needleCommand(int32_t subCommand, int32_t zPos_um)
{
    ZAxisNcbCmd needle = ActionTransportLink::defaultNeedleCommand();
    needle.SubCmd = subCommand;
    needle.ZPos_um = zPos_um;
    return new ActionTransportLink(ActionTransportLink::JOB_MOVE_NEEDLE_TO_Z_POS, needle);
}

// The position travels as the first value, the one startMove reads; the second appears only in the
// printed parameters.
ActionTransportLink* internalPosition(int32_t position)
{
    return new ActionTransportLink(ActionTransportLink::JOB_MOVE_TO_INTERNAL_POS, position, 0);
}

// The entries' events, each as a report of the sampler: the robot's entries and the link's own.
void sendEntryEvents(ActionTraceList& list)
{
    list.selectAll();
    // An event number of 0 marks an entry without an event, which is skipped.
    for (const ActionTraceEntry& entry : list.entries())
        if (entry.eventNumber != 0)
            EventController::sendEvent('V', entry.eventNumber, entry.eventParameter);
}
}  // namespace

DeviceTransportLink* DeviceTransportLink::instance()
{
    // Built on the first call; later calls in the same process return the same object.
    static DeviceTransportLink link;
    return &link;
}

DeviceTransportLink::DeviceTransportLink() : OpSeqDeviceGeneric(false, 1, NAME, true, false) {}

DeviceTransportLink::~DeviceTransportLink() = default;

// Only builds the action; handleTotabSignal adds the events and the lock and starts it. The new
// object passes to the caller.
ActionTransportLink* DeviceTransportLink::actionForCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_TO_POS:
    {
        ODF_LocationAddress target;
        target.Set(command.getInt(0, 0), command.getInt(1, 0), command.getInt(2, 0), command.getInt(3, 0),
                   command.getInt(4, 0));
        return new ActionTransportLink(ActionTransportLink::JOB_MOVE_TO_POS, target, 0, 0);
    }
    case TOKEN_ZAXIS_POS:
        return needleCommand(ZAxisNcbCmd::MOVETOZPOS, micrometres(command, 0));
    case TOKEN_TO_HOME:
        return internalPosition(POSITION_HOME);
    case TOKEN_TO_WASTE:
        return internalPosition(POSITION_WASTE);
    case TOKEN_TO_WASH:
        return internalPosition(POSITION_WASH);
    case TOKEN_TO_SOLVENT:
        return internalPosition(POSITION_SOLVENT);
    case TOKEN_TO_REFVIAL:
    {
        ODF_LocationAddress target;
        // Tray and rack are fixed and the three arguments fill the rest: 1, 2, 3 gives the address
        // 0, 10, 1, 2, 3.
        target.Set(REFERENCE_VIAL_TRAY, REFERENCE_VIAL_RACK, command.getInt(0, 0), command.getInt(1, 0),
                   command.getInt(2, 0));
        return new ActionTransportLink(ActionTransportLink::JOB_MOVE_TO_POS, target, 0, 0);
    }
    case TOKEN_ZAXIS_POSREL:
        return needleCommand(ZAxisNcbCmd::MOVETOZPOS_RELTOTOP, micrometres(command, 0));
    case TOKEN_ZAXIS_BTMSNS:
    {
        // The first argument picks the reference, non-zero for the bottom and 0 for the top. The
        // other three are millimetres: 10, 60 and 0.5 become 10000, 60000 and 500 micrometres.
        const int32_t subCommand = command.getInt(0, 0) != 0 ? ZAxisNcbCmd::MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM
                                                             : ZAxisNcbCmd::MOVETOZPOSABOVEBOTTOM_RELTOTOP;
        ActionTransportLink* action = needleCommand(subCommand, micrometres(command, 1));
        action->command.ZPosBtmSenseLowest_um = micrometres(command, 2);
        action->command.ZPosBtmSenseFinalRel_um = micrometres(command, 3);
        // needleCommand copied the command before the two bottom-sense fields were set, so the
        // copy is renewed; otherwise the result would show their defaults until the move is
        // collected.
        action->result = action->command;
        return action;
    }
    case TOKEN_TO_SERVICE:
        return internalPosition(POSITION_SERVICE);
    default:
        return nullptr;
    }
}

bool DeviceTransportLink::handleTotabSignal(TotabSignal* signal)
{
    ActionTransportLink* action = actionForCommand(*signal);
    // Checked before anything is taken from the signal, so a foreign command keeps its sync signal
    // and gets no reply.
    if (action == nullptr)
        return false;
    // Only the done and abort events are set here; a failed robot move is reported by the
    // EVENT_FAILED entry that collectMove adds.
    action->setDoneEvent(EVENT_DONE);
    action->setAbortEvent(EVENT_FOLLOWING_DONE);
    OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRANSPORT_AND_Z_AXIS, signal->getInstruction().c_str());
    locked->forwardToDevice(action);
    locked->setReplySignal(signal->takeSyncSignal());
    locked->execute();
    // Code 0 says that the command was accepted. The move may still be running; its end is told by
    // the sync signal handed over above.
    signal->setReplyCode(0);
    signal->setAck(1);
    return true;
}

void DeviceTransportLink::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionTransportLink>(getCurrentAction(channel));
    if (action == nullptr)
        return;
    // State 0 means that nothing has been sent for this action yet; in any other state a
    // sub-action is expected back.
    if (getState(channel) == 0)
    {
        TRACE_STREAM(linkTrace, 1, getName() << ": Job=" << ActionTransportLink::jobName(action->job));
        startMove(*action, channel);
    }
    else
        collectMove(*action, channel);
}

// Either starts exactly one sub-action or finishes the action at once, so the channel is not left
// waiting for a return that cannot come.
void DeviceTransportLink::startMove(ActionTransportLink& action, uint32_t channel)
{
    switch (action.job)
    {
    case ActionTransportLink::JOB_MOVE_TO_POS:
    case ActionTransportLink::JOB_MOVE_TO_INTERNAL_POS:
    {
        TRACE_STREAM(linkTrace, 1, action.printParams(""));
        const bool toLocation = action.job == ActionTransportLink::JOB_MOVE_TO_POS;
        // A bed location passes its address under the general LOCATION state. A functional
        // position is itself the state number, such as 2 for waste, and goes with an empty
        // address.
        const TransportPosState target =
            toLocation ? TransportPosState(TransportPosState::LOCATION, TransportPosState::TOOL_NEEDLE, USER_POSITION,
                                           action.target)
                       : TransportPosState(action.firstValue, TransportPosState::TOOL_NEEDLE, "", ODF_LocationAddress());
        const CTALP cookie = toLocation ? CTALP(action.target, REQUESTER_NAME, 0) : CTALP(REQUESTER_NAME, 0);
        executeSubAction(new ConcurrTrnspAct_MoveToPos(0, true, target, cookie, this), channel);
        return;
    }
    case ActionTransportLink::JOB_MOVE_NEEDLE_TO_Z_POS:
        TRACE_STREAM(linkTrace, 1, " Cmd: " << action.command.toString());
        executeSubAction(new ConcurrTrnspAct_MoveToolNeedle(0, action.command), channel);
        return;
    default:
        // A job number outside the table, such as the initial -1, has no sub-action to wait for.
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

void DeviceTransportLink::collectMove(ActionTransportLink& action, uint32_t channel)
{
    auto* move = signalCast<ConcurrentTransportAction>(getReturnedAction(channel));
    // Without a returned transport action there is no reply or trace to read, so the job fails
    // with the general code.
    if (move == nullptr)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    // The robot's entries are taken over first, so a failure entry of the link follows the entries
    // that led to it.
    action.traceList.appendAll(move->traceList);
    const bool needle = action.job == ActionTransportLink::JOB_MOVE_NEEDLE_TO_Z_POS;
    if (needle)
    {
        // The cast relies on startMove, which sends a ConcurrTrnspAct_MoveToolNeedle for this job
        // and no other. The result is taken before the reply is tested, so a failed command hands
        // back its fields too.
        action.result = static_cast<ConcurrTrnspAct_MoveToolNeedle*>(move)->Result;
        TRACE_STREAM(linkTrace, 1, " Result: " << action.result.toString());
    }
    if (move->getReply() != OpSeqAction::RA_DONE)
    {
        const int32_t code = needle ? ActionTransportLink::RE_NEEDLE_ERROR : ActionTransportLink::RE_VIAL_POS_NOT_VALID;
        // The code serves as the entry's result and as the event's parameter: a failed location
        // move adds 1000 in both places.
        action.traceList.append(ActionTraceEntry(code, EVENT_FAILED, code));
        SamplerObsFail::enter(getName(), *move);
    }
    // Also reached after a failure: finishAction replaces RA_DONE with the link's result from the
    // trace list, so the entry added above decides the reply.
    finishAction(OpSeqAction::RA_DONE, channel);
}

void DeviceTransportLink::finishAction(int32_t resultCode, uint32_t channel)
{
    auto* action = signalCast<ActionTransportLink>(getCurrentAction(channel));
    if (action != nullptr)
    {
        // Only RA_DONE is looked up in the trace list; an error code passed in is kept as it is.
        if (resultCode == OpSeqAction::RA_DONE)
            resultCode = action->traceList.firstResultOfDevice(this);
        action->setReply(resultCode);
        TRACE_STREAM(linkTrace, 1,
                     "Finished " << ActionTransportLink::jobName(action->job)
                                 << ", Reply=" << ActionTransportLink::resultText(resultCode) << "\n"
                                 << action->traceList.toText());
        sendEntryEvents(action->traceList);
    }
    // Comes last, because the reply, the trace and the events above still need the channel's
    // current action.
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}
