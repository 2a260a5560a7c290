#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The transport and the Z axis of the robot in the running program, seen from outside: their commands
// through a controller on port 9100, their traces on the console, their job and move logs in the kept
// copies of the FLASH buffers and the transport's shell functions.
namespace
{
constexpr int JOB_WAIT_MS = 60000;
// Theta is driven in counts, 9102.2 a degree. Its conversion to counts truncates toward zero, which is a
// count short for the negative counts of these positions, and a path move ends within a count of its
// ramp's end: a move reaches its target within two counts, and a move that keeps theta where it is may
// move it by one more.
constexpr double THETA_TOLERANCE_DEG = 3 / 9102.2;

// The traces of the fraction-collector core (block 4), where the robot's devices run, on the console.
void TraceTheRobot(ChildProcess& program, std::initializer_list<const char*> settings)
{
    program.Type("bshell 4");
    program.Type("ton");
    std::string last;
    for (const char* setting : settings)
    {
        last = std::string("set ") + setting;
        program.Type(last);
    }
    ASSERT_TRUE(program.WaitForErrorText("COMMAND TraceServer: " + last)) << program.ErrorOutput();
}

// The first of fragments that text does not hold after the ones before it; empty when it holds them all
// in their order.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& fragments)
{
    size_t at = 0;
    for (const std::string& fragment : fragments)
    {
        at = text.find(fragment, at);
        if (at == std::string::npos)
            return fragment;
        at += fragment.size();
    }
    return "";
}

size_t Count(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size()))
        ++count;
    return count;
}

// Waits until the program has written fragment count times after from.
bool WaitForCount(ChildProcess& program, const std::string& fragment, size_t count, size_t from)
{
    size_t at = from;
    for (size_t found = 0; found < count; ++found)
    {
        if (!program.WaitForErrorTextAfter(fragment, at, JOB_WAIT_MS))
            return false;
        at = program.ErrorOutput().find(fragment, at) + fragment.size();
    }
    return true;
}

// The numbers of an answer such as "RA 00000 ~HW:TRANS:PPOS 100.0,20.0".
std::vector<double> Numbers(const std::string& answer)
{
    std::vector<double> numbers;
    const size_t space = answer.rfind(' ');
    std::istringstream fields(space == std::string::npos ? "" : answer.substr(space + 1));
    std::string field;
    while (std::getline(fields, field, ','))
        numbers.push_back(std::strtod(field.c_str(), nullptr));
    return numbers;
}

// The kept copy of a FLASH buffer of the first module core, its lines without their time stamps.
std::string KeptBuffer(const TestFolder& root, const std::string& name)
{
    const std::string text = TestFolder::Read(root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE +
                                              "_Local/Diag/Buf/F" + name);
    return std::regex_replace(text, std::regex("(^|\n)[0-9]+, "), "$1");
}

// Waits until the kept copy of the buffer holds a match of pattern (the flash writer stores lines a
// little after the job has ended); the last text read.
std::string WaitForKeptLines(const TestFolder& root, const std::string& name, const std::string& pattern)
{
    std::string text;
    (void)WaitUntil([&] { return std::regex_search(text = KeptBuffer(root, name), std::regex(pattern)); });
    return text;
}

