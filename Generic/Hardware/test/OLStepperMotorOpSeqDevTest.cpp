/*
 * Sends motor actions to the device running in a test cell and checks how they come back: reply,
 * status, result flags and the registers left behind. A move is started and its run bit awaited,
 * then the test plays the hardware by changing registers, and ticks let the device notice the end
 * and return the action. Actions are handled asynchronously, so a register changed before the run
 * bit appears could be overwritten by the start. Counts of returned actions run on from the start
 * of a test; they are not per move.
 */
#include "AbortSignal.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "StepperDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using A = OLStepperMotorAction;
using D = OLStepperMotorDrive;
using R = StepperRegisters;
// The registers of motor 0, the axis with an encoder; motor 1 has its own at PLAIN_BASE.
constexpr uint32_t BASE = StepperCell::ENC_BASE;

class OLStepperMotorOpSeqDevTest : public ::testing::Test
{
protected:
    // Executes a move of motor 0 and waits until it runs.
    void StartMove(int32_t job, int32_t value, bool expectBlock, int32_t direction = D::DIR_AUTO)
    {
        // The 6 is the hold current, which the block test finds in the register after a move that
        // ended as expected.
        cell.Execute(new A(0, job, value, 200, 9, 6, 10, expectBlock, false, nullptr, -1, D::DEFAULT_ACCEL_SPEED_DIV,
                           direction));
        // Past this point the start has written its registers, so the test can change them without
        // losing the change.
        ASSERT_TRUE(WaitUntil([&] { return (cell.Reg(BASE, R::CONTROL) & D::CTRL_RUN) != 0; }));
    }
    // The FPGA's block stop: run bit and block-detect bit cleared.
    void BlockStop() { cell.encAxis->getDrive().modifyControl(D::CTRL_RUN | D::CTRL_BLOCK_DETECT, 0); }
    // Waits for a total of one returned action, so it fits only the first move of a test. With
    // simulate false the step counter keeps the value the test gave it.
    ReturnedMove Finish(bool simulate = true)
    {
        EXPECT_TRUE(cell.TickUntilReturned(1, simulate));
        return cell.Last();
    }

    StepperCell cell;
};

// A distance of zero ends without ticks and without the run bit. It still counts as an arrival, so
// with a block expected it becomes an error.
TEST_F(OLStepperMotorOpSeqDevTest, ARelativeMoveOfZeroArrivesAtOnceWithTheHoldCurrent)
{
    struct Case
    {
        bool expectBlock;
        // With -1 the axis's own hold current is used.
        int32_t holdCurrent;
        int32_t reply;
        uint32_t flags;
        // After an error the current is switched to 0 in place of the requested hold current of 7.
        uint32_t current;
    };
    const Case cases[] = {
        {false, -1, A::RA_DONE, A::RES_FL_ARRIVED, StepperCell::HOLD_CURRENT},
        {false, 7, A::RA_DONE, A::RES_FL_ARRIVED, 7},
        {true, 7, A::RE_EXPECTED_BLOCKED_FAILED, A::RES_FL_ARRIVED | A::RES_FL_ERROR, 0},
    };
    size_t returned = 0;
    for (const Case& c : cases)
    {
        cell.Execute(new A(0, A::MOVE_RELATIVE, 0, -1, -1, c.holdCurrent, -1, c.expectBlock));
        // No ticks are given: the action has to come back without any supervision cycle.
        ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() > returned; }));
        ++returned;
        const ReturnedMove got = cell.Last();
        EXPECT_EQ(got.reply, c.reply);
        EXPECT_EQ(got.status, OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
        EXPECT_EQ(got.resultFlags, c.flags);
        EXPECT_EQ(cell.Reg(BASE, R::CURRENT), c.current);
        EXPECT_EQ(cell.Reg(BASE, R::CONTROL) & D::CTRL_RUN, 0u);
    }
}

// The status is the same in both cases. Only expectBlock decides whether the stop is a success
// that holds with current 6, or an error that takes the current away.
TEST_F(OLStepperMotorOpSeqDevTest, AMoveEndingOnTheBlockLimitIsClassifiedAgainstExpectBlock)
{
    struct Case
    {
        bool expectBlock;
        int32_t reply;
        uint32_t flags;
        uint32_t current;
    };
    const Case cases[] = {
        {true, A::RA_DONE, A::RES_FL_BLOCKED, 6},
        {false, A::RE_UNEXPECTED_BLOCKED, A::RES_FL_BLOCKED | A::RES_FL_ERROR, 0},
    };
    size_t returned = 0;
    for (const Case& c : cases)
    {
        StartMove(A::MOVE_RELATIVE, 100, c.expectBlock);
        BlockStop();
        // The count is that of the whole test, so the second move waits for 2.
        ASSERT_TRUE(cell.TickUntilReturned(++returned));
        const ReturnedMove got = cell.Last();
        EXPECT_EQ(got.reply, c.reply);
        EXPECT_EQ(got.status, OLStepperEncDrive::ST_BLOCKED_FPGA_BLOCK_LIMIT);
        EXPECT_EQ(got.resultFlags, c.flags);
        EXPECT_EQ(cell.Reg(BASE, R::CURRENT), c.current);
    }
}

