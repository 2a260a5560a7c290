#include "SolenoidValveDeviceNotAborting.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "OSUtilClock.h"
#include "SignalHandle.h"
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveNotAborting.h"
#include "SolenoidValveProcess.h"
#include "SolenoidValveRegistration.h"
#include "SolenoidValveTrace.h"
#include "TimeOverSignal.h"
#include "Trace.h"

TraceScope solenoidValveScope("SolenoidValveDeviceNotAborting");

std::atomic<SolenoidValveDeviceNotAborting*> SolenoidValveDeviceNotAborting::instance{nullptr};

namespace
{
using Action = SolenoidValveActionNotAborting;
}  // namespace

SolenoidValveDeviceNotAborting::SolenoidValveDeviceNotAborting(uint32_t devices)
    : OpSeqDeviceGeneric(true, devices, NAME, false, false),
      mDeviceData(devices),
      process(std::make_unique<SolenoidValveProcess>(*this))
{
    SolenoidValveDeviceNotAborting* none = nullptr;
    if (!instance.compare_exchange_strong(none, this))
        PANIC("SolenoidValveDeviceNotAborting::SolenoidValveDeviceNotAborting()");
}

SolenoidValveDeviceNotAborting::~SolenoidValveDeviceNotAborting()
{
    TRACE_STREAM(solenoidValveScope, 1, "SolenoidValveDeviceNotAborting::~SolenoidValveDeviceNotAborting()");
    // No job or time-out runs while the blocks are deleted.
    stop();
}

void SolenoidValveDeviceNotAborting::stop()
{
    // No new action finds the device, then the thread goes.
    SolenoidValveDeviceNotAborting* self = this;
    instance.compare_exchange_strong(self, nullptr);
    process.reset();
}

SolenoidValveDeviceNotAborting* SolenoidValveDeviceNotAborting::getInstance()
{
    SolenoidValveDeviceNotAborting* device = instance.load();
    if (device == nullptr)
        PANIC("SolenoidValveDeviceNotAborting::getInstance()");
    return device;
}

bool SolenoidValveDeviceNotAborting::exists() { return instance.load() != nullptr; }

SolenoidValveDeviceNotAborting::DeviceData* SolenoidValveDeviceNotAborting::checkedDevice(uint32_t device,
                                                                                          const char* rangeText,
                                                                                          const char* valveText,
                                                                                          bool wantValve)
{
    if (device >= mDeviceData.size())
    {
        PANIC(rangeText);
        return nullptr;
    }
    DeviceData& data = mDeviceData[device];
    if ((data.pValve != nullptr) != wantValve)
    {
        PANIC(valveText);
        return nullptr;
    }
    return &data;
}

void SolenoidValveDeviceNotAborting::setValve(uint32_t device, SolenoidValveNotAborting* block)
{
    if (DeviceData* data = checkedDevice(device, "SolenoidValveDeviceNotAborting::setValve(...): device >= devices",
                                         "SolenoidValveDeviceNotAborting::setValve(...): "
                                         "mDeviceData.at(device).pValve != NULL",
                                         false))
        data->pValve.reset(block);
}

namespace
{
constexpr const char* INIT_RANGE_TEXT = "SolenoidValveDeviceNotAborting::initValve(...): device >= devices";
constexpr const char* INIT_VALVE_TEXT = "SolenoidValveDeviceNotAborting::initValve(...): mDeviceData.at(device).pValve == NULL";
}  // namespace

SolenoidValveNotAborting* SolenoidValveDeviceNotAborting::initValve(uint32_t device)
{
    DeviceData* data = checkedDevice(device, INIT_RANGE_TEXT, INIT_VALVE_TEXT, true);
    return data != nullptr ? data->pValve.get() : nullptr;
}

void SolenoidValveDeviceNotAborting::initValve(uint32_t device, SolenoidValveRegistration* registration, uint32_t word)
{
    std::unique_ptr<SolenoidValveRegistration> taken(registration);
    if (DeviceData* data = checkedDevice(device, INIT_RANGE_TEXT, INIT_VALVE_TEXT, true))
        data->registrations.emplace_back(std::move(taken), word);
}

bool SolenoidValveDeviceNotAborting::hasValve(uint32_t device) const
{
    return device < mDeviceData.size() && mDeviceData[device].pValve != nullptr;
}

void SolenoidValveDeviceNotAborting::start() { process->Start(); }

int32_t SolenoidValveDeviceNotAborting::getProcessPid() const { return process->GetPid(); }

void SolenoidValveDeviceNotAborting::initPhase1(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase1(signal);
    for (DeviceData& data : mDeviceData)
    {
        for (auto& [registration, word] : data.registrations)
        {
            registration->deliverProcessId(getProcessPid(), 0);
            registration.reset();
        }
        data.registrations.clear();
    }
}

