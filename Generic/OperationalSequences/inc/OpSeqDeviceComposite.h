#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "AppProcess.h"
#include "OpSeqDevice.h"

class AbortDone;
class OpSeqAction;
class OpSeqActionComposite;

// The base of the sequencing devices (serial, parallel): a process of its own, one per block, that
// takes newly executed composites and their returning dependants, keeps the composites it runs, and
// lets every running composite end in order through a system abort. The derived device decides how the
// dependants of one composite start and what follows when one comes back. Everything runs on the
// device's own thread; other threads only make, start and end it.
class OpSeqDeviceComposite : public OpSeqDevice, public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 24;
    static constexpr uint32_t STACK_SIZE = 8000;

    // One running composite. counter: the derived device's (index of the dependant out, or the number
    // of dependants out).
    struct CompositeEntry
    {
        OpSeqActionComposite* composite;
        int32_t counter;
        bool abortRequested;
    };

    explicit OpSeqDeviceComposite(const char* name);
    // Composites still listed are neither sent back nor deleted.
    ~OpSeqDeviceComposite() override;

    // Every action the process receives: a new composite or a returning dependant.
    virtual void sigHandler(OpSeqAction* action);
    virtual void startComposite(CompositeEntry& entry) = 0;
    virtual void dependantReturned(CompositeEntry& entry) = 0;
    // The entry whose composite is the dependant's parent.
    virtual bool findEntry(OpSeqAction* dependant, CompositeEntry*& entry);
    virtual bool isAbortPending();
    virtual void traceDumpStorage();

    // Actions to the handler above, every other signal to the system handling.
    void sigHandler(SigBase* signal) override;
    // AbortBegin marks the running composites, AbortDone is held until the marked ones have left.
    void DefaultAbortHandler(AbortSignal* signal) override;

    // Any thread may ask.
    bool isAborting() const { return aborting; }

protected:
    // Sends the composite of the entry back and forgets the entry.
    void returnComposite(CompositeEntry& entry);

private:
    std::list<CompositeEntry> entries;
    AbortDone* heldAbortDone = nullptr;
    std::atomic<bool> aborting{false};
};
