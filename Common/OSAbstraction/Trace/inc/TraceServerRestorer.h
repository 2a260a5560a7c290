#pragma once

#include "RunnableObject.h"

#include <atomic>
#include <cstdint>

// Loads a newly registered block's stored trace configuration in that block's name: scope masks are
// changed for the block of the changing process, so the load runs in a short-lived process
// "TraceServerRestorer" of the block. Its load runs on its own process's thread; the trace server makes
// and starts it.
class TraceServerRestorer : public RunnableObject
{
public:
    static constexpr uint32_t STACK_SIZE = 6000;
    static constexpr int PRIORITY = 23;

    // Runs the load in block and returns once the block's configuration is in force.
    static void Restore(int32_t block);

    void onThreadStart() override;

private:
    TraceServerRestorer() : done(false) {}

    std::atomic<bool> done;
};
