/*
 * Runs trees of actions through a device host with locking and checks what the trace output and
 * the dump commands show. In both tests the requester executes a tree that ends in a job marked
 * HOLD, the test waits until that job has reached its device, and the dumps are read while it
 * stands still. Releasing the job lets the tree come back to the requester.
 */
#include "OpSeqDeviceTestSupport.h"

#include "CoreConfiguration.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionParallel.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionWait.h"
#include "OpSeqDeviceWait.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

bool Contains(const Lines& lines, const std::string& text)
{
    // Matches a part of an entry. An entry may itself hold line breaks, so a text that spans
    // several lines has to lie within one entry.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A running core with a device process built with locking that hosts two fake job devices, driven as a
// user would: jobs from a requester, the debug-shell commands of the engine, and the trace output of the
// block.
class OpSeqShellTest : public ::testing::Test
{
protected:
    OpSeqShellTest()
    {
        block.Run([&] {
            core = std::make_unique<CoreConfiguration>("OpSeqShellCore");
            core->SetInterruptsOpen(true);
        });
        host = std::make_unique<DeviceHost>(std::vector<OpSeqDeviceGeneric*>{&robot, &sampler}, "TestDeviceProcess",
                                            block.block, true);
    }
    ~OpSeqShellTest() override
    {
        // The host goes first because it was given pointers to robot and sampler and was started
        // on a running core. The wait device follows, and the core it ticks on goes last.
        host.reset();
        block.Run([&] {
            OpSeqDeviceWait::destroyInstance();
            core.reset();
        });
    }

    // Whether the block's output has, or gets within the test bound, a line that contains text.
    bool HasLineEventually(const std::string& text)
    {
        return WaitUntil([&] { return Contains(block.Lines(), text); }, "a line with \"" + text + "\"");
    }

    TraceServerFixture server;
    TraceTestBlock block{"OpSeqShellTest"};
    std::unique_ptr<CoreConfiguration> core;
    TestDevice robot{true, 1, "Robot"};
    TestDevice sampler{true, 2, "Sampler"};
    std::unique_ptr<DeviceHost> host;
};

TEST_F(OpSeqShellTest, ASequenceOfJobsRunsAndTheShellDumpsShowTheDevicesWhileOneWaits)
{
    block.Command("set OpSeqActionExec stream");
    // The robot's job 1 and the sampler's job 2 run side by side, then a wait of 0 ms, then the
    // sampler's job 3, which holds.
    auto* sequence = new OpSeqActionSerial(
        new OpSeqActionParallel(robot.NewAction(1, 0), {sampler.NewAction(2, 0, 1)}),
        {new OpSeqActionWait(0), sampler.NewAction(3, TestDeviceAction::HOLD, 0)});
    sequence->setParam(9);
    host->requester->Execute(sequence);
    // The sampler logs job 2 and then job 3, so a size of 2 means that the parallel part and the
    // wait are over and job 3 is being held.
    ASSERT_TRUE(WaitUntil([&] { return sampler.Log().size() == 2; }));
    EXPECT_TRUE(HasLineEventually(">> OpSeqActionSerial"));
    EXPECT_TRUE(HasLineEventually(">> OpSeqActionParallel"));
    EXPECT_TRUE(HasLineEventually(">> OpSeqActionWait"));
    EXPECT_TRUE(HasLineEventually("<< OpSeqActionParallel Rly: 0 - RA_DONE"));

    const Lines dump = block.Command("call OpSeqDevicesDumpStates()");
    const std::string stars(61, '*');
    ASSERT_TRUE(Contains(dump, "PROCESS: TestDeviceProcess"));
    EXPECT_TRUE(Contains(dump, "*** Device: DeviceLocking ***"));
    EXPECT_TRUE(Contains(dump, "*** Device: DeviceLockingChief ***"));
    EXPECT_TRUE(Contains(dump, "*** Device: Robot ***"));
    EXPECT_TRUE(Contains(dump, "*** Device: Sampler ***"));
    EXPECT_TRUE(Contains(dump, "   - TestDeviceAction, Device 0TestDeviceAction, reply 0"));
    // Counts entries that equal the 61 stars exactly, unlike the partial matches above.
    EXPECT_EQ(3, std::count(dump.begin(), dump.end(), stars));

    // The master's part of the dump comes from its own handling, after the command has returned.
    block.Run([] { TraceServer::ExecuteCommand("call OpSeqDeviceLockingDumpState()"); });
    EXPECT_TRUE(HasLineEventually("   *** Pending Action ***\n counter = 0\n"));
    // The held job belongs to no locked action, so the three lists are empty and the counter is 0
    // although the sampler is busy.
    EXPECT_TRUE(HasLineEventually("   *** Running Actions ***\n   *** Pending Actions ***\n   *** Currently Locked ***\n"));

    host->Release(0, 0, 'S');
    ASSERT_TRUE(host->requester->WaitForCount(1));
    EXPECT_EQ(Lines{"9:0"}, host->requester->Returned());
    EXPECT_TRUE(HasLineEventually("<< OpSeqActionSerial Rly: 0 - RA_DONE"));
}

TEST_F(OpSeqShellTest, ALockedJobOfTheShellDumpIsListedAsRunningWithItsLock)
{
    auto* locked = new OpSeqActionLocked(false, "Inject");
    locked->addLock(&sampler, 1);
    locked->forwardToDevice(sampler.NewAction(5, TestDeviceAction::HOLD, 1));
    host->requester->Execute(locked);
    // Once the job is in the sampler's log, its lock has been granted, so the dump finds it under
    // running and not under pending.
    ASSERT_TRUE(WaitUntil([&] { return sampler.Log().size() == 1; }));
    block.Run([] { TraceServer::ExecuteCommand("call OpSeqDeviceLockingDumpState()"); });
    EXPECT_TRUE(HasLineEventually(" counter = 1\n"));
    EXPECT_TRUE(HasLineEventually("   *** Running Actions ***\n   OpSeqActionLocked Cmd: Inject\n   *** Pending Actions ***\n"
                                  "   *** Currently Locked ***\n   Sampler - Inject\n"));
    host->Release(1, 0, 'S');
    ASSERT_TRUE(host->requester->WaitForCount(1));
}
}  // namespace
