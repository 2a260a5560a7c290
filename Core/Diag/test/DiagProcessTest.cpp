/*
 * Checks that a diagnosis process is found by its pid from within its own block only, and only
 * between the start of its thread and its destruction.
 */
#include "DiagPidTable.h"
#include "DynamicDiagProcess.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The lookup runs in a process created in the given block, as its result depends on the caller's
// block. The initial -2 tells a lookup that never ran from -1, which means no entry.
int32_t DiagPidIn(int32_t block)
{
    int32_t pid = -2;
    FunctionProcess asker(
        "DiagPidAsker", [&] { pid = DiagPidTable::getDiagPid(); }, block);
    EXPECT_TRUE(WaitUntil([&] { return asker.Finished(); }));
    return pid;
}

TEST(DiagProcessTest, TheProcessEntersItsBlockWhenItsThreadStartsAndLeavesWhenItGoes)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("DiagBlock", 0, "", true);
    const int32_t other = OSUtil::CreateBlock("DiagOtherBlock", 0, "", true);
    std::unique_ptr<DynamicDiagProcess> process;
    // Creating the process from inside the block ties it to that block, although the test thread
    // starts it.
    FunctionProcess maker(
        "DiagMaker", [&] { process = std::make_unique<DynamicDiagProcess>(); }, block);
    ASSERT_TRUE(WaitUntil([&] { return maker.Finished(); }));
    EXPECT_EQ(-1, DiagPidIn(block));
    process->Start();
    // The new thread makes the entry itself, so it may appear only some time after Start returns.
    EXPECT_TRUE(WaitUntil([&] { return DiagPidIn(block) == process->GetPid(); }));
    EXPECT_EQ(-1, DiagPidIn(other));
    process.reset();
    // No waiting here: the entry must be gone once the destructor has returned.
    EXPECT_EQ(-1, DiagPidIn(block));
    OSUtil::KillBlock(other);
    OSUtil::KillBlock(block);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(DiagPidTableTest, EntriesAreFreedPerBlockAndAMissingOneIsReported)
{
    PanicRecorder panics;
    DiagPidTable::setDiagPid(4711, 17);
    DiagPidTable::setDiagPid(4712, 18);
    DiagPidTable::setDiagPid(4711, -1);
    // Freeing the block a second time causes the single panic.
    DiagPidTable::setDiagPid(4711, -1);
    EXPECT_EQ(std::vector<std::string>{"Block not found"}, panics.Texts());
    // Leaves no entry behind for later tests.
    DiagPidTable::setDiagPid(4712, -1);
}
}  // namespace
