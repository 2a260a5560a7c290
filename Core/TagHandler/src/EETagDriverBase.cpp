#include "EETagDriverBase.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "EETagInterruptSig.h"
#include "EETagJobSig.h"
#include "EETagTimer.h"
#include "EETagTimerSig.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "Trace.h"

namespace
{
TraceScope driverScope("TagEepromDriver");
}  // namespace

EETagDriverBase::EETagDriverBase(const char* name) : AppProcess(name, PRIORITY, STACK_SIZE, 0)
{
    // The timer ticks on the beat of the calling core; a driver made outside a core (a test's) has none.
    if (CoreConfiguration::Exists())
    {
        timer = std::make_unique<EETagTimer>();
        timer->Start();
    }
}

EETagDriverBase::~EETagDriverBase()
{
    // The handlers use the timer and the job: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    if (timer != nullptr)
        timer->terminate();
    if (job != nullptr)
        job->free();
}

bool EETagDriverBase::registerLocalTag()
{
    if (registrationClosed.load())
    {
        PANIC("EETagDriverBase, tag registered too late -or- tag not local!");
        return false;
    }
    hasLocalTags.store(true);
    return true;
}

int32_t EETagDriverBase::startTimer(int32_t ms) { return timer != nullptr ? timer->Arm(ms) : 0; }

void EETagDriverBase::sigHandler(SigBase* signal)
{
    if (auto* newJob = signalCast<EETagJobSig>(signal))
        handleJob(newJob);
    else if (signalCast<EETagInterruptSig>(signal) != nullptr)
    {
        handleInterrupt();
        signal->free();
    }
    else if (signalCast<EETagTimerSig>(signal) != nullptr)
    {
        handleTimer();
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void EETagDriverBase::handleJob(EETagJobSig* newJob)
{
    if (job != nullptr)
    {
        PANIC("EETagDriverBase, job pending");
        newJob->free();
        return;
    }
    job = newJob;
    prepareJob();
    switch (job->getJob())
    {
    case 0:
        TRACE_STREAM(driverScope, 1,
                     "TagEepromDriver, new job WRITE, address = " << job->getAddress() << ", size = " << job->getLength());
        if (job->getData() == nullptr || job->getLength() <= 0)
        {
            PANIC("EETagDriverBase, invalid write data");
            finishJob(615);
            return;
        }
        doWrite();
        break;
    case 1:
        TRACE_STREAM(driverScope, 1,
                     "TagEepromDriver, new job READ, address = " << job->getAddress() << ", size = " << job->getLength());
        if (job->getData() == nullptr || job->getLength() <= 0)
        {
            PANIC("EETagDriverBase, invalid read data");
            finishJob(615);
            return;
        }
        doRead();
        break;
    case 2:
        TRACE_STREAM(driverScope, 1, "TagEepromDriver, new job DEACT");
        doDeact();
        break;
    case 3:
        TRACE_STREAM(driverScope, 1, "TagEepromDriver, new job ACT");
        doAct();
        break;
    default:
        PANIC("EETagDriverBase, invalid job");
        finishJob(615);
        break;
    }
}

void EETagDriverBase::finishJob(int32_t result)
{
    if (job == nullptr)
        return;
    job->setResult(result);
    job->ReturnToSender();
    job = nullptr;
}

void EETagDriverBase::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        // The jobs come back to their sender, the EEPROM tag handler; a core without it is fatal.
        (void)signal->getPid("EETagHandler");
        if (timer != nullptr)
            timer->SetTarget(GetPid());
    }
    else if (signal->getPhase() == 4)
    {
        if (hasLocalTags.load())
            initHardware();
        registrationClosed.store(true);
    }
    AppProcess::DefaultInitHandler(signal);
}

void EETagDriverBase::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
        deinitHardware();
    AppProcess::DefaultDeInitHandler(signal);
}
