#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "AppProcess.h"

class BufDesc;
class BufferBaseSignal;
class BufferCollectionSignal;
class BufferRegisterSignal;
class CntDesc;
class CounterBaseSignal;
class CounterRegisterSignal;
class CycleTimeSignal;
class DiagFlashProcess;
class BufferHistogramInitSignal;
class FlashCntDesc;
class HistogramRecord;
class IntervalTimer;
class InitSignal;
class TagCntDesc;

// The process "DiagProcess" of a core: it keeps the block's diagnosis buffers and counters and applies
// to them what the diagnosis handles of the block send. Registrations are taken at INIT phase 3; from
// INIT phase 6 on, once every descriptor has read its storage back, the entries and counter changes
// sent meanwhile are applied in the order sent, and so is everything after. It enters itself in the
// diagnosis pid table when its thread starts and leaves it when the object goes; it makes the block's
// flash process, which writes its FLASH files. The events of the tags reload the tag counters.
//
// The static and the dynamic core each have their variant. Runs on its own thread; made and destroyed by
// its core.
class DiagProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The file of the FLASH counters' totals.
    static constexpr const char* COUNTER_FILE = "Diag/Cnt";

    using Buffers = std::map<std::string, BufDesc*>;
    using Counters = std::map<std::string, CntDesc*>;

    ~DiagProcess() override;

    // The end of the program: every diagnosis process of the pid table, and then its flash process, takes
    // what it was sent before, so that the non-volatile memory saved next holds every entry sent until
    // now. Waits at most timeoutMs; false when a process had not got there by then.
    static bool shutDownAll(uint32_t timeoutMs);

    // The thread preparation of every process, then the entry in the pid table.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

    // The buffer or counter of that name this process answers for; none when it has none. The maps
    // change only in INIT phases 3 and 6; a descriptor is used under its lock.
    BufDesc* findBuffer(const std::string& name) const;
    CntDesc* findCounter(const std::string& name) const;

protected:
    DiagProcess();

    // The variant's steps of an INIT phase, before the steps of every variant.
    virtual void startPhase(InitSignal& signal) = 0;
    // The variant's own signals; false for every other.
    virtual bool handleOwnSignal(SigBase*) { return false; }
    // Activation at INIT phase 6: counters init, buffers init in reverse name order, then the counters'
    // and the buffers' prepare with one shared wait.
    void activate();
    // Hands the FLASH counters to the flash process, which writes their file.
    void saveFlashCounters();

    Counters counters;
    Buffers buffers;
    uint32_t cycleLastSec = 0;
    uint32_t cycleLastMs = 0;
    uint32_t cycleFirstSec = 0;
    uint32_t cycleFirstMs = 0;

private:
    void takeRegistrations();
    // INIT phase 5: the tag counters register for their tags' events.
    void subscribeCounters();
    void registerCounter(const CounterRegisterSignal& signal);
    void registerBuffer(const BufferRegisterSignal& signal);
    // The end of INIT phase 6: the filter opened, the FLASH counters restored and saved.
    void finishStart();
    void restoreFlashCounters();
    bool handleBufferSignal(BufferBaseSignal& signal);
    void collect(const BufferCollectionSignal& signal, BufDesc& target);
    bool handleCounterSignal(CounterBaseSignal& signal);
    void enterCycleTime(const CycleTimeSignal& signal);
    // Takes every queued signal of the class, in arrival order, and hands it to take.
    template <class Signal, class Take>
    void drain(Take take);
    // INIT phase 6: the histogram restored from its buffer's lines, or started afresh in them.
    void initHistogram(const BufferHistogramInitSignal& signal);
    // The histogram signals: counted, cleared or headed; false for every other signal.
    bool handleHistogramSignal(BufferBaseSignal& signal, BufDesc& buffer);
    // The deferred write of the FLASH histograms that changed since their last write.
    void onHistogramTimer(uint32_t cookie);
    // The counts line anew and the bounds line after it; the caller holds the buffer's lock.
    void writeHistogram(BufDesc& buffer, HistogramRecord& record);

    std::set<TagCntDesc*> tagCounters;
    std::map<std::string, std::unique_ptr<CntDesc>> ownCounters;
    std::map<std::string, std::unique_ptr<BufDesc>> ownBuffers;
    std::map<std::string, FlashCntDesc*> flashCounters;
    std::unique_ptr<DiagFlashProcess> flashProcess;
    std::map<std::string, std::unique_ptr<HistogramRecord>> histograms;
    // The pending deferred write of FLASH histograms; null while none is.
    IntervalTimer* histogramTimer = nullptr;
    // The block entered for the process; -1 before its thread started.
    std::atomic<int32_t> registeredBlock{-1};
};
