#pragma once

#include "SigBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class OpSeqDeviceGeneric;

// A piece of work that another thread (the debug shell's) hands to an axis device, so that it runs on
// the device's host thread and never beside the device's own jobs and supervision. The caller waits for
// the answer for a bounded time; work that is still pending then runs later without a waiter (it shares
// nothing with the caller's stack).
class BLDCDeviceCallSig : public SigBase
{
    TYPED_OBJECT(BLDCDeviceCallSig)

public:
    // Answers a result and may leave lines for the caller to print in text.
    using Work = std::function<int(std::string& text)>;

    // How long the caller waits for the host.
    static constexpr uint32_t WAIT_MS = 5000;
    // The answer when the host did not run the work within WAIT_MS.
    static constexpr int NO_ANSWER = 1;

    BLDCDeviceCallSig();
    ~BLDCDeviceCallSig() override;

    // Runs work on the host thread of device and answers its result and text; on the calling thread when
    // it is the host's or the device has no host yet (nothing else runs the device then). Without an
    // answer within WAIT_MS: NO_ANSWER and no text.
    static int call(OpSeqDeviceGeneric& device, Work work, std::string& text);

    // On the host thread: runs the work and wakes the caller.
    void run();
    // The host-thread signals every brushless-DC device takes before its engine does: its acquisition
    // channel (handed to the acquisition controller) and a call (run and freed). False for any other.
    static bool receiveOnHost(SigBase* signal);

private:
    struct Pending;
    std::shared_ptr<Pending> pending;
};
