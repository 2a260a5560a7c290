#pragma once

#include "RunnableObject.h"
#include "WaitUntil.h"

#include <atomic>
#include <functional>

// A process of the OS model that runs one function as its run loop; the test's handle on it kills the
// process (waiting for its end) when it goes. Its function runs on its own process's thread; the test's
// thread makes and drops the handle.
class FunctionProcess : public RunnableObject
{
public:
    // block 0: the caller's block.
    FunctionProcess(const char* name, std::function<void()> body, int32_t block = 0);
    ~FunctionProcess() override;

    void run() override
    {
        body();
        finished = true;
    }

    int32_t Pid() const { return pid; }
    bool Finished() const { return finished; }

private:
    std::function<void()> body;
    int32_t pid;
    std::atomic<bool> finished{false};
};
