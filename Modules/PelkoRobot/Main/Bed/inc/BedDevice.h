#pragma once

#include "OpSeqDeviceGeneric.h"

class TraceScope;

// A device of the robot bed hosted by the robot module, in its least form: its channels, the phases of the
// base, no instrument commands and no lists. An action that reaches it is finished with RE_ABORTED and a trace line:
// the device cannot run it. Runs on the thread of its host.
class BedDevice : public OpSeqDeviceGeneric
{
public:
    // The scope of this device's trace lines, named after the device.
    TraceScope& traceScope() const { return scope; }

    // The answer of a shell command whose device is not built yet: one forced line that says so, and a
    // parameter error, so that no caller takes the command as done.
    static int answerNotBuilt(const char* deviceName);

    // The host process is going while the one instance lives on; the next host takes it in its INIT
    // phase 1.
    void leaveHost() { clearHostPid(); }

protected:
    // A device that queues foreign requests lets a request for a busy channel wait for its turn; the others
    // refuse it.
    BedDevice(const char* name, TraceScope& scope, bool lockable, uint32_t channelCount = 1, bool keepsTotab = false,
              bool queueForeignRequests = false);

    void doAction(uint32_t channel, bool abortRequested) override;

private:
    TraceScope& scope;
};
