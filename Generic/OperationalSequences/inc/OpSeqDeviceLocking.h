#pragma once

#include <cstdint>
#include <vector>

#include "OpSeqDeviceGeneric.h"

class AbortSignal;
class OpSeqAction;

// The entry point of locking in a block: every locked action, unlock request and dump request of the
// block is sent to it; it forwards them in envelopes to the program's locking master, runs the inner
// composites the master starts and finishes the locked actions the master hands back. It holds back
// the end of an abort while locked actions of its block are pending. One per block, hosted by the
// block's device process built with locking; it runs on that process's thread.
class OpSeqDeviceLocking : public OpSeqDeviceGeneric
{
public:
    ~OpSeqDeviceLocking() override;

    void receiveSignal(SigBase* signal) override;
    // Finishes an action the master hands back with the master's result.
    void finalizeReturnedAction(OpSeqAction* action, int32_t result);
    // An abort signal of the host process, after the devices' own abort hooks.
    void HandleAbortSignal(AbortSignal* signal);
    void dumpState() override;
    void doAction(uint32_t channel, bool abortRequested) override;

    int32_t getPendingCount() const { return pendingCount; }

    // The calling block's device, made on the first call.
    static OpSeqDeviceLocking* instance();
    // Deletes the calling block's device, if any.
    static void destroyInstance();
    // Every locking device of the program hears that the master has a host now (called by the master
    // on its host's thread).
    static void masterHasHost();

private:
    // Only instance makes the device: one per block.
    OpSeqDeviceLocking();

    // Into an envelope to the master; counted actions delay the end of an abort. While the master has
    // no host yet the envelope waits here.
    void sendToMaster(OpSeqAction* action, bool counted);
    void sendWaitingEnvelopes();

    int32_t pendingCount = 0;
    AbortSignal* storedAbort = nullptr;
    std::vector<OpSeqAction*> waitingForMaster;
};
