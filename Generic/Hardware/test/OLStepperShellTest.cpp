#include "MotorShellTestSupport.h"
#include "PanicRecorder.h"
#include "StepperDeviceTestSupport.h"
#include "TraceFunction.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using D = OLStepperMotorDrive;
using R = StepperRegisters;

bool Contains(const Lines& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The two stepper axes in a block of the trace server, driven through the debug shell's commands as a
// service engineer types them; the acquisition cycle is ticked by the test.
class OLStepperShellTest : public ::testing::Test
{
protected:
    int Call(const std::string& name, const std::string& parameters) { return CallShell(block, name, parameters); }
    void Run(const std::string& command)
    {
        block.Run([&] { TraceServer::ExecuteCommand(command); });
    }
    bool HasLineEventually(const std::string& text)
    {
        return WaitUntil([&] { return Contains(block.Lines(), text); });
    }
    // Ticks until the block's output has a line that contains text (bounded).
    bool TickUntilLine(const std::string& text)
    {
        return WaitUntil([&] {
            cell.Tick();
            return Contains(block.Lines(), text);
        });
    }

    TraceServerFixture server;
    TraceTestBlock block{"OLStepperShellTest"};
    StepperCell cell{block.block};
};

TEST_F(OLStepperShellTest, TheMotorListShowsTheBlocksMotorsAndOnlyTheHeaderElsewhere)
{
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperAllMotorsList()")),
              (Lines{"EXEC: Open Loop Motor List", "       0 : StepAxisEnc", "       1 : StepAxisPlain"}));
    TraceTestBlock empty("OLStepperEmptyBlock");
    EXPECT_EQ(ShellAnswer(empty.Command("call OLStepperAllMotorsList()")), Lines{"EXEC: Open Loop Motor List"});
}

TEST_F(OLStepperShellTest, DefaultsAndSettingsAreChangedAndDumped)
{
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperDefaultChange(0, 3, 9)")),
              (Lines{"EXEC: Defaults Change OLStepper(0:StepAxisEnc)", "\t3. mDefHoldCurr:  \t3 -> 9"}));
    EXPECT_EQ(cell.encAxis->mDefHoldCurr.load(), 9);
    const Lines dump = ShellAnswer(block.Command("call OLStepperDefaultDump(0)"));
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0], "EXEC: Dump Defaults OLStepper(0:StepAxisEnc)\n\t1. mDefSpeedCnts:  \t200\n\t2. "
                       "mDefCurrent:  \t20\n\t3. mDefHoldCurr:  \t9\n\t4. mDefAccel: \t10");

    // ratio 3/2 steps per count: 100 counts per second are 150 steps per second
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperSettingsChange(1, 2, 100)")),
              (Lines{"EXEC: Settings Change OLStepper(StepAxisPlain)", "\t2. mMaxSpeedCnts:  \t1000 -> 100"}));
    EXPECT_EQ(cell.plainAxis->getDrive().getMaxSpeedSteps(), 150);
    EXPECT_TRUE(Contains(ShellAnswer(block.Command("call OLStepperSettingsDump(1)")), "\n\t2. mMaxSpeedCnts:  \t100\n"));
}

TEST_F(OLStepperShellTest, ReadPosShowsTheLastCycle)
{
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperReadPos(0)")), Lines{"Encoder Value: 0, MotorSteps: 0"});
    cell.SetReg(StepperCell::ENC_BASE, R::ENCODER, 12);
    cell.SetReg(StepperCell::ENC_BASE, R::STEPS, 34);
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperReadPos(0)")), Lines{"Encoder Value: 0, MotorSteps: 0"});
    cell.Tick();
    EXPECT_TRUE(WaitUntil([&] { return cell.encAxis->getLastSteps() == 34; }));
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperReadPos(0)")), Lines{"Encoder Value: 12, MotorSteps: 34"});
}

TEST_F(OLStepperShellTest, AMoveFromTheShellIsTracedFromStartToArrival)
{
    block.Command("set OLStepperMotorDeviceDoAction stream");
    block.Command("set OLStepperMotorDeviceMovementDone stream");
    // the device's traces follow the command's own lines from the host process
    Run("call OLStepperMove(0, 0, 0, -1, -1, -1, -1, 0, -1)");
    EXPECT_TRUE(TickUntilLine("EXEC: OLStepperMotorAction: END StepAxisEnc MOVE_ABSOLUTE_ABORTABLE cnt:0"));
    EXPECT_TRUE(TickUntilLine("Motor StepAxisEnc strt: MOVE_ABSOLUTE_ABORTABLE act: 0 trg == act"));
    EXPECT_TRUE(TickUntilLine("Motor StepAxisEnc done: MOVE_ABSOLUTE_ABORTABLE pos:0 notBlocked - state: 10001"));

    Run("call OLStepperMove(0, 5, 30, 250, -1, -1, -1, 0, -1)");
    EXPECT_TRUE(TickUntilLine("Motor StepAxisEnc strt: MOVE_RELATIVE_ABORTABLE 0 -> 30"));
    EXPECT_TRUE(TickUntilLine("Motor StepAxisEnc done: MOVE_RELATIVE_ABORTABLE pos:30 notBlocked - state: 10001 "
                              "(move time="));
}

