#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessTestSupport.h"

class SigBase;

// A stand-in for a block's diagnosis process in tests: registered as the block's diagnosis process while
// it lives, it keeps what the diagnosis handles built in the block send to it. A buffer keeps its newest
// entry texts as many as it registered lines (at least one), the cycle-time buffer "CYTI" included; a
// counter keeps its value, total and limit and the list of calls. Made and dropped on the test's thread;
// its readers first wait until everything sent before them has arrived, so they may be called from any
// thread except the receiver's own.
class DiagTestReceiver
{
public:
    struct BufferRegistration
    {
        std::string format;
        int32_t kind = -1;
        int32_t lines = 0;
        int32_t timeMode = 0;
        uint16_t entrySize = 0;
        std::string tagName;
        // The info text the buffer was last given; empty when none.
        std::string header;
    };
    struct CounterState
    {
        int32_t kind = -1;
        int32_t history = 0;
        int32_t value = 0;
        int32_t total = 0;
        int32_t limit = 0;
        // "add n", "presetValue n", "presetTotal n", "setLimit n", in arrival order.
        std::vector<std::string> calls;
    };

    // Registers in block; the receiver's own process runs in the caller's block.
    explicit DiagTestReceiver(int32_t block);
    ~DiagTestReceiver();
    DiagTestReceiver(const DiagTestReceiver&) = delete;
    DiagTestReceiver& operator=(const DiagTestReceiver&) = delete;

    // The entry texts of the named buffer, oldest first; none for a buffer never registered.
    std::vector<std::string> entries(const std::string& name);
    // The registration of the named buffer; kind -1 when it never registered.
    BufferRegistration registration(const std::string& name);
    // The named counter; kind -1 when it never registered.
    CounterState counter(const std::string& name);

    int32_t pid() const { return running->pid; }
    const int32_t block;

private:
    struct Buffer
    {
        BufferRegistration registration;
        std::vector<std::string> entries;
    };

    void note(SigBase* signal);
    void enter(const std::string& name, const std::string& text);
    // Waits until a probe sent now has arrived, so everything sent before it has too.
    void settle();

    RecordingProcess process;
    std::unique_ptr<ScopedProcess> running;
    std::mutex mutex;
    std::map<std::string, Buffer> buffers;
    std::map<std::string, CounterState> counters;
    int32_t probesSent = 0;
    int32_t probesArrived = 0;
};
