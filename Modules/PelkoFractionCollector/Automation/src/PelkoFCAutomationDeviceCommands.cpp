// The automation device's instrument commands, service events, tag hooks and state dump: the tubing
// commands, the "OBFC:TO:" moves of the valve tool and the moves into and out of service mode.
#include "BLDCDeviceCallSig.h"
#include "CTALP.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OpSeqActionLocked.h"
#include "PFCAA_TransportToPosition.h"
#include "PelkoFCAutomationDevice.h"
#include "RobotLockedAction.h"
#include "RunTimer.h"
#include "SyncSignal.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
// The robot devices that a move holds: transport and Z axis.
constexpr uint32_t MOVE_MASK = 1;
// Each base number stands for three events in a row, set in executeLockedMove: 38094 done, 38095
// aborted, 38096 error. The service moves start right behind at 38097 and run to 38099, so the two
// ranges do not overlap.
constexpr int32_t COMMAND_EVENTS = 38094;
constexpr int32_t SERVICE_EVENTS = 38097;
constexpr int32_t COMMAND_TOOL = TransportPosState::TOOL_FCVALVE;
constexpr int32_t SERVICE_TOOL = TransportPosState::TOOL_NONE;

// Runs on the shell's side, but has the text made on the device's host thread, where the members
// can be read without a race. The text stays empty if the inner function did not run, and then
// nothing is printed.
int StateFunction(StringTokenizer&)
{
    std::string text;
    const int result = BLDCDeviceCallSig::call(
        PelkoFCAutomationDevice::instance(),
        [](std::string& lines) {
            lines = PelkoFCAutomationDevice::instance().stateText();
            return TraceFunction::SUCCESS;
        },
        text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

TraceFunction stateFunction(&StateFunction, "DevFCA_State()");
}  // namespace

// Returns true when the command was taken and answered here, also when the answer is an error.
// False leaves the signal unanswered for the caller to offer elsewhere.
bool PelkoFCAutomationDevice::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_TUBING_QUERY:
        if (tubing.isValid())
        {
            signal->setStr(tubing.getProductionNumber().c_str(), 0, 0);
            signal->setReplyCode(0);
            signal->setAck(1);
        }
        else
            signal->setError(REPLY_TUBING_INVALID, SECONDARY_NUMBER, 0);
        break;
    case TOKEN_TUBING_IGNORE:
        // The command sends the trigger that the tubing is valid and changes nothing in the tubing
        // object itself.
        EventController::sendTrigger(PelkoFracTubing::TRIGGER_TUBING_VALID);
        signal->setReplyCode(0);
        signal->setAck(1);
        break;
    case TOKEN_TO_HOME:
    case TOKEN_TO_WASTE:
    case TOKEN_TO_PARK:
    case TOKEN_TO_POS:
        return commandMove(signal);
    default:
        return false;
    }
    // The host returns the answered command.
    return true;
}

bool PelkoFCAutomationDevice::commandMove(TotabSignal* signal)
{
    // During a run only commands from the command unit are refused; moves from another source,
    // such as a sequencer list, still go through.
    if (RunTimer::isRunActive() && signal->isFromCommandUnit())
    {
        signal->setError(REPLY_RUN_ACTIVE, SECONDARY_NUMBER, 0);
        return true;
    }
    const std::string name = signal->getInstruction();
    // Taken after the refusal above, so that a refused command keeps its sync signal. From here on
    // it travels with the move, as the reply signal of the locked action.
    SigBase* completion = signal->takeSyncSignalIfAny();
    switch (signal->getToken())
    {
    case TOKEN_TO_HOME:
        moveTo(TransportPosState::HOME, COMMAND_TOOL, name.c_str(), COMMAND_EVENTS, completion);
        break;
    case TOKEN_TO_WASTE:
        moveTo(TransportPosState::WASTE, COMMAND_TOOL, name.c_str(), COMMAND_EVENTS, completion);
        break;
    case TOKEN_TO_PARK:
        moveTo(TransportPosState::ROBOT_PARK, COMMAND_TOOL, name.c_str(), COMMAND_EVENTS, completion);
        break;
    // Of the four tokens passed in, this leaves TOKEN_TO_POS. Its five numbers are tray, rack,
    // unit, row and column and go through targetOf like a request's address, so 0,1,1,1,1 moves to
    // waste. There is no request to answer, hence the null pointer.
    default:
    {
        ODF_LocationAddress location;
        location.Set(signal->getInt(0, 0), signal->getInt(1, 0), signal->getInt(2, 0), signal->getInt(3, 0),
                     signal->getInt(4, 0));
        executeLockedMove(new PFCAA_TransportToPosition(0, 0, location, nullptr), name.c_str(), COMMAND_EVENTS,
                          completion);
    }
    }
    // The command is answered as soon as the move is queued. Its outcome shows later, in the
    // events and the completion signal.
    signal->setReplyCode(0);
    signal->setAck(1);
    return true;
}

// Here the target is named by its position state and no PFCAA_ action is made, so targetOf is not
// asked and the positions shown by stateText stay as they were.
void PelkoFCAutomationDevice::moveTo(int32_t posState, int32_t tool, const char* name, int32_t firstEvent,
                                     SigBase* replySignal)
{
    auto* move = new ConcurrTrnspAct_MoveToPos(0, true, TransportPosState(posState, tool, "", ODF_LocationAddress()),
                                               CTALP(), nullptr);
    executeLockedMove(move, name, firstEvent, replySignal);
}

void PelkoFCAutomationDevice::executeLockedMove(OpSeqAction* move, const char* name, int32_t firstEvent,
                                                SigBase* replySignal)
{
    OpSeqActionLocked* locked = createRobotLockedAction(MOVE_MASK, name);
    locked->forwardToDevice(move);
    // Events and reply signal must be set before executeActionToSelf hands the action over.
    locked->setDoneEvent(firstEvent);
    locked->setAbortEvent(firstEvent + 1);
    locked->setErrorEvent(firstEvent + 2);
    if (replySignal != nullptr)
        locked->setReplySignal(replySignal);
    executeActionToSelf(locked);
}

void PelkoFCAutomationDevice::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_SERVICE_ACTIVE:
        // Set before the move starts; it tells the service-done case that there is a service
        // position to leave.
        serviceModeActive = 1;
        tubing.deactivateTubingTag();
        moveTo(TransportPosState::FCVALVE_MAINTENANCE, SERVICE_TOOL, "IEV_PELKO_FRACOL_SERVICE_ACTIVE", SERVICE_EVENTS,
               nullptr);
        break;
    case EVENT_SERVICE_DONE:
        // An abort clears the flag, so the robot is sent home only if service mode lasted without
        // one and none is running now.
        if (serviceModeActive != 0 && !isAborting())
        {
            serviceModeActive = 0;
            moveTo(TransportPosState::HOME, SERVICE_TOOL, "IEV_PELKO_FRACOL_SERVICE_DONE", SERVICE_EVENTS, nullptr);
        }
        // Outside the condition on purpose of balance: the tag was switched off at service start
        // and has to come back even when no move home is made.
        tubing.activateTubingTag();
        break;
    default:
        break;
    }
}

bool PelkoFCAutomationDevice::handleListSignal(ListSignal*) { return false; }

void PelkoFCAutomationDevice::handleTagEventSig(TagEventSig* signal) { tubing.handleTagEvent(*signal); }

void PelkoFCAutomationDevice::handleTagDataCmdSig(TagDataCmdSig* signal) { tubing.handleTagDataCmd(*signal); }
