#pragma once

#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "RunnableObject.h"
#include "SigTrace.h"
#include "TraceServer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// An output process of the trace server: it records the text of every trace signal it receives.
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
    bool WaitForCount(size_t count)
    {
        return WaitUntil([&] { return Count() >= count; });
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

// A block of the OS model with a collecting output process (and, on request, a collecting USB output
// process), registered with the trace server. Every trace mask set in the block is cleared again at the
// end.
class TraceTestBlock
{
public:
    explicit TraceTestBlock(const char* name, int kind = TraceServer::BLOCK_CORE, bool withUsb = false)
    {
        block = OSUtil::CreateBlock(name, 0, "", true);
        outPid = OSUtil::CreateProcess(&output, "TraceTestOutput", 8000, 20, block, 0);
        OSUtil::StartProcess(outPid);
        if (withUsb)
        {
            usbPid = OSUtil::CreateProcess(&usbOutput, "TraceTestUsbOutput", 8000, 20, block, 0);
            OSUtil::StartProcess(usbPid);
        }
        Run([&] {
            TraceServer::RegisterBlock(block, name, kind, true);
            TraceServer::SetOutPID(outPid);
            if (usbPid != 0)
                TraceServer::SetUSBOutPID(usbPid);
        });
    }
    ~TraceTestBlock()
    {
        Run([&] {
            TraceServer::ExecuteCommand("clear * all");
            TraceServer::SetOutPID(0);
            TraceServer::SetUSBOutPID(0);
            TraceServer::UnregisterBlock(block);
        });
        if (usbPid != 0)
            OSUtil::KillProcess(usbPid);
        OSUtil::KillProcess(outPid);
        OSUtil::KillBlock(block);
    }
    TraceTestBlock(const TraceTestBlock&) = delete;
    TraceTestBlock& operator=(const TraceTestBlock&) = delete;

    void Run(const std::function<void()>& body) const { RunInTraceBlock(block, body); }
    // The output's lines, after every command of this block's processes has been answered.
    std::vector<std::string> Lines() { return output.Lines(); }

    int32_t block = 0;
    int32_t outPid = 0;
    int32_t usbPid = 0;
    TraceLineCollector output;
    TraceLineCollector usbOutput;
};

// The trace server started over a root folder of its own; settings back to their start values at the
// end of each test.
class TraceServerFixture
{
public:
    TraceServerFixture()
    {
        TraceServer::Init();
        Reset();
    }
    ~TraceServerFixture() { Reset(); }
    static void Reset()
    {
        TraceServer::SetBlockMode(true);
        TraceServer::SetPrefixFlags(0);
        TraceServer::SetIntWarning(true);
    }

    FileSystemTestRoot root;
};
