#include "PelkoDevicePeristaltic.h"

#include "AcquisitionController.h"
#include "ActionPelkoDevicePeristaltic.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtilClock.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TracePointFPGABase.h"
#include "TraceSignalProbe.h"
#include "WashPumpUnit.h"

#include <iomanip>

TYPED_OBJECT_DEFINE(PelkoDevicePeristaltic, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "PelkoDevicePeristaltic")

namespace
{
TraceScope washPumpTrace("WashPump");

constexpr const char* NAME = "PeristalticDevices";
// The drive's step counter, traced under the pump's name.
constexpr uint32_t STEP_REGISTER_OFFSET = 4;
constexpr uint32_t ALL_BITS = 0xFFFFFFFF;
constexpr int32_t MOTOR_LAST_SETTING = 2;
}  // namespace

PelkoDevicePeristaltic* PelkoDevicePeristaltic::instance()
{
    static PelkoDevicePeristaltic device;
    return &device;
}

// Every start and stop is a sequence of its own: the channel queues them instead of refusing the one that
// comes while another runs (a refused start would be lost, its command answered long before).
PelkoDevicePeristaltic::PelkoDevicePeristaltic() : OpSeqDeviceGeneric(true, 1, NAME, true, false) {}

PelkoDevicePeristaltic::~PelkoDevicePeristaltic() = default;

void PelkoDevicePeristaltic::addPump(int32_t pump, int32_t drive, uint32_t registerBlock)
{
    if (pumps.count(pump) != 0)
        return;
    auto unit = std::make_unique<WashPumpUnit>(pump, drive, registerBlock);
    TRACE_STREAM(washPumpTrace, 1,
                 "PelkoDevicePeristaltic::addPump " << unit->name << ", " << drive << ", 0x" << std::hex << registerBlock);
    TraceSignalProbe::instance()->addTracePoint(new TracePointFPGA32(unit->name, *FPGADriver::instance(),
                                                                     registerBlock + STEP_REGISTER_OFFSET, ALL_BITS,
                                                                     0, Rational(1)));
    pumps.emplace(pump, std::move(unit));
}

void PelkoDevicePeristaltic::removePump(int32_t pump)
{
    const auto found = pumps.find(pump);
    if (found == pumps.end())
        return;
    OSUtil::KillTimer(found->second->timer);
    pumps.erase(found);
}

void PelkoDevicePeristaltic::attachAcquisition(AcquisitionController& acquisition)
{
    for (const auto& [pump, unit] : pumps)
        acquisition.attachToChannel(ACQUISITION_CHANNEL, unit->motor.get());
}

const WashPumpUnit* PelkoDevicePeristaltic::findPump(int32_t pump) const
{
    const auto found = pumps.find(pump);
    return found == pumps.end() ? nullptr : found->second.get();
}

bool PelkoDevicePeristaltic::handleTotabSignal(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    if (token != TOKEN_START && token != TOKEN_STOP)
        return false;
    const int32_t pump = signal->getInt(0, 0);
    ActionPelkoDevicePeristaltic* action = nullptr;
    if (findPump(pump) != nullptr && token == TOKEN_STOP)
        action = ActionPelkoDevicePeristaltic::makeStop(pump);
    else if (findPump(pump) != nullptr)
    {
        const int32_t speed = signal->getInt(2, 0);
        const bool forward = !(signal->hasArg(3) && signal->getInt(3, 0) < 0);
        if (speed >= MIN_SPEED && speed <= MAX_SPEED)
            action = new ActionPelkoDevicePeristaltic(ActionPelkoDevicePeristaltic::START_PUMP_ACTION, pump,
                                                      signal->getInt(1, 0), speed, 0, 0, forward);
    }
    if (action == nullptr)
    {
        signal->setReplyCode(REPLY_BAD_PARAMETER);
        signal->setAck(0);
        return true;
    }
    executeActionToSelf(action);
    signal->setReplyCode(0);
    signal->setAck(1);
    return true;
}

