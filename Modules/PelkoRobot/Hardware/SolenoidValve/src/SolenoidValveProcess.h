#pragma once

#include "OpSeqDeviceProcess.h"

class SolenoidValveDeviceNotAborting;

// The process of the valve device, a member of the abort group: it hosts the one device, hands it the
// time-outs of its detection tests and the abort signals, and leaves everything else to the device
// process. Its handlers run on its own thread.
class SolenoidValveProcess : public OpSeqDeviceProcess
{
public:
    explicit SolenoidValveProcess(SolenoidValveDeviceNotAborting& device);
    ~SolenoidValveProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

private:
    SolenoidValveDeviceNotAborting& device;
};