// The counters disagree on purpose: 5 counts from encoder 20 lead to 25, while the step counter
// would have led to 505. Arriving is the failure here, because a block was expected.
TEST_F(OLStepperMotorOpSeqDevTest, AnArrivalIsRelativeToTheEncoderAndFailsWhenABlockWasExpected)
{
    cell.SetReg(BASE, R::ENCODER, 20);
    cell.SetReg(BASE, R::STEPS, 500);
    StartMove(A::MOVE_RELATIVE, 5, true);
    const ReturnedMove got = Finish();
    EXPECT_EQ(got.reply, A::RE_EXPECTED_BLOCKED_FAILED);
    EXPECT_EQ(got.status, OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
    EXPECT_EQ(got.resultFlags, A::RES_FL_ARRIVED | A::RES_FL_ERROR);
    EXPECT_EQ(got.encoder, 25);
    EXPECT_EQ(cell.Reg(BASE, R::CURRENT), 0u);
}

TEST_F(OLStepperMotorOpSeqDevTest, AnOverrunOfTheStepCounterIsADriveError)
{
    // only a move planned in one direction is watched for overrun
    StartMove(A::MOVE_ABSOLUTE, 100, false, D::DIR_FORWARD);
    // Puts the counter 251 beyond 100. Simulation is left off below, so this value stays in place
    // until the check.
    cell.SetReg(BASE, R::STEPS, 100 + 251);
    const ReturnedMove got = Finish(false);
    EXPECT_EQ(got.reply, A::RE_MOTOR_DRV_ERROR);
    EXPECT_EQ(got.status, OLStepperEncDrive::ST_ERROR_STEP_EXCEED_TRGT);
    EXPECT_EQ(got.resultFlags, A::RES_FL_ERROR);
    EXPECT_EQ(cell.Reg(BASE, R::CURRENT), 0u);
}

// The same abort meets two kinds of job: the abortable one is stopped and reports it, the other
// runs on to its target.
TEST_F(OLStepperMotorOpSeqDevTest, AnAbortStopsOnlyAnAbortableMove)
{
    StartMove(A::MOVE_ABSOLUTE_ABORTABLE, 100, false);
    OSUtil::Send(new AbortBegin(), cell.host->GetPid());
    // The abort itself clears the run bit, before any tick is given; the action returns only with
    // the ticks that follow.
    ASSERT_TRUE(WaitUntil([&] { return (cell.Reg(BASE, R::CONTROL) & D::CTRL_RUN) == 0; }));
    // The motor stays enabled, so it is stopped but not switched off.
    EXPECT_NE(cell.Reg(BASE, R::CONTROL) & D::CTRL_ENABLE, 0u);
    ReturnedMove got = Finish();
    EXPECT_EQ(got.reply, A::RE_MOVE_ABORTED);
    EXPECT_EQ(got.status, OLStepperEncDrive::ST_MOVEMENT_ABORTED);
    // An abort is flagged as such, without the error flag.
    EXPECT_EQ(got.resultFlags, A::RES_FL_ABORTED_EXT);
    // Closes the first abort before the next move starts.
    OSUtil::Send(new AbortDone(), cell.host->GetPid());

    StartMove(A::MOVE_ABSOLUTE, 120, false);
    OSUtil::Send(new AbortBegin(), cell.host->GetPid());
    // the abort is taken in order before the next cycle's signal: the move still runs to its target
    ASSERT_TRUE(cell.TickUntilReturned(2));
    got = cell.Last();
    EXPECT_EQ(got.reply, A::RA_DONE);
    EXPECT_EQ(got.status, OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
    EXPECT_EQ(got.encoder, 120);
    OSUtil::Send(new AbortDone(), cell.host->GetPid());
}

// These jobs need no ticks and come back in the order sent. Jobs -1 and 16 lie just outside the
// range of known jobs, whose last is 15.
TEST_F(OLStepperMotorOpSeqDevTest, ImmediateJobsFinishDoneAndAnUnknownJobFinishesAborted)
{
    cell.SetReg(StepperCell::PLAIN_BASE, R::STEPS, 42);
    cell.Execute(new A(1, A::READ_ENCODER));
    cell.Execute(new A(0, A::SET_ENCODER, 77));
    cell.Execute(new A(0, 16));
    cell.Execute(new A(0, -1));
    ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() == 4; }));
    const std::vector<ReturnedMove> got = cell.requester->Returned();
    // an axis without encoder reports its step counter twice
    EXPECT_EQ(got[0].reply, A::RA_DONE);
    EXPECT_EQ(got[0].encoder, 42);
    EXPECT_EQ(got[0].steps, 42);
    EXPECT_EQ(got[1].reply, A::RA_DONE);
    EXPECT_EQ(cell.Reg(BASE, R::ENCODER), 77u);
    EXPECT_EQ(got[2].reply, A::RE_ABORTED);
    EXPECT_EQ(got[3].reply, A::RE_ABORTED);
}