void PelkoDevicePeristaltic::doAction(uint32_t channel, bool)
{
    if (getState(channel) != 0)
    {
        // The motor's job has returned: its reply is the action's.
        OpSeqAction* returned = getReturnedAction(channel);
        finishAction(returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    auto* action = signalCast<ActionPelkoDevicePeristaltic>(getCurrentAction(channel));
    const auto found = action != nullptr ? pumps.find(action->pump) : pumps.end();
    if (found == pumps.end())
    {
        finishAction(RE_UNKNOWN_PUMP, channel);
        return;
    }
    switch (action->job)
    {
    case ActionPelkoDevicePeristaltic::START_PUMP_ACTION:
        startPump(*found->second, *action, channel);
        break;
    case ActionPelkoDevicePeristaltic::STOP_PUMP_ACTION:
        // A timed stop whose run has already ended (restarted or stopped while the stop waited).
        if (action->run != 0 && action->run != found->second->run)
            finishAction(OpSeqAction::RA_DONE, channel);
        else
            stopPump(*found->second, channel);
        break;
    default:
        finishAction(RE_UNKNOWN_JOB, channel);
        break;
    }
}

void PelkoDevicePeristaltic::startPump(WashPumpUnit& unit, const ActionPelkoDevicePeristaltic& action,
                                       uint32_t channel)
{
    unit.onTime = action.onTime;
    unit.speed = action.speed;
    unit.edge = action.edge;
    unit.observedVolume = action.observedVolume;
    unit.forward = action.forward;
    unit.run = ++lastRun;
    TRACE_STREAM(washPumpTrace, 1, "Start " << unit.statusText());
    startMotor(unit, unit.forward ? OLStepperMotorAction::TEST_FWD : OLStepperMotorAction::TEST_REV, unit.speed,
               channel);
    // A start of a running pump replaces its run: the earlier timer would stop the new run early.
    OSUtil::KillTimer(unit.timer);
    unit.timer = OSUtil::SetTimer(static_cast<uint32_t>(unit.onTime) + TIMER_MARGIN_MS, static_cast<uint32_t>(unit.pump),
                                  1, this);
    EventController::sendEvent('V', EVENT_STARTED, unit.pump);
}

void PelkoDevicePeristaltic::stopPump(WashPumpUnit& unit, uint32_t channel)
{
    TRACE_STREAM(washPumpTrace, 1, "Stop " << unit.statusText());
    OSUtil::KillTimer(unit.timer);
    unit.reset();
    startMotor(unit, OLStepperMotorAction::TEST_STOP, -1, channel);
    EventController::sendEvent('V', EVENT_STOPPED, unit.pump);
}

void PelkoDevicePeristaltic::startMotor(WashPumpUnit& unit, int32_t job, int32_t speed, uint32_t channel)
{
    executeSubAction(new OLStepperMotorAction(unit.motor->getMotorId(), job, 0, speed, -1, -1, -1, false, false,
                                              nullptr, -1, static_cast<int32_t>(0x80000000), MOTOR_LAST_SETTING),
                     channel);
}

void PelkoDevicePeristaltic::receiveSignal(SigBase* signal)
{
    if (auto* expiry = signalCast<TimeOverSignal>(signal))
        timeOver(expiry);
    else
        OpSeqDeviceGeneric::receiveSignal(signal);
}

void PelkoDevicePeristaltic::timeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    const auto found = pumps.find(static_cast<int32_t>(signal->getCookie()));
    // An expiry of a timer that was killed after it had fired belongs to an earlier run.
    if (found == pumps.end() || found->second->timer != signal->getTimer())
        return;
    // The one-shot timer is gone: the stop kills nothing. It waits on the channel behind the jobs that
    // came before the expiry, and stops nothing when one of them has ended this run.
    found->second->timer = nullptr;
    executeActionToSelf(ActionPelkoDevicePeristaltic::makeStop(found->second->pump, found->second->run));
}
