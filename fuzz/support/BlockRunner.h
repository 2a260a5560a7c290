#pragma once

#include "OSUtil.h"
#include "RunnableObject.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

// Runs a function in a new process of a block, as a core's processes run, and returns once it has
// returned: for fuzz targets whose code must run inside a core. Made and dropped on the fuzzer's thread.
class BlockRunner : public RunnableObject
{
public:
    BlockRunner(std::function<void()> body, int32_t block) : body(std::move(body))
    {
        pid = OSUtil::CreateProcess(this, "FuzzBlockRunner", 64000, 20, block, 0);
        OSUtil::StartProcess(pid);
        while (!finished)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    ~BlockRunner() override { (void)OSUtil::KillProcess(pid); }
    BlockRunner(const BlockRunner&) = delete;
    BlockRunner& operator=(const BlockRunner&) = delete;

    void run() override
    {
        body();
        finished = true;
    }

private:
    std::function<void()> body;
    int32_t pid = 0;
    std::atomic<bool> finished{false};
};