TEST_F(OLStepperShellTest, OnTheRealClockAMoveCalledInTheHostProcessArrivesAtItsTarget)
{
    cell.StartTicker();
    block.Command("set OLStepperMotorDeviceMovementDone stream");
    // xcall runs the command in the stepper host process; 40 steps at 250 steps per second
    Run("xcall StepperHost OLStepperMove(0, 0, 40, 250, -1, -1, -1, 0, -1)");
    EXPECT_TRUE(HasLineEventually("Motor StepAxisEnc done: MOVE_ABSOLUTE_ABORTABLE pos:40 notBlocked - state: 10001"));
    EXPECT_EQ(cell.Reg(StepperCell::ENC_BASE, R::CURRENT), static_cast<uint32_t>(StepperCell::HOLD_CURRENT));
    Run("xcall StepperHost OLStepperReadPos(0)");
    EXPECT_TRUE(HasLineEventually("Encoder Value: 40, MotorSteps: 40"));
}

TEST_F(OLStepperShellTest, StopEndsARunningMoveThroughItsEvaluation)
{
    block.Command("set OLStepperMotorDeviceMovementDone stream");
    Run("call OLStepperMove(0, 1, 100000, -1, -1, -1, -1, 0, -1)");
    ASSERT_TRUE(WaitUntil([&] { return (cell.Reg(StepperCell::ENC_BASE, R::CONTROL) & D::CTRL_RUN) != 0; }));
    cell.Tick(3);
    EXPECT_EQ(ShellAnswer(block.Command("call OLStepperStop(0)")), Lines{"EXEC: STOP OLStepper(0:StepAxisEnc)"});
    EXPECT_EQ(cell.Reg(StepperCell::ENC_BASE, R::CONTROL) & (D::CTRL_RUN | D::CTRL_ENABLE), 0u);
    EXPECT_TRUE(TickUntilLine("done: MOVE_RELATIVE_ABORTABLE"));
    EXPECT_TRUE(Contains(block.Lines(), "notBlocked - state: 10001"));
}

TEST_F(OLStepperShellTest, TestRunsGoForwardForModeMinusOneAndReverseForModeOne)
{
    const uint32_t base = StepperCell::ENC_BASE;
    EXPECT_EQ(Call("OLStepperTest", "0, -1"), TraceFunction::SUCCESS);
    EXPECT_TRUE(WaitUntil([&] {
        return (cell.Reg(base, R::CONTROL) & (D::CTRL_RUN | D::CTRL_FORWARD)) == (D::CTRL_RUN | D::CTRL_FORWARD);
    }));
    EXPECT_EQ(Call("OLStepperTest", "0, 1, 4, 300"), TraceFunction::SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return (cell.Reg(base, R::CONTROL) & D::CTRL_FORWARD) == 0; }));
    EXPECT_EQ(cell.Reg(base, R::CURRENT), 4u);
    EXPECT_EQ(Call("OLStepperTest", "0, 0"), TraceFunction::SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return (cell.Reg(base, R::CONTROL) & D::CTRL_RUN) == 0; }));
    EXPECT_EQ(Call("OLStepperTest", "0, 2"), TraceFunction::PARAMETER_ERROR);
}

TEST_F(OLStepperShellTest, BadIdsAndArgumentsAnswerOneWithoutPanicAndChangeNothing)
{
    PanicRecorder panics;
    const std::pair<const char*, const char*> calls[] = {
        {"OLStepperDefaultChange", "7, 1, 5"},
        {"OLStepperDefaultChange", "0, 5, 5"},
        {"OLStepperDefaultChange", "0, 1"},
        {"OLStepperDefaultDump", "7"},
        {"OLStepperMove", "7, 1, 5, -1, -1, -1, -1, 0, -1"},
        {"OLStepperMove", "0, 1, 5"},
        {"OLStepperReadPos", "x"},
        {"OLStepperResetEnc", "0"},
        {"OLStepperResetEnc", "7, 3"},
        {"OLStepperTest", "7, 1"},
        {"OLStepperSettingsChange", "7, 1, 5"},
        {"OLStepperSettingsChange", "0, 4, 5"},
        {"OLStepperSettingsDump", "7"},
        {"OLStepperStop", "7"},
    };
    for (const auto& [name, parameters] : calls)
        EXPECT_EQ(Call(name, parameters), TraceFunction::PARAMETER_ERROR) << name << "(" << parameters << ")";
    EXPECT_TRUE(panics.Texts().empty());
    EXPECT_EQ(cell.encAxis->mDefSpeedCnts.load(), 200);
    EXPECT_EQ(cell.encAxis->getDrive().getMinSpeedCnts(), 10);
    EXPECT_EQ(cell.Reg(StepperCell::ENC_BASE, R::CONTROL) & D::CTRL_RUN, 0u);
    EXPECT_EQ(Call("OLStepperResetEnc", "0, 3"), TraceFunction::SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return cell.Reg(StepperCell::ENC_BASE, R::ENCODER) == 3u; }));
}
}  // namespace
