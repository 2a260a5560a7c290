#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// The concurrent transport of the robot in the running program, seen from outside: the fraction
// collector's clients and its initialisation of the robot at start-up, the allocation commands, the
// commands refused before any job, and the commands whose jobs report through events and through the
// command's completion. A controller on port 9100 sends the commands; the shell shows the devices'
// states; the diagnosis dumps the job log "TRANSPACT" into a file of the RAM drive.
namespace
{
// A controller of the first module core with an IN unit for the commands and an EV unit whose lines it
// reads only while it waits for one, so that no event line comes while an IN answer is awaited (Ask drops
// what comes on other sockets). Used on the test's thread.
class TransportController
{
public:
    explicit TransportController(RunningHost& host) : host(host), controller(host)
    {
        input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    }
    bool Opened() const { return input != HostController::REFUSED && events != HostController::REFUSED; }
    HostController& Controller() { return controller; }
    uint16_t Input() const { return input; }
    std::string Ask(const std::string& line) { return controller.Ask(input, line); }

    // Reads the event unit's lines until the event of a job ("EE 29605, <time>, <JobID>"; JobIDs count
    // from 1001, other events of the same number carry 0): its JobID, -1 when none comes. The lines
    // before it are skipped.
    long NextJobEvent(const std::string& event)
    {
        const std::regex line(event + ", [0-9]+, ([1-9][0-9]*)");
        for (;;)
        {
            controller.Send(TavokGrant(events));
            const std::string unit = controller.AnswerOn(events);
            if (unit.empty())
                return -1;
            seen.push_back(unit);
            std::smatch parts;
            if (std::regex_match(unit, parts, line))
                return std::stol(parts[1]);
        }
    }
    // The event lines read so far.
    const std::vector<std::string>& SeenEvents() const { return seen; }

    // The job log as the diagnosis dumps it, newest line first, each "<seconds>, " and the entry.
    std::string JobLog() { return controller.DiagBuffer(input, "TRANSPACT"); }

    // Switches the transport's trace lines on: true once the shell has taken the setting.
    bool TraceTransport()
    {
        ChildProcess& program = host.Program();
        for (const char* line : {"bshell 4", "ton", "set DeviceConcurrentTransport stream", "list DeviceConcurrentTransport"})
            program.Type(line);
        return program.WaitForErrorText("COMMAND TraceServer: list DeviceConcurrentTransport");
    }
    // Waits until the transport's trace shows that a system abort begun after the first `from` characters
    // of the output is over for the transport: until then it refuses every job that reaches it.
    bool WaitForTheAbortsEnd(size_t from)
    {
        return host.Program().WaitForErrorTextAfter(" ==> Execute trailing abort operations:", from);
    }

