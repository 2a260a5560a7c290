#include "SolenoidValveProcess.h"

#include "AbortSignal.h"
#include "OSUtil.h"
#include "OpSeqAction.h"
#include "OpSeqActionDumpState.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "TimeOverSignal.h"

SolenoidValveProcess::SolenoidValveProcess(SolenoidValveDeviceNotAborting& device)
    : OpSeqDeviceProcess(SolenoidValveDeviceNotAborting::NAME, true, SolenoidValveDeviceNotAborting::PRIORITY),
      device(device)
{
    addDevice(&device);
}

SolenoidValveProcess::~SolenoidValveProcess()
{
    // The thread ends before this object's destruction goes on: it calls this object's handlers until then.
    (void)OSUtil::KillProcess(GetPid());  // another process, no time limit: never false
}

void SolenoidValveProcess::sigHandler(SigBase* signal)
{
    // The dump of the device processes is an action addressed to the process, not to its device.
    if (signalCast<OpSeqActionDumpState>(signal) != nullptr)
        OpSeqDeviceProcess::sigHandler(signal);
    else if (auto* action = signalCast<OpSeqAction>(signal))
        device.sigHandler(action);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        device.timeOver(expiry);
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void SolenoidValveProcess::DefaultAbortHandler(AbortSignal* signal) { device.abortHandler(signal); }
