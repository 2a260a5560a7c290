#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RunnableObject.h"
#include "SignalHandle.h"

class SigTrace;

// Writes the trace lines of its block to the USB drive while a stick is mounted. When the command file
// "TRC_CMD.TXT" is on the stick, the process reads its limits and commands, archives the old file pair,
// becomes its block's USB trace output and runs the start commands; it then appends the lines it gets in
// batches (each collected during one period) to "TRC_A.TXT" and "TRC_B.TXT" in turn, every batch into
// both files, and archives the pair once it has taken more than the size limit. At its end it stops being
// the USB output and runs the end commands. Without the command file it stays idle. Its handlers run on
// its own process's thread; other threads only make, start and kill it.
class USBTraceOutProcess : public RunnableObject
{
public:
    static constexpr uint32_t DEFAULT_FILE_SIZE_LIMIT = 100000;
    static constexpr int32_t DEFAULT_FILE_COUNT = 10;

    // periodMs: the pause before each batch is collected, unless the command file sets another.
    explicit USBTraceOutProcess(uint32_t periodMs);
    ~USBTraceOutProcess() override;

    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;
    void onThreadEnd() override;

    // The own pid; -1 until the process runs.
    int32_t getPid() const { return ownPid; }

private:
    using TraceLine = SignalHandle<SigTrace>;

    // Counts the line's text and adds it to the batch.
    void take(TraceLine line);
    void writeBatch(FILE* file) const;
    static void runCommands(const std::vector<std::string>& commands);

    uint32_t fileSizeLimit;
    uint32_t byteCount;
    bool nextFileIsFirst;
    std::vector<TraceLine> batch;
    std::vector<std::string> endCommands;
    std::vector<std::string> startCommands;
    std::atomic<int32_t> ownPid;
    int32_t fileCount;
    uint32_t period;
};