TEST(PelkoHostTransportTest, TheInitCommandReferencesTheAxesWhileMotionCommandsAreRefused)
{
    TestFolder root("PelkoHostTransportInit");
    RunningHost host(root, 78);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ASSERT_TRUE(MakeTheRobotReady(controller, unit));
    TraceTheRobot(program, {"DeviceTransport stream", "DeviceTransport level 1", "DeviceTransportLog stream",
                            "EventControllerSigTrigger stream", "EventControllerSigTrigger level 2"});

    const size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~HW:TRANS:INIT", controller.Ask(unit, "~HW:TRANS:INIT"));
    // The referencing has cleared the init-state flags and takes seconds of travel from here on.
    ASSERT_TRUE(program.WaitForErrorTextAfter("Oo. 1: find rear-block y preliminary...", from, JOB_WAIT_MS))
        << program.ErrorOutput().substr(from);
    controller.ExpectAnswers(unit, {
        {"~HW:TRANS:Y 10", "RE 29514 ~HW:TRANS:Y 10.0"},
        {"~HW:TRANS:T 5", "RE 29514 ~HW:TRANS:T 5.0"},
        {"~HW:TRANS:PPOS 100,20", "RE 29514 ~HW:TRANS:PPOS 100.0,20.0"},
        {"~HW:TRANS:CPOS 10,20", "RE 29514 ~HW:TRANS:CPOS 10.0,20.0"},
    });
    ASSERT_TRUE(program.WaitForErrorTextAfter("trigger ID 548", from, JOB_WAIT_MS)) << program.ErrorOutput().substr(from);
    // The reference block of theta is its lower one here (its block values are -14.8 and 371.2 deg): the
    // block moves go 1.05 times the distance between the blocks down, the test move 2 % of it up. The
    // encoder reference makes the rear Y block -2000 um; the move tests leave Y at 5000 um.
    const std::string trace = program.ErrorOutput().substr(from);
    EXPECT_EQ("", MissingInOrder(trace, {"Init transport",
                                         "trigger ID 547",
                                         "Oo. 0: BLDC-Init y, theta...",
                                         "trigger ID 547",
                                         "Oo. 1: find rear-block y preliminary...",
                                         "DeviceTransport::createYAxisMove: y-pos=-342510um =",
                                         "Oo. 2: make space for theta-move...",
                                         "DeviceTransport::createYAxisMove: y-pos=",
                                         "Oo. 3: find lower block of theta-axis preliminary...",
                                         "DeviceTransport::createThetaAxisMove: theta=-405.3deg =",
                                         "Oo. 4: find rear-block y again...",
                                         "DeviceTransport::createYAxisMove: y-pos=-342510um =",
                                         "Oo. 5: find lower block of theta-axis finally...",
                                         "DeviceTransport::createThetaAxisMove: theta=-405.3deg =",
                                         "Oo. 6: set encoder reference for theta-axis at lower block...",
                                         " theta=-14.8deg =",
                                         "Oo. 7: set encoder reference for y-axis at rear block...",
                                         " y-pos=-2000um =",
                                         "Oo. 8: move test for y-axis...",
                                         "DeviceTransport::createYAxisMove: y-pos=5000um =",
                                         "Oo. 9: move test for theta-axis...",
                                         "DeviceTransport::createThetaAxisMove: theta=-7.08deg =",
                                         "DeviceTransport: Finished JOB_INIT_REFERENCE, Reply=0",
                                         "DeviceTransport::logJobsGeneric: JOB_INIT_REFERENCE",
                                         " End:   PhysPosYTZ(5000um, -7.08003deg, 0um",
                                         "DeviceTransport: Finished JOB_CHECK_RANGE_AXIS, Reply=0",
                                         "DeviceTransport: Finished JOB_CHECK_RANGE_BED, Reply=0",
                                         "DeviceTransport: Finished JOB_BASICHOME, Reply=0",
                                         "DeviceTransport: Finished JOB_INITIALIZE_FULL, Reply=0",
                                         "trigger ID 548"}))
        << trace;

    const size_t state = program.ErrorOutput().size();
    program.Type("call DeviceTransport_State()");
    ASSERT_TRUE(program.WaitForErrorTextAfter("Successfully executed 'DeviceTransport_State()'", state))
        << program.ErrorOutput().substr(state);
    EXPECT_NE(std::string::npos, program.ErrorOutput().find(" InitStateFlags: full,\n OperatingState: operating\n", state))
        << program.ErrorOutput().substr(state);

    // The init job is two top-level jobs, the virtual Z initialisation and the transport's; their
    // sub-jobs are in the fine log, with the correction column in their destination groups.
    const std::string jobs = WaitForKeptLines(root, "TRANSPJOBS", "\nJOB_INITIALIZE_FULL,UM='Init',");
    EXPECT_TRUE(std::regex_search(jobs, std::regex("\nJOB_ZAXIS_INIT_VIRTUAL,UM='',UP1=0,UJTID=[0-9]+,\\[,,,,\\],"
                                                   "YRA:[-0-9.]+,TA:[-0-9.]+,RA 0\n"
                                                   "JOB_INITIALIZE_FULL,UM='Init',UP1=0,UJTID=[0-9]+,\\[,,,,\\],"
                                                   "YRA:91,TA:270,RA 0\n")))
        << jobs;
    const std::string fine = WaitForKeptLines(root, "TRANSPJOBSFINE", "\nJOB_INITIALIZE_FULL,UM='Init',");
    EXPECT_TRUE(std::regex_search(fine, std::regex("\nJOB_INIT_REFERENCE,UM='',UP1=0,UJTID=[0-9]+,\\[,,,,,\\],"
                                                   "YRA:5,TA:-7.08003,RA 0\n")))
        << fine;
    EXPECT_TRUE(std::regex_search(fine, std::regex("\nJOB_MOVE_YT_WITH_PATH,UM='',UP1=0,UJTID=[0-9]+,"
                                                   "\\[D:Needle-T,X:0,Y:0,YR:0,T:0,CT:0\\],YRA:91,TA:270,RA 0\n")))
        << fine;
    host.Stop();
}

