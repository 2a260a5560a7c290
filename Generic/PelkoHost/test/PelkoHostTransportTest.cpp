#include "ResidentMemory.h"
#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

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
bool TraceTheRobot(ChildProcess& program, std::initializer_list<const char*> settings)
{
    program.Type("bshell 4");
    program.Type("ton");
    std::string last;
    for (const char* setting : settings)
    {
        last = setting;
        program.Type("set " + last);
    }
    return TraceSettingsInForce(program, last.substr(0, last.find(' ')));
}

// Whether the transport's state dump shows it initialised and operating within the wait: the robot's own
// initialisation after the start has ended (the core's readiness does not tell, as it may answer
// "ready" before that initialisation has begun). Asks the shell again every tenth of a second.
bool WaitForTheTransportOperating(ChildProcess& program)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(JOB_WAIT_MS);
    for (;;)
    {
        const size_t from = program.ErrorOutput().size();
        program.Type("call DeviceTransport_State()");
        if (!program.WaitForErrorTextAfter("Successfully executed 'DeviceTransport_State()'", from))
            return false;
        if (program.ErrorOutput().find(" InitStateFlags: full,\n OperatingState: operating\n", from) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        (void)program.WaitForErrorTextAfter("\x01", program.ErrorOutput().size(), 100);
    }
}

// The program started on root with a controller on the input unit of its first module core, the robot's
// traces on the console, once the robot's own initialisation after the start has ended.
struct ReadyRobot
{
    ReadyRobot(const TestFolder& root, unsigned last, std::initializer_list<const char*> traces)
        : host(root, last), controller(host), unit(controller.Open(RunningHost::FIRST_CORE_TYPE, "IN"))
    {
        ready = host.Ready() && unit != HostController::REFUSED && TraceTheRobot(host.Program(), traces) &&
                WaitForTheTransportOperating(host.Program());
    }

    RunningHost host;
    HostController controller;
    const uint16_t unit;
    bool ready = false;
};