void SolenoidValveDeviceNotAborting::doAction(uint32_t channel, bool)
{
    SolenoidValveNotAborting* valve = mDeviceData[channel].pValve.get();
    auto* action = signalCast<Action>(getCurrentAction(channel));
    if (valve == nullptr)
    {
        PANIC("SolenoidValveDeviceNotAborting::doAction(...): mDeviceData.at(device).pValve == NULL");
        finishAction(OpSeqAction::RE_ABORTED, channel);
        return;
    }
    if (action == nullptr)
    {
        // Another kind of action addressed to this device: nothing to switch.
        finishAction(OpSeqAction::RE_ABORTED, channel);
        return;
    }
    const uint8_t valveNo = action->getValveNo();
    const int32_t job = action->getJob();
    TRACE_STREAM(solenoidValveScope, 1,
                 "SolenoidValveDeviceNotAborting::sigHandler(...): device " << channel << " no. "
                                                                            << static_cast<int>(valveNo) << " set "
                                                                            << Action::jobName(job));
    if (valve->isError())
        valve->clearError();
    switch (job)
    {
    case Action::JOB_DETECT_AND_LEAVE_OPEN:
        detectionTest(channel, valveNo);
        return;
    case Action::JOB_OPEN:
        if (valve->getNoOfValvesActive() == 0 && !valve->isPresent(valveNo))
        {
            TRACE_STREAM(solenoidValveScope, 1, "SolenoidValveDeviceNotAborting::sigHandler(...): doing test instead.");
            detectionTest(channel, valveNo);
            return;
        }
        valve->setValve(valveNo, SolenoidValveNotAborting::MODE_OPEN);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    case Action::JOB_CLEAR_ERROR:
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    case Action::JOB_CLOSE:
    case Action::JOB_OVERDRIVE:
    case Action::JOB_AUTO:
        valve->setValve(valveNo, job);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    default:
        PANIC("SolenoidValveDeviceNotAborting::doAction(...)");
        finishAction(OpSeqAction::RE_ABORTED, channel);
        return;
    }
}

void SolenoidValveDeviceNotAborting::detectionTest(uint32_t channel, uint8_t valveNo)
{
    SolenoidValveNotAborting& valve = *mDeviceData[channel].pValve;
    if (valve.isError())
        finishAction(Action::RE_OVERCURRENT, channel);
    else if (valve.getNoOfValvesActive() != 0)
        finishAction(Action::RE_OTHER_VALVE_ENABLED, channel);
    else if (valve.isCurrentFlowing())
        finishAction(Action::RE_CURRENT_STUCK, channel);
    else
    {
        valve.setValve(valveNo, SolenoidValveNotAborting::MODE_OVERDRIVE);
        OSUtil::SetTimer(DETECTION_TIME_MS, channel + 1, 1, nullptr);
    }
}

void SolenoidValveDeviceNotAborting::timeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    if (signal->getCookie() == 0)
        return;
    const uint32_t device = signal->getCookie() - 1;
    if (device >= mDeviceData.size())
    {
        PANIC("SolenoidValveDeviceNotAborting::sigHandler(TimeOverSignal*): device >= devices");
        return;
    }
    SolenoidValveNotAborting* valve = mDeviceData[device].pValve.get();
    auto* action = signalCast<Action>(getCurrentAction(device));
    // Only a detection test that is still running is judged.
    if (valve == nullptr || action == nullptr)
        return;
    int32_t result = Action::RE_NOT_PRESENT;
    if (valve->isCurrentFlowing())
    {
        if (valve->getNoOfValvesActive() == 1)
        {
            TRACE_STREAM(solenoidValveScope, 1,
                         "SolenoidValveDeviceNotAborting::sigHandler(...): device " << device << " present.");
            valve->markPresent(action->getValveNo());
            result = OpSeqAction::RA_DONE;
        }
        else
        {
            TRACE_STREAM(solenoidValveScope, 1,
                         "SolenoidValveDeviceNotAborting::sigHandler(...):  device " << device
                                                                                     << " other valve enabled.");
            result = Action::RE_OTHER_VALVE_ENABLED;
        }
    }
    else
    {
        TRACE_STREAM(solenoidValveScope, 1,
                     "SolenoidValveDeviceNotAborting::sigHandler(...):  device " << device << " not present.");
    }
    // The valve is left open whatever the result, before the result goes out: a job queued behind the
    // test starts inside finishAction, and its switching must not be undone afterwards.
    valve->setValve(action->getValveNo(), SolenoidValveNotAborting::MODE_OPEN);
    finishAction(result, device);
}

void SolenoidValveDeviceNotAborting::abortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
        TRACE_STREAM(solenoidValveScope, 1, "SolenoidValveDeviceNotAborting::abortHandler(AbortBegin*)");
    else if (signalCast<AbortDone>(signal) != nullptr)
        TRACE_STREAM(solenoidValveScope, 1, "SolenoidValveDeviceNotAborting::abortHandler(AbortDone*)");
    else if (signalCast<AbortEnd>(signal) != nullptr)
        TRACE_STREAM(solenoidValveScope, 1, "SolenoidValveDeviceNotAborting::abortHandler(AbortEnd*)");
    signal->Finalize();
}