// The joint position "~HW:TRANS:PPOS?" answers: y in mm (exact, Y is driven in whole micrometres) and
// theta in degrees.
void ExpectJointPosition(HostController& controller, uint16_t unit, const std::string& y, double theta)
{
    const std::string answer = controller.Ask(unit, "~HW:TRANS:PPOS?");
    EXPECT_EQ(0u, answer.rfind("RA 00000 ~HW:TRANS:PPOS " + y + ",", 0)) << answer;
    const std::vector<double> numbers = Numbers(answer);
    ASSERT_EQ(2u, numbers.size()) << answer;
    EXPECT_NEAR(theta, numbers[1], THETA_TOLERANCE_DEG) << answer;
}

TEST(PelkoHostTransportTest, MovesFollowAComputedPathToTheirTargetAndEachJobLogsTwoLines)
{
    TestFolder root("PelkoHostTransportMoves");
    RunningHost host(root, 79);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The robot's own initialisation after the start references the axes and sends the arm home.
    ASSERT_TRUE(MakeTheRobotReady(controller, unit));
    TraceTheRobot(program, {"DeviceTransport stream", "DeviceTransport level 1", "DeviceTransportPosition stream"});

    // Each move goes from where the arm stands when the command comes: each waits for the one before.
    const struct
    {
        const char* line;
        const char* answer;
        const char* traced;
        const char* y;
        double theta;
    } moves[] = {
        {"~HW:TRANS:PPOS 100,20", "RA 00000 ~HW:TRANS:PPOS 100.0,20.0",
         "Move robot polar to PhysPosYTZ(100000um, 20deg, 0um", "100.0", 20.0},
        {"~HW:TRANS:Y 150", "RA 00000 ~HW:TRANS:Y 150.0", "Move robot y to 150000", "150.0", 20.0},
        {"~HW:TRANS:T 30", "RA 00000 ~HW:TRANS:T 30.0", "Move robot theta to 30", "150.0", 30.0},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.line);
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ(move.answer, controller.Ask(unit, move.line));
        ASSERT_TRUE(program.WaitForErrorTextAfter("DeviceTransport: Finished JOB_MOVE_YTVIRTUALTOOL, Reply=", from,
                                                  JOB_WAIT_MS))
            << program.ErrorOutput().substr(from);
        const std::string trace = program.ErrorOutput().substr(from);
        EXPECT_EQ("", MissingInOrder(trace, {move.traced, "DeviceTransport::doAction: JOB_ZAXIS_HOME_VIRTUAL",
                                             "DeviceTransport::doAction: JOB_MOVE_YTVIRTUALTOOL",
                                             "DeviceTransport::doAction: JOB_MOVE_YT_WITH_PATH",
                                             " Using Housing 'PathCalculator_HousingClosed_FCOnly'",
                                             "  ==> Position achieved EXACTLY.",
                                             "DeviceTransport: Finished JOB_MOVE_YT_WITH_PATH, Reply=0",
                                             "DeviceTransport: Finished JOB_MOVE_YTVIRTUALTOOL, Reply=0"}))
            << trace;
        ExpectJointPosition(controller, unit, move.y, move.theta);
    }

    // A Cartesian move of the fraction valve and, sent while it runs, one of the needle: the second job
    // waits for the robot's lock and runs after the first.
    size_t from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
        {"~HW:TRANS:CPOS 50,100,2", "RA 00000 ~HW:TRANS:CPOS 50.0,100.0,2"},
        {"~HW:TRANS:CPOS 60,110", "RA 00000 ~HW:TRANS:CPOS 60.0,110.0"},
    });
    ASSERT_TRUE(program.WaitForErrorTextAfter("DeviceTransport: Finished JOB_MOVE_SAMPLE_XY, Reply=", from, JOB_WAIT_MS))
        << program.ErrorOutput().substr(from);
    std::string trace = program.ErrorOutput().substr(from);
    EXPECT_EQ("", MissingInOrder(trace, {"Move robot cartesian to PhysPosXYZ(50000um, 100000um, 0um", " with FCValve-T",
                                         "Move robot cartesian to PhysPosXYZ(60000um, 110000um, 0um", " with Needle-T",
                                         "DeviceTransport: Finished JOB_MOVE_FCVALVE_XY, Reply=0",
                                         "DeviceTransport: Finished JOB_MOVE_SAMPLE_XY, Reply=0"}))
        << trace;
    // Where the last job's tool, the needle, stands.
    const std::string cartesian = controller.Ask(unit, "~HW:TRANS:CPOS?");
    const std::vector<double> numbers = Numbers(cartesian);
    ASSERT_EQ(3u, numbers.size()) << cartesian;
    EXPECT_NEAR(60.0, numbers[0], 0.001) << cartesian;
    EXPECT_NEAR(110.0, numbers[1], 0.001) << cartesian;
    EXPECT_EQ(1.0, numbers[2]) << cartesian;

    // A tool the transport does not have: refused, and no job starts.
    from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
        {"~HW:TRANS:CPOS 10,20,5", "RE 00502 ~HW:TRANS:CPOS 10.0,20.0,5"},
        {"~HW:TRANS:CPOS 10,20,0", "RE 00502 ~HW:TRANS:CPOS 10.0,20.0,0"},
    });
    // The transport's answers come in order: once the state is printed the refused commands are done.
    program.Type("call DeviceTransport_State()");
    ASSERT_TRUE(program.WaitForErrorTextAfter("Successfully executed 'DeviceTransport_State()'", from));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("doAction", from)) << program.ErrorOutput().substr(from);

    // Switched off, the transport still takes a move command, and its job fails.
    from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
        {"~HW:TRANS:OFF", "RA 00000 ~HW:TRANS:OFF"},
        {"~HW:TRANS:CPOS 50,100", "RA 00000 ~HW:TRANS:CPOS 50.0,100.0"},
    });
    ASSERT_TRUE(program.WaitForErrorTextAfter("DeviceTransport: Finished JOB_MOVE_SAMPLE_XY, Reply=29514", from,
                                              JOB_WAIT_MS))
        << program.ErrorOutput().substr(from);

    // Each command's job is two top-level jobs, the virtual Z job and the transport's own, each a line.
    const std::string number = "[-0-9.]+";
    const std::string zJob = "JOB_ZAXIS_HOME_VIRTUAL,UM='',UP1=0,UJTID=[0-9]+,\\[,,,,\\],YRA:" + number + ",TA:" +
                             number + ",RA 0\n";
    const std::string polar = "JOB_MOVE_YTVIRTUALTOOL,UM='~HW:TRANS:PPOS 100,20',UP1=0,UJTID=[0-9]+,"
                              "\\[D:YTVirtual-T,X:146.592,Y:218.355,YR:100,T:20\\],YRA:100,TA:" + number + ",RA 0\n";
    const std::string valve = "JOB_MOVE_FCVALVE_XY,UM='~HW:TRANS:CPOS 50,100,2',UP1=0,UJTID=[0-9]+,"
                              "\\[D:FCValve-T,X:50,Y:100,YR:" + number + ",T:" + number + "\\],YRA:" + number +
                              ",TA:" + number + ",RA 0\n";
    const std::string refused = "JOB_MOVE_SAMPLE_XY,UM='~HW:TRANS:CPOS 50,100',UP1=0,UJTID=[0-9]+,"
                                "\\[D:Needle-T,X:50,Y:100,YR:" + number + ",T:" + number + "\\],YRA:" + number +
                                ",TA:" + number + ",RE 29514\n";
    const std::string jobs = WaitForKeptLines(root, "TRANSPJOBS", refused);
    for (const std::string& job : {polar, valve, refused})
        EXPECT_TRUE(std::regex_search(jobs, std::regex("\n" + zJob + job))) << job << "\n" << jobs;
    host.Stop();
}
}  // namespace
