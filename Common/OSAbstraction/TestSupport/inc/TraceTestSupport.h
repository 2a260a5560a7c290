#pragma once

#include "CallSite.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "RunnableObject.h"
#include "SigTrace.h"
#include "TraceForced.h"
#include "TraceServer.h"
#include "TraceShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// An output process of the trace server: it records the text of every trace signal it receives. Its
// handler runs on its own process's thread; any thread may read what it recorded.
class TraceLineCollector : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (SigTrace* line = signalCast<SigTrace>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(line->getText());
        }
        signal->free();
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return lines;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return lines.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        lines.clear();
    }
    // Waits (WaitUntil) until count lines have come.
    bool WaitForCount(size_t count, CallSite where = CallSite::current())
    {
        return WaitUntil([&] { return Count() >= count; }, std::to_string(count) + " trace lines", where);
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Runs body in a process of block and waits until it has returned.
inline void RunInTraceBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("TraceTestRunner", body, block);
    WaitUntil([&] { return process.Finished(); });
}

// A collecting output process (and, on request, a collecting USB output process) made in an existing
// block of the OS model and registered with the trace server as that block's output. Every trace mask
// set in the block is cleared again at the end. Used on the test's thread; its output processes record
// on their own threads.
class TraceBlockOutput
{
public:
    TraceBlockOutput(int32_t block, const char* name, int kind = TraceServer::BLOCK_CORE, bool withUsb = false);
    ~TraceBlockOutput();
    TraceBlockOutput(const TraceBlockOutput&) = delete;
    TraceBlockOutput& operator=(const TraceBlockOutput&) = delete;

    void Run(const std::function<void()>& body) const { RunInTraceBlock(block, body); }
    // Clears the output, runs body in the block and closes it with a forced marker line; answers the
    // output's lines before the marker (all of them, after a failure, when the marker does not come).
    // Lines written before the call, which may still be on their way to the output, and lines that
    // other processes write after the marker are not part of the answer.
    std::vector<std::string> RunAndCollect(const std::function<void()>& body)
    {
        static const char* const kEndMarker = "end of answer";
        static const char* const kStartMarker = "start of answer";
        Run([] { TRACE_FORCE_STREAM(kStartMarker); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = Lines();
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.ends_with(kStartMarker); });
        })) << "the output did not reach the start marker";
        output.Clear();
        Run([&] {
            body();
            TRACE_FORCE_STREAM(kEndMarker);
        });
        std::vector<std::string> lines;
        auto marker = lines.end();
        const bool ended = WaitUntil([&] {
            lines = Lines();
            marker = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.ends_with(kEndMarker); });
            return marker != lines.end();
        });
        EXPECT_TRUE(ended) << "the output did not reach the end marker";
        if (ended)
            lines.erase(marker, lines.end());
        return lines;
    }
    // The forced lines of a trace command, its echo line first.
    std::vector<std::string> Command(const std::string& command)
    {
        return RunAndCollect([&] { TraceServer::ExecuteCommand(command); });
    }
    // The output's lines, after every command of this block's processes has been answered.
    std::vector<std::string> Lines() { return output.Lines(); }

    int32_t block = 0;
    int32_t outPid = 0;
    int32_t usbPid = 0;
    TraceLineCollector output;
    TraceLineCollector usbOutput;
};

// A block of the OS model, killed at the end.
class OwnedTestBlock
{
public:
    explicit OwnedTestBlock(const char* name) : made(OSUtil::CreateBlock(name, 0, "", true)) {}
    ~OwnedTestBlock() { OSUtil::KillBlock(made); }
    OwnedTestBlock(const OwnedTestBlock&) = delete;
    OwnedTestBlock& operator=(const OwnedTestBlock&) = delete;

protected:
    int32_t made;
};

// A block of the OS model of its own with a trace output (TraceBlockOutput). The output ends before the
// block does (bases end in the reverse order of their making).
class TraceTestBlock : private OwnedTestBlock, public TraceBlockOutput
{
public:
    explicit TraceTestBlock(const char* name, int kind = TraceServer::BLOCK_CORE, bool withUsb = false)
        : OwnedTestBlock(name), TraceBlockOutput(made, name, kind, withUsb)
    {
    }
};

// The trace server started over a root folder of its own; settings back to their start values at the
// end of each test. The shell looks for the end of its commands every millisecond meanwhile. Used on
// the test's thread.
class TraceServerFixture
{
public:
    TraceServerFixture()
    {
        TraceServer::Init();
        Reset();
        TraceShell::SetDonePoll(1);
    }
    ~TraceServerFixture()
    {
        Reset();
        TraceShell::SetDonePoll(TraceShell::DONE_POLL_MS);
    }
    static void Reset()
    {
        TraceServer::SetBlockMode(true);
        TraceServer::SetPrefixFlags(0);
        TraceServer::SetIntWarning(true);
    }

    FileSystemTestRoot root;
};

// Waits until the block's output has received the forced line marker (sent from the block itself) and
// answers everything it received before; the output is cleared afterwards.
inline std::vector<std::string> LinesUntilMarker(TraceTestBlock& block, const std::string& marker)
{
    block.Run([&] { TRACE_FORCE_STREAM(marker); });
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<std::string> lines = block.Lines();
        return std::find(lines.begin(), lines.end(), marker) != lines.end();
    }));
    std::vector<std::string> lines = block.Lines();
    lines.erase(std::find(lines.begin(), lines.end(), marker), lines.end());
    block.output.Clear();
    return lines;
}
