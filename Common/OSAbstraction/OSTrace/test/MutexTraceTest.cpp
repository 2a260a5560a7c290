/*
 * Checks the trace lines that CAMutex writes when it is locked and unlocked. Each test sets up the
 * server fixture and a trace block, opens the scopes it needs, uses the mutex, and compares the
 * block's lines up to a marker with the exact list expected.
 */
#include "CAMutex.h"

#include "Trace.h"
#include "TraceRegistry.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// The mask is changed inside block.Run. A failed ASSERT leaves only this helper, so the calling
// test still runs on with the failure recorded.
void SetScope(TraceTestBlock& block, const char* name, uint32_t bits)
{
    TraceScope* scope = TraceRegistry::instance().findScope(name);
    ASSERT_NE(nullptr, scope) << name;
    block.Run([&] { scope->updateMask(0, bits); });
}
} // namespace

TEST(MutexTraceTest, LockAndUnlockTraceFlowAndCount)
{
    TraceServerFixture server;
    TraceTestBlock block("MutexTraceBlock");
    const uint32_t bits = TraceScope::STREAM | TraceScope::LEVEL1 | TraceScope::FLOW;
    SetScope(block, "CAMutex_Lock", bits);
    SetScope(block, "CAMutex_Unlock", bits);
    CAMutex mutex;
    block.Run([&] {
        mutex.Lock();
        mutex.Lock();
        mutex.Unlock();
        mutex.Unlock();
    });
    // The printed count is the one after the step: two locks give 1 and 2, two unlocks give 1 and
    // 0.
    EXPECT_EQ((std::vector<std::string>{"Enter CAMutex_Lock", "Got Lock Cnt 1", "Exit  CAMutex_Lock",
                                        "Enter CAMutex_Lock", "Got Lock Cnt 2", "Exit  CAMutex_Lock",
                                        "Enter CAMutex_Unlock", "Rel Lock Cnt 1", "Exit  CAMutex_Unlock",
                                        "Enter CAMutex_Unlock", "Rel Lock Cnt 0", "Exit  CAMutex_Unlock"}),
              LinesUntilMarker(block, "mutex test marker"));
}

TEST(MutexTraceTest, ForeignThreadIsWarnedAbout)
{
    TraceServerFixture server;
    TraceTestBlock block("MutexWarnBlock");
    SetScope(block, "Warnings", TraceScope::STREAM | TraceScope::LEVEL1);
    CAMutex mutex;
    // A thread that is no process has no block: only flood mode brings its lines to an output.
    TraceServer::SetBlockMode(false);
    std::thread foreign([&] {
        mutex.Lock();
        mutex.Unlock();
    });
    foreign.join();
    // The same calls from inside the block must add no warning, so the single expected line
    // belongs to the foreign thread.
    block.Run([&] {
        mutex.Lock();
        mutex.Unlock();
    });
    // The mode is set through a static call and outlives this test's objects, so it is put back
    // here.
    TraceServer::SetBlockMode(true);
    EXPECT_EQ(std::vector<std::string>{"WARNING: A unknown thread has accessed mutex"}, LinesUntilMarker(block, "mutex test marker"));
}