// The triggers the event controller took in text, one "trigger ID n" line each, in their order. Its trace
// lines and the robot's come from two processes: only each one's own lines keep their order.
std::string Triggers(const std::string& text)
{
    std::string triggers;
    const std::regex trigger("trigger ID [0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), trigger); it != std::sregex_iterator(); ++it)
        triggers += it->str() + "\n";
    return triggers;
}

size_t Count(const std::string& text, const std::regex& pattern)
{
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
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
    ReadyRobot robot(root, 78, {"DeviceTransport stream", "DeviceTransport level 1", "DeviceTransportLog stream",
                            "EventControllerSigTrigger stream", "EventControllerSigTrigger level 2"});
    ASSERT_TRUE(robot.ready) << robot.host.Program().ErrorOutput();
    RunningHost& host = robot.host;
    ChildProcess& program = host.Program();
    HostController& controller = robot.controller;
    const uint16_t unit = robot.unit;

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
                                         "Oo. 0: BLDC-Init y, theta...",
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
                                         "DeviceTransport: Finished JOB_INITIALIZE_FULL, Reply=0"}))
        << trace;
    // The start of the initialisation and that of the referencing each send 547; the end sends 548.
    EXPECT_EQ("", MissingInOrder(Triggers(trace), {"trigger ID 547\n", "trigger ID 547\n", "trigger ID 548\n"}))
        << Triggers(trace);

    const size_t state = program.ErrorOutput().size();
    program.Type("call DeviceTransport_State()");
    ASSERT_TRUE(program.WaitForErrorTextAfter("Successfully executed 'DeviceTransport_State()'", state))
        << program.ErrorOutput().substr(state);
    EXPECT_NE(std::string::npos, program.ErrorOutput().find(" InitStateFlags: full,\n OperatingState: operating\n", state))
        << program.ErrorOutput().substr(state);

    // The init job is two top-level jobs, the virtual Z initialisation and the transport's; their
    // sub-jobs are in the fine log, with the correction column in their destination groups. The basic
    // home takes the needle to the bed's home vessel, the virtual positions' location 1 at (140, 15) mm,
    // under the bed's home cookie.
    const std::string jobs = WaitForKeptLines(root, "TRANSPJOBS", "\nJOB_INITIALIZE_FULL,UM='Init',");
    EXPECT_TRUE(std::regex_search(jobs, std::regex("\nJOB_ZAXIS_INIT_VIRTUAL,UM='',UP1=0,UJTID=[0-9]+,\\[,,,,\\],"
                                                   "YRA:[-0-9.]+,TA:[-0-9.]+,RA 0\n"
                                                   "JOB_INITIALIZE_FULL,UM='Init',UP1=0,UJTID=[0-9]+,\\[,,,,\\],"
                                                   "YRA:18.818,TA:333.823,RA 0\n")))
        << jobs;
    const std::string fine = WaitForKeptLines(root, "TRANSPJOBSFINE", "\nJOB_INITIALIZE_FULL,UM='Init',");
    EXPECT_TRUE(std::regex_search(fine, std::regex("\nJOB_INIT_REFERENCE,UM='',UP1=0,UJTID=[0-9]+,\\[,,,,,\\],"
                                                   "YRA:5,TA:-7.08003,RA 0\n")))
        << fine;
    EXPECT_TRUE(std::regex_search(fine, std::regex("\nJOB_MOVE_YT_WITH_PATH,TRURC=\\(T=-1,R=1,U=1,R=1,C=1\\),"
                                                   "UM='Home Pos Default',UP1=0,UJTID=[0-9]+,"
                                                   "\\[D:Needle-T,X:140,Y:15,YR:18.8186,T:333.823,CT:0\\],"
                                                   "YRA:18.818,TA:333.823,RA 0\n")))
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
    // The robot's own initialisation after the start references the axes and sends the arm home.
    ReadyRobot robot(root, 79,
                     {"DeviceTransport stream", "DeviceTransport level 1", "DeviceTransportPosition stream",
                      "DeviceTransportPath stream", "BLDCCombinedRampMoveDevice stream"});
    ASSERT_TRUE(robot.ready) << robot.host.Program().ErrorOutput();
    RunningHost& host = robot.host;
    ChildProcess& program = host.Program();
    HostController& controller = robot.controller;
    const uint16_t unit = robot.unit;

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
                                             // The default model carries the sampler core, which tells the robot.
                                             " Using Housing 'PathCalculator_HousingClosed_SamplerAndFC'",
                                             "  ==> Position achieved EXACTLY.",
                                             "DeviceTransport: Finished JOB_MOVE_YT_WITH_PATH, Reply=0",
                                             "DeviceTransport: Finished JOB_MOVE_YTVIRTUALTOOL, Reply=0"}))
            << trace;
        // One combined ramp move for each point of the computed path, the first from the start to where
        // the path leaves it.
        const size_t points = Count(trace, std::regex("\n  [0-9]+: \\(Theta="));
        EXPECT_LE(1u, points) << trace;
        const std::regex rampMoveEnd("BLDCCRMDev: Finished: UMID=[0-9]+: CRM_MOVE_ABSOLUTE, Reply=0");
        EXPECT_TRUE(WaitUntil([&] { return Count(program.ErrorOutput().substr(from), rampMoveEnd) >= points; }));
        EXPECT_EQ(points, Count(program.ErrorOutput().substr(from), rampMoveEnd)) << program.ErrorOutput().substr(from);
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

    // A tool the transport does not have, and a mark the detector cannot reach inside the housing: refused,
    // and no job starts.
    from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
        {"~HW:TRANS:CPOS 10,20,5", "RE 00502 ~HW:TRANS:CPOS 10.0,20.0,5"},
        {"~HW:TRANS:CPOS 10,20,0", "RE 00502 ~HW:TRANS:CPOS 10.0,20.0,0"},
        {"~HW:SPOT:POS 1000,1000", "RE 00502 ~HW:SPOT:POS 1000.000,1000.000"},
        {"~HW:SCAN:SPOT 1000,1000", "RE 00502 ~HW:SCAN:SPOT 1000.000,1000.000"},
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

