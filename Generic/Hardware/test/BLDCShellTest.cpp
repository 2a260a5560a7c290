/*
 * Drives two simulated motor axes through the debug shell and checks answer codes, printed lines,
 * registers, tag fields and events. A command goes in through Call for its answer code, through
 * the block's Command for its printed answer, or through Run when the output is looked for later.
 * Jobs that move an axis advance only as the cell is ticked, so the tests tick while they wait for
 * a line, with TickUntilLine. Drive state is mostly read inside the drive's host process through
 * InHost.
 */
#include "BLDCDeviceTestSupport.h"
#include "MotorShellTestSupport.h"
#include "PanicRecorder.h"
#include "TagAccess.h"
#include "TraceFunction.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using A = BLDCMotorAction;
using D = BLDCMotorDrive;
constexpr uint32_t BASE = BLDCCell::MOTOR_BASE_1;

// The text may itself hold a line break, because one entry can span several printed lines; the
// move's announcement is matched that way.
bool Contains(const Lines& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The two brushless-DC axes in a block of the trace server, driven through the debug shell's commands as
// a service engineer types them; the acquisition cycle is ticked by the test. A command whose job writes
// device traces is run without collecting its answer (the traces follow it later).
class BLDCShellTest : public ::testing::Test
{
protected:
    // Without collecting the answers: the devices' lines may follow them at once.
    void TraceDevices()
    {
        Run("set BLDCMotorDevice stream");
        Run("set BLDCMotorDeviceLogging stream");
    }
    // Gives the command's own answer code, or -1 if no command has that name, so a misspelt name
    // does not pass for PARAMETER_ERROR or SUCCESS.
    int Call(const std::string& name, const std::string& parameters) { return CallShell(block, name, parameters); }
    void Run(const std::string& command)
    {
        block.Run([&] { TraceServer::ExecuteCommand(command); });
    }
    // Ticks until the block's output has a line that contains text, the given cycles between looks
    // (bounded).
    bool TickUntilLine(const std::string& text, int cyclesPerLook = 1)
    {
        // The ticking is part of the polled condition: each look first advances the cell and then
        // searches all the lines so far, so a line that was already there also counts.
        return WaitUntil([&] {
            cell.Tick(cyclesPerLook);
            return Contains(block.Lines(), text);
        });
    }

    // The cell is built on the block's OS block, so it is declared after block and destroyed
    // before it.
    TraceServerFixture server;
    TraceTestBlock block{"BLDCShellTest"};
    BLDCCell cell{block.block};
};

TEST_F(BLDCShellTest, TheMotorListNamesEveryAxisWithItsTag)
{
    EXPECT_EQ(ShellAnswer(block.Command("call BLDCAllMotorsList()")),
              (Lines{"EXEC: BLDC Motor List", " id : 'name', 'tagname'", "   1: 'AxisOne', 'Motor01'",
                     "   2: 'AxisTwo', 'Motor02'"}));
}

TEST_F(BLDCShellTest, AMoveFromTheShellRunsToItsTargetAndIsLogged)
{
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCMotorInit", "1"));
    // The absolute move below needs the axis to know its index, so the test waits for the
    // initialisation to find it.
    EXPECT_TRUE(WaitUntil([&] {
        bool found = false;
        cell.InHost(*cell.one, [&] { found = cell.one->isIndexFound(); });
        return found;
    }));
    // Tracing starts after the initialisation here, so the lines searched below belong to the
    // move. The motor-off test turns it on earlier because it waits for the INIT reply.
    TraceDevices();
    // The second argument selects the kind of move: 0 gives MOVE_ABSOLUTE here, and 1 gives
    // MOVE_RELATIVE in the motor-off test. Position, speed and current follow.
    Run("call BLDCMove(1, 0, 5000, 100, 1250)");
    EXPECT_TRUE(TickUntilLine("EXEC: BLDCMotorAction: MotorId=1, Job=MOVE_ABSOLUTE, Pos_Cnts=5000cnts, "
                              "Speed_CntsPerMs=100cnts/ms, Current_mA=1250, Set3 =0\n"
                              "Trans. mon. conf.=ExpectBlocking=0"));
    EXPECT_TRUE(TickUntilLine("BLDCDev (AxisOne): move done: UMID="));
    EXPECT_TRUE(TickUntilLine(",TMF='"));
    EXPECT_TRUE(TickUntilLine("',CMF='"));
    EXPECT_TRUE(TickUntilLine(": MOVE_ABSOLUTE, Reply=0"));
    // No further ticks are given: the data log has to be out by the time the reply line is seen.
    EXPECT_TRUE(Contains(block.Lines(), "BLDCDev (AxisOne): DataMoveLog:"));
    EXPECT_TRUE(Contains(block.Lines(), ",J=MOVE_ABSOLUTE,RSJ=RA_DONE,RSD=RA_DONE"));
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCReadPos", "1"));
    EXPECT_TRUE(TickUntilLine("ActPos: 5000 cnt \nSetPos: 5000 cnt "));
}

TEST_F(BLDCShellTest, ParameterSetsAreDumpedAndChangedWithTheirTexts)
{
    // Parameter 11 is the current, whose range 500 to 3500 appears in the dump below, so 5000 is
    // refused and 3000 is taken later.
    EXPECT_EQ(TraceFunction::PARAMETER_ERROR, Call("BLDCDefaultConfigSet", "1, 11, 5000"));
    EXPECT_TRUE(Contains(block.Command("call BLDCDefaultConfigSet(1, 11, 5000)"), "ERROR: set val 5000 out of range! [ "));
    EXPECT_TRUE(Contains(block.Command("call BLDCTransMonDefConfigSet(1, 1009, 1500)"), "ERROR: set val 1500 out of range!"));
    EXPECT_TRUE(Contains(block.Command("call BLDCThermSimConfigSet(1, 2505, 1)"), "ERROR: read only!"));
    EXPECT_TRUE(Contains(block.Command("call BLDCTransMonDefConfigSet(1, 1500, 1)"),
                         "ERROR: param with ID 1500 not found, (Range 1000...1012)"));
    // The drop zone is a whole number of counts and 39.6 is rounded to 40; cutting the fraction
    // would give 39. The drive takes the value over some time after the call has answered, hence
    // the wait.
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCTransMonDefConfigSet", "1, 1000, 39.6"));
    EXPECT_TRUE(WaitUntil([&] {
        int32_t size = 0;
        cell.InHost(*cell.one, [&] { size = cell.one->getDrive().getDefaultTransientMonitorConfig().DropZoneSize_cnts; });
        return size == 40;
    }));
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCDefaultConfigSet", "1, 11, 3000"));
    EXPECT_EQ(3000, cell.one->getMotorDefaultParams().Current);
    const Lines dump = ShellAnswer(block.Command("call BLDCDefaultConfigDump(1)"));
    // The whole dump is one entry with line breaks inside, so its heading is expected at position
    // 0 of that entry.
    ASSERT_EQ(1u, dump.size());
    EXPECT_EQ(0u, dump[0].find("AxisOne: Motor default params:\n"));
    EXPECT_NE(std::string::npos, dump[0].find("Current_mA'=        3000 [          500...        3500 ]"));
    EXPECT_TRUE(Contains(ShellAnswer(block.Command("call BLDCTransMonDefConfigDump(2)")),
                         "AxisTwo: Default config: Transient monitor config:\n"));
}

TEST_F(BLDCShellTest, FindIndexTakesAGivenTimeOnlyInsideItsRange)
{
    // A time outside the range is reported but does not stop the job: 600 prints the error and the
    // search runs with the default of 100.
    const Lines outOfRange = ShellAnswer(block.Command("call BLDCFindIndex(1, 600)"));
    EXPECT_TRUE(Contains(outOfRange, "ERROR: set val 600 out of range!"));
    EXPECT_TRUE(Contains(outOfRange, "EXEC: BLDCMotorAction: MotorId=1, Job=FIND_INDEX, Pos_Cnts=100cnts"));
    EXPECT_TRUE(Contains(ShellAnswer(block.Command("call BLDCFindIndex(1, 200, 1)")),
                         "EXEC: BLDCMotorAction: MotorId=1, Job=FIND_INDEX_FORCED, Pos_Cnts=200cnts"));
    // The 200 given above applied to that one job and did not change the stored default.
    EXPECT_EQ(100, cell.one->getMotorDefaultParams().IndexSearchWiggleTime);
}

TEST_F(BLDCShellTest, SetTypeQueriesForANegativeTypeAndSetsOtherwise)
{
    Run("call BLDCSetType(2, -1)");
    EXPECT_TRUE(TickUntilLine("Job=READ_TYPE, Pos_Cnts=-1cnts"));
    EXPECT_TRUE(TickUntilLine("BLDCDev (AxisTwo): type '' with tag 'Motor02' EA:"));
    Run("call BLDCSetType(2, 7)");
    EXPECT_TRUE(TickUntilLine("Job=SET_TYPE, Pos_Cnts=7cnts"));
    EXPECT_TRUE(TickUntilLine("BLDCDev (AxisTwo): set motor type to '7'"));
}

TEST_F(BLDCShellTest, TheCalibrationMeasuresNineTimesWritesTheOffsetToTheTagAndFiresItsDoneEvent)
{
    // The success answer only says that the job was accepted; the result shows up in the trace
    // much later.
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCCalib", "1"));
    // nine coil measurements, some 50 s of the wait device's time
    EXPECT_TRUE(TickUntilLine("BLDCDev (AxisOne): Calib success >> 5181 <<--", BLDCCell::CYCLES_PER_WAIT_TICK));
    uint16_t alignment = 0;
    cell.Run([&] { EXPECT_EQ(0, TagAccess::GetFieldU16(cell.tags->Pid(), "Motor01", "EA", alignment)); });
    EXPECT_EQ(5181, alignment);
    EXPECT_EQ(5181u, cell.Reg(BASE, D::OFFSET_ENCODER_ALIGNMENT));
    // The done event is awaited before the V995 events are collected, so that the list is complete
    // when it is compared.
    ASSERT_TRUE(WaitUntil([&] { return Contains(cell.events.Entries(), "V66666,"); }));
    std::vector<std::string> angles;
    for (const std::string& event : cell.events.Entries())
    {
        if (event.starts_with("V995"))
            angles.push_back(event);
    }
    // The nine V99500 entries go from 4 x 7281 = 29124 down to 0 and back up in steps of 7281.
    // Each number is the value times 1000 plus 1, so 7281 appears as 7281001, and the closing
    // V99501 entry carries the offset 5181 as 5181001.
    EXPECT_EQ((Lines{"V99500,29124001", "V99500,21843001", "V99500,14562001", "V99500,7281001", "V99500,1",
                     "V99500,7281001", "V99500,14562001", "V99500,21843001", "V99500,29124001", "V99501,5181001"}),
              angles);
}

TEST_F(BLDCShellTest, MissingArgumentsAndMotorsWithoutDeviceAnswerOneAndPrintNothing)
{
    PanicRecorder panics;
    const std::pair<const char*, const char*> calls[] = {
        {"BLDCCalib", "9"},
        {"BLDCMove", "9, 0, 5000, 100, 1250"},
        {"BLDCMove", "1, 0, 5000"},
        {"BLDCDefaultConfigSet", "1, 11"},
        {"BLDCReadPos", ""},
        {"BLDCSetActPosToRef", "1"},
        {"BLDCMotorAbort", "3"},
        {"BLDCDriveObjectName", "4"},
        {"BLDCSetMode", "1, 13, 5"},
    };
    for (const auto& [name, parameters] : calls)
    {
        // Each row is run twice, once for its answer code and once for its output, since the code
        // must be the error while nothing is printed and no panic is raised.
        EXPECT_EQ(TraceFunction::PARAMETER_ERROR, Call(name, parameters)) << name << "(" << parameters << ")";
        EXPECT_TRUE(ShellAnswer(block.Command(std::string("call ") + name + "(" + parameters + ")")).empty()) << name;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(BLDCShellTest, MotorOffSwitchesABusyDriveOffAtOnceAndAnswersOne)
{
    TraceDevices();
    Run("call BLDCMotorInit(1)");
    ASSERT_TRUE(TickUntilLine(": INIT, Reply=0"));
    // A held axis stays where it is, so the move cannot finish and the drive is still busy when it
    // is switched off.
    cell.responderOne.hold(true);
    Run("call BLDCMove(1, 1, 100000, 100, 1250)");
    // The low 15 bits hold the commanded mode, the same mask that BLDCRegisterResponder::mode
    // uses; bit 15 is left out of the comparison.
    ASSERT_TRUE(WaitUntil([&] { return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) == D::POSITION; }));
    // the supervision has seen the move start
    ASSERT_TRUE(WaitUntil([&] {
        cell.Tick();
        uint32_t monitor = 0;
        cell.InHost(*cell.one, [&] { monitor = cell.one->getDrive().getTransientMonitorState(); });
        return (monitor & D::TransientMonitorState::MOVE) != 0;
    }));
    // Stopping a busy drive answers PARAMETER_ERROR although the mode is cleared at once. The
    // interrupted move then gets Reply=2, and a second call on the now idle drive runs as an
    // ordinary SHUTDOWN job.
    EXPECT_EQ(TraceFunction::PARAMETER_ERROR, Call("BLDCMotorOff", "1"));
    EXPECT_EQ(0u, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
    EXPECT_TRUE(TickUntilLine(": MOVE_RELATIVE, Reply=2"));
    EXPECT_EQ(TraceFunction::SUCCESS, Call("BLDCMotorOff", "1"));
    EXPECT_TRUE(TickUntilLine(": SHUTDOWN, Reply=0"));
}
}  // namespace