// The index-seen bit is 0x8000: taking it from 0x00058023 leaves 0x00050023, with the index
// counter 0x23 and the correction count 5 unchanged.
TEST_F(OLStepperMotorOpSeqDevTest, ResettingTheIndexSeenClearsOnlyItsBit)
{
    // Index seen, index counter 0x23 and a correction count in the high half.
    cell.SetReg(BASE, R::STATUS, 0x00058023);
    cell.Execute(new A(0, A::RESET_ENC_INDEX_SEEN));
    ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() == 1; }));
    EXPECT_EQ(cell.Last().reply, A::RA_DONE);
    EXPECT_EQ(cell.Reg(BASE, R::STATUS), 0x00050023u);
}

TEST_F(OLStepperMotorOpSeqDevTest, AnUnknownMotorPanicsAndTheActionComesBackAborted)
{
    // Must exist before the action is sent, so that it receives the panic's text.
    PanicRecorder panics;
    cell.Execute(new A(9, A::READ_ENCODER));
    ASSERT_TRUE(WaitUntil([&] { return cell.requester->Returned().size() == 1; }));
    // The requester gets its action back even after the panic and is not left waiting.
    EXPECT_EQ(cell.Last().reply, A::RE_ABORTED);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"Unknown motorId"});
}

// The list of motors belongs to the block that runs the device: code run inside the cell sees both
// motors, while the same calls from the test itself find none.
TEST_F(OLStepperMotorOpSeqDevTest, TheRegistryListsTheBlocksMotorsAndIsEmptyElsewhere)
{
    std::vector<std::string> lines;
    std::string unknown;
    cell.Run([&] {
        lines = OLStepperMotorOpSeqDev::listMotors();
        unknown = OLStepperMotorOpSeqDev::motorName(5);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"0 : StepAxisEnc", "1 : StepAxisPlain"}));
    EXPECT_EQ(unknown, "UNKNOWN MOTOR");
    EXPECT_TRUE(OLStepperMotorOpSeqDev::listMotors().empty());
    EXPECT_EQ(OLStepperMotorOpSeqDev::lookupMotor(0), nullptr);
}

// The error flag is 0x8000000 and the low bits 1, 2 and 4 are the other flags, so 0x8000002 reads
// as arrived plus error. Codes without a text, such as 4 and 10, must give the placeholder and not
// a neighbour's text.
TEST(OLStepperMotorAction, FlagAndResultTexts)
{
    EXPECT_EQ(A::resultFlagsText(0), " RES_FL_NONE");
    EXPECT_EQ(A::resultFlagsText(0x8000002), " RES_FL_ARRIVED RES_FL_ERROR");
    EXPECT_EQ(A::resultFlagsText(0x8000007), " RES_FL_BLOCKED RES_FL_ARRIVED RES_FL_ABORTED_EXT RES_FL_ERROR");
    const std::pair<int32_t, const char*> results[] = {{0, "RA_DONE"},         {2, "RE_ABORTED"},
                                                       {4, "NO_TEXT_DEFINED"}, {5, "RE_TIMEOUT"},
                                                       {9, "RE_MOVE_ABORTED"}, {10, "NO_TEXT_DEFINED"}};
    for (const auto& [code, text] : results)
        EXPECT_STREQ(A::resultText(code), text) << code;
    EXPECT_STREQ(A::jobName(-1), "UNDEF");
    // The last named job; 16 is the first number past the table.
    EXPECT_STREQ(A::jobName(15), "MOVE_STOP");
    EXPECT_STREQ(A::jobName(16), "undefined");
}
}  // namespace