std::string RegistryOfTheRobot(const TestFolder& root)
{
    return TestFolder::Read(root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Registry/Reg_Robot.REG");
}

TEST(PelkoHostTransportTest, TheEnclosureSettingLastsAcrossARestartAndTheParameterSetReachesTheMotors)
{
    TestFolder root("PelkoHostTransportEnclosure");
    // The registry keeps only what differs from an entry's default (1 for the enclosure, 0 for the mark).
    const std::string stored = "<EnclosureStateStored p=\"{i|1}\"/>";
    const std::string changed = "<EnclosureInstalled p=\"{i|0}\"/>\n<EnclosureStateStored p=\"{i|1}\"/>";
    {
        ReadyRobot robot(root, 80, {"DeviceTransport stream", "DeviceTransport level 1", "DeviceTransportPosition stream"});
        ASSERT_TRUE(robot.ready) << robot.host.Program().ErrorOutput();
        RunningHost& host = robot.host;
        ChildProcess& program = host.Program();
        HostController& controller = robot.controller;
        const uint16_t unit = robot.unit;
        // On an empty registry the enclosure counts as installed, and the start stores that.
        EXPECT_EQ("RA 00000 ROBOT:SERVICE:ENCLOSURE 1", controller.Ask(unit, "ROBOT:SERVICE:ENCLOSURE?"));
        EXPECT_TRUE(WaitUntil([&] { return RegistryOfTheRobot(root).find(stored) != std::string::npos; }))
            << RegistryOfTheRobot(root);

        // The parameter set takes its bounds inclusively, refuses what lies beyond them and gives the
        // Y zones to the Y motor (motor 1).
        const struct
        {
            std::string line;
            std::vector<std::string> texts;
        } commands[] = {
            {"call DeviceTransportDefaultConfigSet(2, 5000)",
             {"YDropZoneSize'=        5000 [", "Successfully executed 'DeviceTransportDefaultConfigSet(int id, Float val)'"}},
            {"call DeviceTransportDefaultConfigSet(2, 5000.5)",
             {"ERROR: set val 5000.5 out of range!", "Parameter error when executing"}},
            {"call DeviceTransportDefaultConfigSet(4, 50)", {"YSettlZoneSize'=          50 [", "Successfully executed"}},
            {"call DeviceTransportDefaultConfigSet(4, 49.99)",
             {"ERROR: set val 49.99 out of range!", "Parameter error when executing"}},
            {"call DeviceTransportDefaultConfigDump()",
             {"DeviceTransport: Transport default params:\n", "YDropZoneSize'=        5000 [",
              "YDropZoneSpeed'=        5000 [", "YSettlZoneSize'=          50 ["}},
            {"call BLDCDefaultConfigDump(1)",
             {"YAXIS: Motor default params:\n", "DropZoneSize_um'=        5000 [", "DropZoneSize_Cnts'=        8192 [",
              "SettlZoneSize_um'=          50 ["}},
        };
        std::vector<std::string> lines;
        for (const auto& each : commands)
            lines.push_back(each.line);
        const std::string output = RunningHost::ShellCallsOutput(program, lines);
        for (const auto& each : commands)
        {
            SCOPED_TRACE(each.line);
            const std::string answer = ShellAnswer(output, each.line);
            EXPECT_EQ("", MissingInOrder(answer, each.texts)) << answer;
        }

        // Without the enclosure the moves take the open housing's contour.
        EXPECT_EQ("RA 00000 ROBOT:SERVICE:ENCLOSURE 0", controller.Ask(unit, "ROBOT:SERVICE:ENCLOSURE 0"));
        EXPECT_EQ("RA 00000 ROBOT:SERVICE:ENCLOSURE 0", controller.Ask(unit, "ROBOT:SERVICE:ENCLOSURE?"));
        const size_t move = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 ~HW:TRANS:PPOS 100.0,20.0", controller.Ask(unit, "~HW:TRANS:PPOS 100,20"));
        ASSERT_TRUE(program.WaitForErrorTextAfter("DeviceTransport: Finished JOB_MOVE_YTVIRTUALTOOL, Reply=0", move,
                                                  JOB_WAIT_MS))
            << program.ErrorOutput().substr(move);
        EXPECT_NE(std::string::npos, program.ErrorOutput().find(" Using Housing 'PathCalculator_HousingOpen'", move))
            << program.ErrorOutput().substr(move);
        EXPECT_TRUE(WaitUntil([&] { return RegistryOfTheRobot(root).find(changed) != std::string::npos; }))
            << RegistryOfTheRobot(root);
        host.Stop();
    }
    RunningHost host(root, 80);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_EQ("RA 00000 ROBOT:SERVICE:ENCLOSURE 0", controller.Ask(unit, "ROBOT:SERVICE:ENCLOSURE?"));
    EXPECT_NE(std::string::npos, RegistryOfTheRobot(root).find(changed)) << RegistryOfTheRobot(root);
    host.Stop();
}

TEST(PelkoHostTransportTest, TheZAxisInitialisesMovesAndLogsItsMovesAndItsTriggersFollowItsState)
{
    TestFolder root("PelkoHostTransportZAxis");
    ReadyRobot robot(root, 81, {"DeviceZAxis stream", "DistanceDiagCounter stream", "EventControllerSigTrigger stream",
                            "EventControllerSigTrigger level 2"});
    ASSERT_TRUE(robot.ready) << robot.host.Program().ErrorOutput();
    RunningHost& host = robot.host;
    ChildProcess& program = host.Program();
    HostController& controller = robot.controller;
    const uint16_t unit = robot.unit;

    // The block time-out is clamped to 0 to 10000 ms, and one below a second is none.
    controller.ExpectAnswers(unit, {
        {"~HW:ZAXIS:BLCKTMO 999,1", "RA 00000 ~HW:ZAXIS:BLCKTMO 999,1"},
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 0,1"},
        {"~HW:ZAXIS:BLCKTMO 20000,0", "RA 00000 ~HW:ZAXIS:BLCKTMO 20000,0"},
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 10000,0"},
        {"~HW:ZAXIS:BLCKTMO -5,1", "RA 00000 ~HW:ZAXIS:BLCKTMO -5,1"},
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 0,1"},
        {"~HW:ZAXIS:BLCKTMO 1000,0", "RA 00000 ~HW:ZAXIS:BLCKTMO 1000,0"},
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 1000,0"},
    });

    // Switched off, the axis refuses to move; its initialisation runs whatever the state and homes it.
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~HW:ZAXIS:OFF", controller.Ask(unit, "~HW:ZAXIS:OFF"));
    ASSERT_TRUE(program.WaitForErrorTextAfter("trigger ID 554", from, JOB_WAIT_MS)) << program.ErrorOutput().substr(from);
    EXPECT_EQ("RE 29514 ~HW:ZAXIS:POS -1.000", controller.Ask(unit, "~HW:ZAXIS:POS -1"));
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~HW:ZAXIS:INIT", controller.Ask(unit, "~HW:ZAXIS:INIT"));
    ASSERT_TRUE(program.WaitForErrorTextAfter("trigger ID 553", from, JOB_WAIT_MS)) << program.ErrorOutput().substr(from);
    std::string trace = program.ErrorOutput().substr(from);
    EXPECT_EQ("", MissingInOrder(trace, {"DeviceZAxis::doAction(DeviceZAxis): JOB_Z_INIT", "prepare init...",
                                         "DeviceZAxis::logMove: init home,",
                                         "DeviceZAxis::doAction(DeviceZAxis): JOB_HOME",
                                         "DeviceZAxis::logMove: home ready,", "Finished JOB_HOME, Reply=0, RA_DONE",
                                         "Finished JOB_Z_INIT, Reply=0, RA_DONE"}))
        << trace;
    // Initialising, then initialised and operating, then the command's own end.
    EXPECT_EQ("", MissingInOrder(Triggers(trace), {"trigger ID 552\n", "trigger ID 555\n", "trigger ID 553\n"}))
        << Triggers(trace);

    // A move down leaves the home first; the position is answered in whole millimetres. A target above
    // the working range is refused.
    EXPECT_EQ("RE 00502 ~HW:ZAXIS:POS 6.000", controller.Ask(unit, "~HW:ZAXIS:POS 6"));
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~HW:ZAXIS:POS -10.000", controller.Ask(unit, "~HW:ZAXIS:POS -10"));
    ASSERT_TRUE(program.WaitForErrorTextAfter("Finished JOB_MOVE_TO_POS, Reply=0", from, JOB_WAIT_MS))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("RA 00000 ~HW:ZAXIS:POS -9.000", controller.Ask(unit, "~HW:ZAXIS:POS? "));
    // The distance counter takes each logged move's travel and counts whole centimetres.
    trace = program.ErrorOutput().substr(from);
    EXPECT_EQ("", MissingInOrder(trace, {"DeviceZAxis::logMove: leave home,",
                                         "Update 'ZMOVELOG_DeviceZAxis' distance counter by 2.8 mm",
                                         "DeviceZAxis::logMove: to pos,",
                                         "Update 'ZMOVELOG_DeviceZAxis' distance counter by 15.099 mm",
                                         "... inc by 1 cm"}))
        << trace;

    const std::string moves = WaitForKeptLines(root, "ZMOVELOG_DeviceZAxis", "\nto pos,");
    const std::string number = "[-0-9.]+";
    EXPECT_EQ(0u, moves.find("Desc,Zold,Zset,Zcurr,Imax,Iact,RC,Err\n")) << moves;
    const std::string expected = "\nOFF," + number + "," + number + "," + number + ",0,0,0,RA_DONE\n"
                                 "init home," + number + ",8,8,2000," + number + ",0,INIT\n"
                                 "home prelim,8,8,8,2000," + number + ",0,RA_DONE\n"
                                 "home block low-force,8,8,8,500," + number + ",0,RA_DONE\n"
                                 "home ready,8,7.9,7.9,2000," + number + ",0,RA_DONE\n"
                                 "leave home,7.9,5.1,5.1,3000," + number + ",0,RA_DONE\n"
                                 "to pos,5.1," + number + "," + number + ",2000," + number + ",0,RA_DONE\n";
    EXPECT_TRUE(std::regex_search(moves, std::regex(expected))) << moves;

    // A bottom sensing that starts below its lowest position fails at once; the command is answered at
    // its end, and the error trigger of the axis follows.
    from = program.ErrorOutput().size();
    EXPECT_EQ("RE 01006 ~HW:ZAXIS:BTMSNS -20.000,-10.000,1.000,10.0,100,0.000,0",
              controller.Ask(unit, "~HW:ZAXIS:BTMSNS -20,-10,1,10,100"));
    ASSERT_TRUE(program.WaitForErrorTextAfter("trigger ID 551", from, JOB_WAIT_MS)) << program.ErrorOutput().substr(from);
    host.Stop();
}

// The commands that wait for a move of the robot, sent while a long move of the Z axis runs and
// answered only once it has ended (the bottom sensings and the calibration's hit test), and those
// answered at once: while each waits, the other controllers open their units and are answered at once,
// and every command still gets its answer. The last window sends the waiting commands twice, from two
// controllers: the second of a kind is answered too, after the first. The robot's first error (a bottom
// sensing's) makes the system abort, which would abort a window's jobs too: it comes before the windows,
// and its abort is waited for.
TEST(PelkoHostTransportTest, ACommandWaitingForAMoveHoldsNoOtherController)
{
    TestFolder root("PelkoHostTransportZQuery");
    ReadyRobot robot(root, 224, {"DeviceZAxis stream", "DeviceConcurrentTransport stream"});
    ASSERT_TRUE(robot.ready) << robot.host.Program().ErrorOutput();
    ChildProcess& program = robot.host.Program();
    HostController& asker = robot.controller;
    // Two controllers beside the asker, each command on a unit of its own.
    HostController senders[] = {HostController(robot.host), HostController(robot.host)};
    // The answers as patterns; a bottom sensing that starts at its lowest position fails at once.
    const std::string sensed = R"(1\.000,1\.000,1\.000,1\.0,1,0\.000,0)";
    const std::string bottomSensing = "RE 01006 ~HW:ZAXIS:BTMSNS " + sensed;
    const std::string hitTest = "RE 29542 ~ROBOT:CALIB:TEST 1,2,3,4,0,0";
    struct Command
    {
        size_t sender;
        std::string line;
        std::string answer;
    };
    const struct
    {
        const char* target;
        std::vector<Command> commands;
    } windows[] = {
        {"-163", {{0, "~HW:ZAXIS:BTMSNS 1,1,1,1,1", bottomSensing}}},
        {"-1", {{0, "~HW:ZAXIS:~BTMSNS 1,1,1,1,1", "RE 01006 ~HW:ZAXIS:~BTMSNS " + sensed}}},
        {"-163", {{0, "~ROBOT:CALIB:TEST 1,2,3,4,5", hitTest}}},
        {"-1",
         {{0, "~HW:ZAXIS:POS?", R"(RA 00000 ~HW:ZAXIS:POS -?[0-9]+\.000)"},
          {1, "~HW:TRANS:CPOS 0,0,0", R"(RE 00502 ~HW:TRANS:CPOS 0\.0,0\.0,0)"}}},
        {"-163",
         {{0, "~HW:ZAXIS:BTMSNS 1,1,1,1,1", bottomSensing},
          {1, "~HW:ZAXIS:BTMSNS 1,1,1,1,1", bottomSensing},
          {0, "~ROBOT:CALIB:TEST 1,2,3,4,5", hitTest},
          {1, "~ROBOT:CALIB:TEST 1,2,3,4,5", hitTest},
          {0, "~HW:ZAXIS:RESET", "RA 00000 ~HW:ZAXIS:RESET"}}},
    };
    size_t from = program.ErrorOutput().size();
    EXPECT_TRUE(std::regex_match(asker.Ask(robot.unit, "~HW:ZAXIS:BTMSNS 1,1,1,1,1"), std::regex(bottomSensing)));
    ASSERT_TRUE(program.WaitForErrorTextAfter(" ==> Execute trailing abort operations:", from, JOB_WAIT_MS))
        << program.ErrorOutput().substr(from);
    for (const auto& window : windows)
    {
        SCOPED_TRACE(window.commands.front().line);
        // Down to the lowest position or up from it: seconds of travel.
        from = program.ErrorOutput().size();
        const std::string move = std::string("~HW:ZAXIS:POS ") + window.target;
        EXPECT_EQ("RA 00000 " + move + ".000", asker.Ask(robot.unit, move));
        ASSERT_TRUE(program.WaitForErrorTextAfter("move to target pos...", from, JOB_WAIT_MS))
            << program.ErrorOutput().substr(from);
        std::vector<uint16_t> units;
        for (const Command& command : window.commands)
        {
            HostController& sender = senders[command.sender];
            units.push_back(sender.Open(RunningHost::FIRST_CORE_TYPE, "IN"));
            ASSERT_NE(HostController::REFUSED, units.back()) << command.line;
            // Sent without waiting for its answer: a command held until the move's end would hold the
            // asker too.
            sender.SendUnit(units.back(), command.line);
            const auto asked = std::chrono::steady_clock::now();
            const std::string identity = asker.Ask(robot.unit, "IDN?");
            const auto answered = std::chrono::steady_clock::now() - asked;
            EXPECT_EQ(0u, identity.rfind("RA 00000 IDN ", 0)) << identity;
            EXPECT_LT(answered, std::chrono::milliseconds(100)) << command.line;
        }
        // All of it while the move still runs: what the program printed until now holds no end of it.
        (void)program.WaitForErrorTextAfter("\x01", program.ErrorOutput().size(), 20);  // reads what it printed
        EXPECT_EQ(std::string::npos, program.ErrorOutput().find("Finished JOB_MOVE_TO_POS", from))
            << program.ErrorOutput().substr(from);

        std::map<uint16_t, std::string> answers[std::size(senders)];
        for (size_t sender = 0; sender < std::size(senders); ++sender)
        {
            const auto count = std::count_if(window.commands.begin(), window.commands.end(),
                                             [&](const Command& command) { return command.sender == sender; });
            answers[sender] = senders[sender].AnswersBySocket(static_cast<size_t>(count));
        }
        for (size_t each = 0; each < units.size(); ++each)
        {
            const Command& command = window.commands[each];
            const std::string& answer = answers[command.sender][units[each]];
            EXPECT_TRUE(std::regex_match(answer, std::regex(command.answer))) << command.line << ": " << answer;
        }
        ASSERT_TRUE(program.WaitForErrorTextAfter("Finished JOB_MOVE_TO_POS, Reply=0", from, JOB_WAIT_MS))
            << program.ErrorOutput().substr(from);
    }
    robot.host.Stop();
}

// Moves sent as fast as they are answered, to the transport and to the Z axis in turn: the robot keeps a
// few of the controller's jobs and refuses the others as busy, so the program's memory does not grow with
// the flood, and another controller is answered.
TEST(PelkoHostTransportTest, AFloodOfMovesFromOneControllerIsBoundedAndAnotherControllerIsAnswered)
{
    TestFolder root("PelkoHostTransportFlood");
    RunningHost host(root, 225, {}, RunningHost::SERIAL, MemoryMeasureEnvironment());
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    ASSERT_TRUE(TraceTheRobot(program, {"DeviceZAxis level 1"}));
    ASSERT_TRUE(WaitForTheTransportOperating(program)) << program.ErrorOutput();

    const size_t before = ResidentMegabytes(program.Pid());
    constexpr int MOVES = 20000;
    const char* const moves[] = {"~HW:TRANS:Y 10", "~HW:ZAXIS:POS -20", "~HW:TRANS:Y 60", "~HW:ZAXIS:POS -40"};
    int refused = 0;
    for (int move = 0; move < MOVES; ++move)
    {
        const std::string answer = controller.Ask(unit, moves[move % 4]);
        ASSERT_FALSE(answer.empty()) << move;
        refused += answer.rfind("RE 00502 ", 0) == 0 ? 1 : 0;
        if (move % 1000 == 0)
            (void)program.WaitForErrorTextAfter("\x01", program.ErrorOutput().size(), 0);  // keeps its output flowing
    }
    EXPECT_LT(MOVES / 2, refused);
    EXPECT_LT(ResidentMegabytes(program.Pid()), before + GROWTH_LIMIT_MB);

    HostController other(host);
    const uint16_t otherUnit = other.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, otherUnit);
    EXPECT_EQ(0u, other.Ask(otherUnit, "IDN?").rfind("RA 00000 IDN ", 0));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}
}  // namespace