    // What the shell answers to "call " + function, once the shell has run it.
    std::string Shell(const std::string& function)
    {
        ChildProcess& program = host.Program();
        const size_t from = program.ErrorOutput().size();
        const std::string line = "call " + function;
        program.Type(line);
        const std::string done = "executed '" + function + "'";
        EXPECT_TRUE(WaitUntil([&] {
            // Reads the output for a while: the text waited for never comes.
            program.WaitForErrorText("\x01", 50);
            return program.ErrorOutput().find(done, from) != std::string::npos;
        })) << program.ErrorOutput().substr(from);
        // The answer up to the end of its last line.
        const std::string answer = ShellAnswer(program.ErrorOutput().substr(from), line);
        return answer.substr(0, answer.find(done) + done.size());
    }

private:
    RunningHost& host;
    HostController controller;
    uint16_t input = HostController::REFUSED;
    uint16_t events = HostController::REFUSED;
    std::vector<std::string> seen;
};

// The entry of job number jobID in the job log: "<name>,<RA|RE> <reply>,<parameter text>"; empty when
// the log has none.
std::string JobEntry(const std::string& log, long jobID)
{
    const std::string head = ", #" + std::to_string(jobID) + ",";
    const size_t at = log.find(head);
    if (at == std::string::npos)
        return "";
    const size_t from = at + head.size();
    return log.substr(from, log.find('\n', from) - from);
}

// The job numbers of the entries of the log, newest first.
std::vector<long> JobIDs(const std::string& log)
{
    std::vector<long> ids;
    const std::regex entry("(^|\n)[0-9]+, #([0-9]+),");
    for (std::sregex_iterator each(log.begin(), log.end(), entry), end; each != end; ++each)
        ids.push_back(std::stol((*each)[2]));
    return ids;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The program started in a root folder of its own, with its start-up ended and the robot ready, and the
// controller of its transport.
struct ReadyRobot
{
    ReadyRobot(const char* folder, unsigned address) : root(folder), host(root, address), robot(host)
    {
        ready = host.Ready() && robot.Opened() && EndTheStartUpWithTheRobotReady(robot.Controller(), robot.Input());
    }
    // Stops the program, which ends by itself at once.
    void ExpectCleanStop()
    {
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
    }

    TestFolder root;
    RunningHost host;
    TransportController robot;
    bool ready = false;
};

constexpr char NOT_ALLOCATED[] = " Client=<NotAllocated>, Allocation handles=[  ]";

TEST(PelkoHostConcurrentTransportTest, TheStartRegistersTheClientsAndInitialisesTheRobotAndTheCommandsAllocateIt)
{
    ReadyRobot started("PelkoHostConcurrentTransportAlloc", 238);
    ASSERT_TRUE(started.ready);
    TransportController& robot = started.robot;

    // The fraction collector's three clients in its event group, the transport's own client; the robot
    // initialised at the start and again at the end of the start-up, each time a job "Init startup".
    const std::string clients = robot.Shell("DevCT_StateClients()");
    for (const char* client : {"\n Client PID=-2004, Client ID=FracCol_CosyAnalysis, ECGroup=4\n",
                               "\n Client PID=-1004, Client ID=FracCol_Cosy, ECGroup=4\n"})
        EXPECT_TRUE(Contains(clients, client)) << client << clients;
    for (const char* client : {"\n Client PID=[0-9]+, Client ID=FracCol_Commands, ECGroup=4\n",
                               "\n Client PID=[0-9]+, Client ID=ConcurrentTransportAccess, ECGroup=6\n"})
        EXPECT_TRUE(std::regex_search(clients, std::regex(client))) << client << clients;
    EXPECT_TRUE(Contains(robot.Shell("DeviceTransport_State()"), " InitStateFlags: full,\n OperatingState: operating\n"));
    // The functional positions are the single points of the built-in racks: the virtual positions (T -1)
    // and the wash port (T 0).
    const auto at = [](int tray, int rack) {
        return "TRURC=(T=" + std::to_string(tray) + ",R=" + std::to_string(rack) + ",U=1,R=1,C=1)";
    };
    EXPECT_TRUE(Contains(robot.Shell("DevCT_StatePositions()"),
                         "DeviceConcurrentTransport: Functional-positions state:\n"
                         " Home                =(PosState=0, Name='Home', " + at(-1, 1) + ", Tool=1)\n"
                         " Waste               =(PosState=2, Name='Waste', " + at(0, 1) + ", Tool=0)\n"
                         " Needle-Wash         =(PosState=3, Name='Needle-Wash', " + at(0, 2) + ", Tool=0)\n"
                         " Draw                =(PosState=4, Name='Draw', " + at(0, 3) + ", Tool=0)\n"
                         " Needle-Maintenance  =(PosState=10, Name='NeedleMaintenance_Right', " + at(-1, 2) + ", Tool=1)\n"
                         " FC-Valve-Maintenance=(PosState=11, Name='FCValveMaintenance_Left', " + at(-1, 3) + ", Tool=2)\n"));
    const std::string startLog = robot.JobLog();
    const std::regex init("\n[0-9]+, #[0-9]+,Init startup,RA 0,ClientID=[^\n]*");
    EXPECT_EQ(2, std::distance(std::sregex_iterator(startLog.begin(), startLog.end(), init), std::sregex_iterator()))
        << startLog;
    EXPECT_TRUE(Contains(robot.Shell("DevCT_StateAlloc()"), NOT_ALLOCATED));

    // A host's allocations count its handles; every controller is the one client of the parser.
    robot.Controller().ExpectAnswers(robot.Input(), {
        {"ROBOT:TRANS:ALLOC?", "RA 00000 ROBOT:TRANS:ALLOC 0,0"},
        {"ROBOT:TRANS:ALLOC", "RA 00000 ROBOT:TRANS:ALLOC 1"},
        {"ROBOT:TRANS:ALLOC?", "RA 00000 ROBOT:TRANS:ALLOC 1,1"},
        {"ROBOT:TRANS:ALLOC", "RA 00000 ROBOT:TRANS:ALLOC 2"},
        {"ROBOT:TRANS:ALLOC", "RA 00000 ROBOT:TRANS:ALLOC 3"},
        {"ROBOT:TRANS:DEALLOC", "RA 00000 ROBOT:TRANS:DEALLOC 2"},
        {"ROBOT:TRANS:ALLOC?", "RA 00000 ROBOT:TRANS:ALLOC 1,2"},
    });
    EXPECT_TRUE(std::regex_search(robot.Shell("DevCT_StateAlloc()"),
                                  std::regex(" Client=FracCol_Commands, Allocation handles=\\[ [0-9]+, [0-9]+,  \\]")));
    const long allocation = robot.NextJobEvent("EV 29520");
    EXPECT_EQ(0u, JobEntry(robot.JobLog(), allocation).rfind("ConcurrTrnspAct_Allocate,RA 0,ClientID=FracCol_Commands,", 0));
    robot.Controller().ExpectAnswers(robot.Input(), {
        {"ROBOT:TRANS:ALLOCRST", "RA 00000 ROBOT:TRANS:ALLOCRST"},
        {"ROBOT:TRANS:ALLOC?", "RA 00000 ROBOT:TRANS:ALLOC 0,0"},
    });
    EXPECT_TRUE(Contains(robot.Shell("DevCT_StateAlloc()"), NOT_ALLOCATED));

    // A release without a handle: refused, its error event and its line in the job log.
    EXPECT_EQ("RE 29602 ROBOT:TRANS:DEALLOC 0", robot.Ask("ROBOT:TRANS:DEALLOC"));
    const long release = robot.NextJobEvent("EE 29602");
    const std::string entry = JobEntry(robot.JobLog(), release);
    EXPECT_TRUE(std::regex_match(entry, std::regex("ConcurrTrnspAct_Allocate,RE 29602,ClientID=FracCol_Commands, handle=0, "
                                                   "JobID=" + std::to_string(release) +
                                                   ", Job=2, Client handle=0, SilentDenial 0, Notify PID=-1, "
                                                   "ClientPID_Alternative=[0-9]+,")))
        << entry;
    EXPECT_EQ("RE 29602 ROBOT:TRANS:ALLOCRST", robot.Ask("ROBOT:TRANS:ALLOCRST"));
    EXPECT_TRUE(Contains(robot.Shell("DevCT_StateAlloc()"), NOT_ALLOCATED));
    started.ExpectCleanStop();
}

TEST(PelkoHostConcurrentTransportTest, RefusedCommandsStartNoJobAndJobsReportThroughEventsAndTheirCompletion)
{
    ReadyRobot started("PelkoHostConcurrentTransportJobs", 239);
    ASSERT_TRUE(started.ready);
    TransportController& robot = started.robot;

    // Refused before any job: the log gets no line and no handle stays issued.
    const std::vector<long> before = JobIDs(robot.JobLog());
    robot.Controller().ExpectAnswers(robot.Input(), {
        {"ROBOT:POS 34,1", "RE 29605 ROBOT:POS 34,1"},
        {"ROBOT:POS 1,4", "RE 29606 ROBOT:POS 1,4"},
        {"ROBOT:POS 34,4,1,1,1,1,1", "RE 29605 ROBOT:POS 34,4,1,1,1,1,1"},
        // The valve's state is 0 or 1: the parser refuses any other.
        {"ROBOT:FCVALVE 2", "RE 00502 ROBOT:FCVALVE 2"},
        {"ROBOT:CALIB:STATE? 1,2", "RE 29603 ROBOT:CALIB:STATE 1,2"},
        {"~ROBOT:CALIB:EXEC 1,2,3,6", "RE 00502 ~ROBOT:CALIB:EXEC 1,2,3,6"},
        {"~ROBOT:CALIB:EXEC 1,2,3,-1", "RE 00502 ~ROBOT:CALIB:EXEC 1,2,3,-1"},
        {"ROBOT:TRANS:ALLOC?", "RA 00000 ROBOT:TRANS:ALLOC 0,0"},
    });
    EXPECT_EQ(before, JobIDs(robot.JobLog()));
    EXPECT_TRUE(Contains(robot.Shell("DevCT_StateAlloc()"), NOT_ALLOCATED));

    // Answered at once; the job ends later with its event, whose parameter is its number in the log. The
    // moves go to the built-in racks' home position, which leaves the needle on the arm: the needle moves,
    // the valve job finds no valve, and the calibration device refuses its commands. The valve job's error
    // aborts the system: the calibration commands wait for the abort's end, else their jobs would come
    // back aborted.
    ASSERT_TRUE(robot.TraceTransport());
    const size_t beforeTheAbort = started.host.Program().ErrorOutput().size();
    const struct
    {
        const char* line;
        const char* answer;
        const char* event;
        const char* entry;
    } jobs[] = {
        {"ROBOT:POS 0,1", "RA 00000 ROBOT:POS 0,1", "EV 29520", "ConcurrTrnspAct_MoveToPos,RA 0,"},
        {"ROBOT:HOME", "RA 00000 ROBOT:HOME", "EV 29520", "ConcurrTrnspAct_MoveToPos,RA 0,"},
        {"ROBOT:ZAXIS:POS -5", "RA 00000 ROBOT:ZAXIS:POS -5.000", "EV 29520", "ConcurrTrnspAct_MoveToolNeedle,RA 0,"},
        {"ROBOT:FCVALVE 0", "RA 00000 ROBOT:FCVALVE 0", "EE 29606", "ConcurrTrnspAct_ControlFractionValve,RE 29606,"},
    };
    for (const auto& job : jobs)
    {
        SCOPED_TRACE(job.line);
        EXPECT_EQ(job.answer, robot.Ask(job.line));
        const long jobID = robot.NextJobEvent(job.event);
        const std::string entry = JobEntry(robot.JobLog(), jobID);
        EXPECT_EQ(0u, entry.rfind(std::string(job.entry) + "ClientID=FracCol_Commands,", 0)) << entry;
        EXPECT_TRUE(Contains(entry, "JobID=" + std::to_string(jobID))) << entry;
    }
    EXPECT_TRUE(robot.WaitForTheAbortsEnd(beforeTheAbort));
    // The valve job's error makes the module abort (its record "ABRT": 120 requested, 122 done); what
    // follows waits for the abort to be done: the sequencer refuses to start a list (919) meanwhile.
    std::string aborts;
    EXPECT_TRUE(WaitUntil([&] {
        aborts = robot.Controller().DiagBuffer(robot.Input(), "ABRT");
        return std::regex_search(aborts, std::regex("\n[0-9]+, 122(\n|$)"));
    })) << aborts;
    // The calibration device fails the calibration jobs on scopes that do not exist: no event, the reply in
    // the log.
    const struct
    {
        const char* line;
        const char* answer;
        const char* entry;
    } calibrations[] = {
        {"~ROBOT:CALIB:SCAN 1,2,3,20003", "RA 00000 ~ROBOT:CALIB:SCAN 1,2,3,20003", "ConcurrTrnspAct_CalibCmd,RE 29542,"},
        {"~ROBOT:CALIB:EXEC 1,2,3,1", "RA 00000 ~ROBOT:CALIB:EXEC 1,2,3,1", "ConcurrTrnspAct_CalibCmd,RE 29540,"},
    };
    for (const auto& calibration : calibrations)
    {
        SCOPED_TRACE(calibration.line);
        const std::vector<long> earlier = JobIDs(robot.JobLog());
        EXPECT_EQ(calibration.answer, robot.Ask(calibration.line));
        std::string entry;
        EXPECT_TRUE(WaitUntil([&] {
            const std::string log = robot.JobLog();
            const std::vector<long> ids = JobIDs(log);
            if (ids.empty() || (!earlier.empty() && ids.front() == earlier.front()))
                return false;
            entry = JobEntry(log, ids.front());
            return true;
        }));
        EXPECT_EQ(0u, entry.rfind(std::string(calibration.entry) + "ClientID=FracCol_Commands,", 0)) << entry;
    }
    EXPECT_EQ("RA 00000 ROBOT:TRANS:ALLOC 0,0", robot.Ask("ROBOT:TRANS:ALLOC?")) << "the jobs' handles are released";

    // A sequencer list waits for each job's completion before its next instruction: the valve job of the
    // second finds the device idle again, where a command during a job is refused.
    robot.Controller().ExpectAnswers(robot.Input(), {
        {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
        {"COSY:ISEQ 7,'ROBOT:POS 0,1'", "RA 00000 COSY:ISEQ 7,\"ROBOT:POS 0,1\""},
        {"COSY:ISEQ 7,'ROBOT:FCVALVE 0'", "RA 00000 COSY:ISEQ 7,\"ROBOT:FCVALVE 0\""},
        {"COSY:STRT 7", "RA 00000 COSY:STRT 7"},
    });
    const long move = robot.NextJobEvent("EV 29520");
    const long valve = robot.NextJobEvent("EE 29606");
    EXPECT_TRUE(WaitUntil([&] { return robot.Ask("COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }));
    const std::string log = robot.JobLog();
    EXPECT_EQ(0u, JobEntry(log, move).rfind("ConcurrTrnspAct_MoveToPos,RA 0,ClientID=FracCol_Cosy,", 0)) << log;
    EXPECT_EQ(0u, JobEntry(log, valve).rfind("ConcurrTrnspAct_ControlFractionValve,RE 29606,ClientID=FracCol_Cosy,", 0))
        << log;
    EXPECT_LT(move, valve);
    for (const std::string& line : robot.SeenEvents())
        EXPECT_EQ(std::string::npos, line.find("EE 29603")) << "a list's command refused: " << line;
    EXPECT_EQ("RA 00000 ROBOT:TRANS:ALLOC 0,0", robot.Ask("ROBOT:TRANS:ALLOC?"));
    started.ExpectCleanStop();
}
}  // namespace
