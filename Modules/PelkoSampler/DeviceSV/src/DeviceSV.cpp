/*
 * Turns service commands and selection-valve actions into solenoid-valve moves and state events. A
 * command is packed into an ActionDeviceSelectionValve that is forwarded under the robot lock.
 * doAction then handles a known job in two passes: the first stores the requested states and
 * launches one composite, the second reports those states and finishes the action. The lists
 * putOne and solvent carry the states between the passes.
 */
#include "DeviceSV.h"

#include "ActionDeviceSelectionValve.h"
#include "EventController.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionSerial.h"
#include "RobotLockedAction.h"
#include "SamplerObsFail.h"
#include "SignalType.h"
#include "SolenoidValveActionNotAborting.h"
#include "SyncSignal.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(DeviceSV, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "DeviceSV")

namespace
{
constexpr const char* NAME = "DeviceSV";
constexpr int32_t TOKEN_SOLVENT = 20207;
constexpr int32_t TOKEN_PUTONE = 20208;
constexpr int32_t PUTONE_VALVE_DEVICE = 2;
constexpr int32_t SOLVENT_VALVE_DEVICE = 0;
constexpr int32_t OPEN = 1;
}  // namespace

DeviceSV& registerDeviceSV()
{
    static DeviceSV device;
    return device;
}

DeviceSV::DeviceSV()
    : OpSeqDeviceGeneric(false, 1, NAME, true, false),
      putOne{{0, PUTONE_VALVE_DEVICE, 0}, {0, PUTONE_VALVE_DEVICE, 1}, {0, PUTONE_VALVE_DEVICE, 2},
             {0, PUTONE_VALVE_DEVICE, 3}},
      solvent{{0, SOLVENT_VALVE_DEVICE, 0}, {0, SOLVENT_VALVE_DEVICE, 1}}
{
}

DeviceSV::~DeviceSV() = default;

int32_t DeviceSV::stateDigits(const std::vector<Valve>& valves)
{
    // Each step shifts the digits left: 1, 0, 1, 1 grows as 1, 10, 101, 1011. Leading zeros
    // vanish, so 0, 1 gives 1 and a reader must know the list's length. Any nonzero state counts
    // as 1.
    int32_t value = 0;
    for (const Valve& valve : valves)
        value = value * 10 + (valve.requested != 0 ? 1 : 0);
    return value;
}

bool DeviceSV::handleTotabSignal(TotabSignal* signal)
{
    // Zero-initialised, so the values a command does not fill, such as the last four of a solvent
    // command, go out as 0.
    std::array<int32_t, ActionDeviceSelectionValve::VALUE_COUNT> values{};
    int32_t job = 0;
    if (signal->getToken() == TOKEN_SOLVENT)
    {
        job = ActionDeviceSelectionValve::JOB_SV_SOLVENT_CNTRL;
        for (uint32_t index = 0; index < 2; ++index)
            values[index] = signal->getInt(index, 0);
    }
    else if (signal->getToken() == TOKEN_PUTONE)
    {
        job = ActionDeviceSelectionValve::JOB_SV_PUTONE_CNTRL;
        for (uint32_t index = 0; index < 4; ++index)
            values[index] = signal->getInt(index, 0);
    }
    else
        return false;
    OpSeqActionLocked* locked = createRobotLockedAction(LOCK_SELECTION_VALVES, signal->getInstruction().c_str());
    locked->forwardToDevice(new ActionDeviceSelectionValve(job, values));
    // The sync signal is handed over before the locked action starts; the command itself is
    // answered below without waiting for the valves.
    if (SyncSignal* completion = signal->takeSyncSignalIfAny())
        locked->setReplySignal(completion);
    locked->execute();
    signal->setReplyCode(0);
    signal->setAck(1);
    return true;
}

void DeviceSV::addValveActions(OpSeqActionSerial& composite, const std::vector<Valve>& valves)
{
    for (const Valve& valve : valves)
        composite.addOpSeqAction(new SolenoidValveActionNotAborting(
            valve.channel,
            valve.requested == OPEN ? SolenoidValveActionNotAborting::JOB_OPEN : SolenoidValveActionNotAborting::JOB_CLOSE,
            valve.index));
}

void DeviceSV::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionDeviceSelectionValve>(getCurrentAction(channel));
    if (action == nullptr)
        return;
    // State 0 means the job has not started; otherwise its composite has come back and the result
    // can be reported.
    if (getState(channel) == 0)
        startJob(action->job, channel);
    else
        reportJob(action->job, channel);
}

void DeviceSV::startJob(int32_t job, uint32_t channel)
{
    auto* action = static_cast<ActionDeviceSelectionValve*>(getCurrentAction(channel));
    auto* composite = new OpSeqActionSerial;
    switch (job)
    {
    case ActionDeviceSelectionValve::JOB_SV_PUTONE_CNTRL:
        // The list's size bounds the loop, so this job uses four of the six values and the solvent
        // job two.
        for (size_t index = 0; index < putOne.size(); ++index)
            putOne[index].requested = action->values[index];
        addValveActions(*composite, putOne);
        break;
    case ActionDeviceSelectionValve::JOB_SV_SOLVENT_CNTRL:
        for (size_t index = 0; index < solvent.size(); ++index)
            solvent[index].requested = action->values[index];
        addValveActions(*composite, solvent);
        break;
    case ActionDeviceSelectionValve::JOB_SV_CLOSE_ALL:
        for (Valve& valve : putOne)
            valve.requested = 0;
        for (Valve& valve : solvent)
            valve.requested = 0;
        // Both lists share one composite, so a single return covers all six valves.
        addValveActions(*composite, putOne);
        addValveActions(*composite, solvent);
        break;
    default:
        // No caller sends another job; it is refused instead of left waiting on the channel.
        composite->free();
        finishAction(RE_UNKNOWN_JOB, channel);
        return;
    }
    composite->setAtomic();
    executeSubAction(composite, channel);
}

void DeviceSV::reportJob(int32_t job, uint32_t channel)
{
    // Each condition excludes just the other list's job, so closing all sends both events, 33121
    // before 33120. They go out before the reply is examined, so a failed job still reports its
    // requested states.
    if (job != ActionDeviceSelectionValve::JOB_SV_SOLVENT_CNTRL)
        EventController::sendEvent('V', EVENT_PUTONE_STATE, stateDigits(putOne));
    if (job != ActionDeviceSelectionValve::JOB_SV_PUTONE_CNTRL)
        EventController::sendEvent('V', EVENT_SOLVENT_STATE, stateDigits(solvent));
    if (OpSeqAction* failed = getFailedReturnedAction(channel))
        SamplerObsFail::enter(NAME, *failed);
    OpSeqAction* returned = getReturnedAction(channel);
    finishAction(returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
}
