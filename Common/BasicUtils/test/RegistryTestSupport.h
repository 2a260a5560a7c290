#pragma once

#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "RegProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// The registry's block and process as the core management makes them: block "RegistryBlock" (its
// directory is its name, FLASH allowed) with process "RegProcess" (stack 16000, priority 22), running
// until the end of the scope.
class RegistryProcessFixture
{
public:
    RegistryProcessFixture()
    {
        block = OSUtil::CreateBlock("RegistryBlock", 0, "", true);
        pid = OSUtil::CreateProcess(&process, "RegProcess", 16000, 22, block, 0);
        OSUtil::StartProcess(pid);
        WaitUntil([&] { return CARegistry::GetProcessId() == pid; });
    }
    ~RegistryProcessFixture()
    {
        EXPECT_TRUE(OSUtil::KillProcess(pid));
        OSUtil::KillBlock(block);
    }
    RegistryProcessFixture(const RegistryProcessFixture&) = delete;
    RegistryProcessFixture& operator=(const RegistryProcessFixture&) = delete;

    // Returns once every signal sent to the registry process before the call has been handled: the
    // process handles its signals in arrival order, and a last, empty update signal names a marker.
    bool Flush() const
    {
        FlushMarker marker;
        auto* signal = new CARegUpdateSignal(CARegChangeMap(), std::string());
        signal->setConsumer(&marker);
        OSUtil::Send(signal, pid);
        return WaitUntil([&] { return marker.reached.load(); });
    }

    int32_t block = 0;
    int32_t pid = 0;
    RegProcess process;

private:
    struct FlushMarker : SigConsumer
    {
        bool consume(SigBase*) override
        {
            reached = true;
            return false;
        }
        std::atomic<bool> reached{false};
    };
};

// Runs body in a process of block (0: the caller's block) and waits until it has returned.
inline void RunInProcess(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("RegistryTestRunner", body, block);
    WaitUntil([&] { return process.Finished(); });
}

// Runs body in a process of a new block with the directory (FLASH as allowed) and removes the block
// afterwards.
inline void RunInCore(const char* directory, bool allowFlash, const std::function<void()>& body)
{
    const int32_t block = OSUtil::CreateBlock(directory, 0, directory, allowFlash);
    RunInProcess(block, body);
    OSUtil::KillBlock(block);
}

// A host file's bytes; empty when it cannot be read.
inline std::string ReadHostFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
