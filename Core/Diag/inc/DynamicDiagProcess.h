#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "DiagProcess.h"

class DiCuSignal;
class DiUsbProcess;
class DiagBuffer;
class DiagCycleTime;
class TotabSignal;

// The diagnosis process of a dynamic core. Besides its own buffers and counters it answers for the
// static core's, merged at INIT phase 6; it keeps the buffers "LS" (one line per buffer at start), "CNT"
// (the counter snapshot) and "CYTI" (cycle times), and dumps buffers to the trace on a DiagTaskSignal.
// It answers the DIAG instructions: counters read and preset, buffers listed to a controller's DI unit
// ("DiCuProcess") and dumped to files by its own dump process ("DiUsbProcess"). A listing travels as one
// signal that comes back after each buffer and is loaded with the next; one listing runs per DI unit.
class DynamicDiagProcess : public DiagProcess
{
public:
    // The instructions' tokens.
    static constexpr int32_t TOKEN_COUNTER_QUERY = 0x2BC0;
    static constexpr int32_t TOKEN_COUNTER_LIMIT = 0x2BC1;
    static constexpr int32_t TOKEN_COUNTER_RESET = 0x2BC2;
    static constexpr int32_t TOKEN_LIST = 0x2BC3;
    static constexpr int32_t TOKEN_DUMP = 0x2BC4;
    static constexpr int32_t TOKEN_CYCLE_TIME = 0x2BC5;
    static constexpr int32_t TOKEN_FILE = 0x2BC6;
    static constexpr int32_t TOKEN_LIMIT_QUERY = 0x2BC7;
    static constexpr int32_t TOKEN_USB = 0x2BC8;
    // Reply codes.
    static constexpr int32_t REPLY_LISTING_RUNS = 100;
    static constexpr int32_t REPLY_WRITE_FAILED = 104;
    static constexpr int32_t REPLY_NOT_OPEN = 105;
    static constexpr int32_t REPLY_BAD_ARGUMENT = 502;
    static constexpr int32_t REPLY_NOTHING_TO_LIST = 503;
    // How long "DIAG:LIST" waits for a DI unit to open, in milliseconds.
    static constexpr uint32_t OPEN_WAIT_MS = 1000;

    DynamicDiagProcess();
    ~DynamicDiagProcess() override;

    // Starts the dump process with the process.
    void Start() override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Tests shorten the wait of "DIAG:LIST" for an opening DI unit.
    static void SetOpenWait(uint32_t milliseconds);

    // The pids of the block's diagnosis command unit and dump process; -1 while the block has none.
    int32_t getDiCuPid() const { return diCuPid; }
    int32_t getDiUsbPid() const { return diUsbPid; }

protected:
    void startPhase(InitSignal& signal) override;
    bool handleOwnSignal(SigBase* signal) override;

private:
    // The static core's descriptors whose names this process does not hold, then one "LS" line per buffer.
    void mergeStaticCore();
    void listBuffers();

    void handleInstruction(TotabSignal& command);
    void listToUnit(TotabSignal& command);
    void dumpToUsb(TotabSignal& command);
    void dumpToFile(TotabSignal& command);
    // Waits for a DI unit to open: true when the controller's own did.
    bool awaitUnit(int32_t controllerId);
    // The names of a valid buffer list ("*": every buffer's, in name order); false for an invalid one.
    bool validNames(const std::string& list, std::string& names) const;
    // Loads the listing with its next buffer; false when it has none left.
    bool fill(DiCuSignal& listing);
    // A listing back from its target: the next buffer, or its end.
    void listingReturned(DiCuSignal* listing);
    // The bytes that a dump of the names would append to a file now.
    uint64_t dumpBytes(const std::string& names);
    // The bytes of the dumps queued for the file that are not in it yet.
    uint64_t queuedBytes(const std::string& file) const;
    // "CNT" anew: one line per counter.
    void refreshCounterSnapshot();

    int32_t diCuPid = -1;
    int32_t diUsbPid = -1;
    // Per open DI unit, by controller id: 1 while a listing runs for it.
    std::map<int32_t, int32_t> listingBusy;
    // A dump appended to a file that stays, from its instruction to its last buffer written: its file
    // (drive and name) and the bytes it has still to write there.
    struct QueuedDump
    {
        std::string file;
        uint64_t bytes = 0;
    };
    std::map<const DiCuSignal*, QueuedDump> queuedDumps;
    std::unique_ptr<DiUsbProcess> diUsbProcess;
    std::unique_ptr<DiagBuffer> lsBuffer;
    std::unique_ptr<DiagBuffer> cntBuffer;
    std::unique_ptr<DiagBuffer> cytiBuffer;
    std::unique_ptr<DiagCycleTime> cycleTime;
};
