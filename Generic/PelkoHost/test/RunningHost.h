#pragma once

#include "ChildProcess.h"
#include "TavokPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The program started from outside for one test: in a root folder that the test owns (so that a second
// start sees what the first left), with the module type below and a serial number (SERIAL unless the
// test gives one, as two instances on one bus must), its servers on an address of the test's own
// (TestAddress(last)); a stop signal ends it when the object goes. Each test that runs its own program
// picks its own last byte. Used on the test's thread.
class RunningHost
{
public:
    static constexpr char MODULE_TYPE[] = "P5160K";
    static constexpr char SERIAL[] = "DEAAB09100";
    // The module core whose command protocol listens on port 9100, and the other one, reached across
    // the bus.
    static constexpr char FIRST_CORE_TYPE[] = "P5162K";
    static constexpr char SECOND_CORE_TYPE[] = "P5163K";
    static constexpr int START_WAIT_MS = 30000;
    static constexpr int END_WAIT_MS = 10000;
    // The lists that the first module core's sequencer always runs: the fraction collection's list of
    // the peak-trigger inputs and the loop it calls.
    static constexpr int FIRST_CORE_RESIDENT_LISTS = 2;

    // The first module core's answer to "COSY:STAT?" while the test's own lists of that number run.
    static std::string FirstCoreSequencerStat(int ownLists)
    {
        return "RA 00000 COSY:STAT " + std::to_string(FIRST_CORE_RESIDENT_LISTS + ownLists);
    }

    RunningHost(const TestFolder& root, unsigned last, const std::vector<std::string>& more = {},
                const std::string& serialNumber = SERIAL, const ChildProcess::Environment& environment = {})
        : address(TestAddress(last)), serial(serialNumber), rootPath(root.Path()),
          host(PELKO_HOST_PROGRAM, Arguments(root, address, serial, more), environment)
    {
        EXPECT_TRUE(host.Started());
        // The status line empties once the core management has run the INIT phases to their end; the
        // whole line is matched, so "Status: Initializing ..." before it is not taken. What the processes
        // start after the phases (a core's start-up, the bus, a process's first timer ticks) each test
        // waits for by what it can see of it.
        ready = host.WaitForOutputLine("Status: ", START_WAIT_MS);
        // A program that panicked while it started wrote what happened into its root folder.
        EXPECT_TRUE(ready) << host.Output() << host.ErrorOutput()
                           << TestFolder::Read(root.Path() + "/AssertionBufferPC.txt");
    }
    ~RunningHost() { Stop(); }
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    bool Ready() const { return ready; }
    const std::string& Address() const { return address; }
    const std::string& Serial() const { return serial; }
    // The program's root folder ("/ROOTDIR").
    const std::string& Root() const { return rootPath; }
    ChildProcess& Program() { return host; }

    // Ends the program by a stop signal: its exit status, -1 when it does not end in time.
    int Stop()
    {
        if (stopped)
            return status;
        stopped = true;
        host.Signal(SIGTERM);
        status = host.WaitForEnd(END_WAIT_MS);
        EXPECT_NE(-1, status) << "the program did not end within " << END_WAIT_MS << " ms";
        return status;
    }

    // How many processes of each name "OS_ProcessTable()" lists now.
    std::map<std::string, int> ProcessCounts() { return ProcessCounts(host); }

    // How many processes of each name "OS_ProcessTable()" of the program lists now. The table's lines and
    // the shell's end line reach the output through the trace's own process, in order: the wait for the
    // end line takes the whole table and leaves nothing of the call to a later read of the output.
    static std::map<std::string, int> ProcessCounts(ChildProcess& program)
    {
        return ProcessTableCounts(ShellCallsOutput(program, {"call OS_ProcessTable()"}));
    }

    // The output of shell lines typed now, once every "call" among them has ended. A function run on the
    // shell's thread writes its lines, and the shell then its end line ("Successfully executed …",
    // "Parameter error when executing …", "Function not declared …"), through the trace's own process,
    // in order; an "idn" answer is written at once and may overtake them, so it ends nothing.
    static std::string ShellCallsOutput(ChildProcess& program, const std::vector<std::string>& lines)
    {
        const size_t from = program.ErrorOutput().size();
        size_t calls = 0;
        for (const std::string& line : lines)
        {
            program.Type(line);
            calls += line.rfind("call ", 0) == 0 ? 1 : 0;
        }
        const std::regex ended("(Successfully executed|Parameter error when executing|Function not declared) '[^\n]*\n");
        std::string output;
        EXPECT_TRUE(WaitUntil([&] {
            (void)program.WaitForErrorText("\x01", 20);
            output = program.ErrorOutput().substr(from);
            return static_cast<size_t>(std::distance(std::sregex_iterator(output.begin(), output.end(), ended),
                                                     std::sregex_iterator())) >= calls;
        })) << output;
        return output;
    }

    // How many processes of each name the last "OS_ProcessTable()" in text lists.
    static std::map<std::string, int> ProcessTableCounts(const std::string& text)
    {
        std::map<std::string, int> counts;
        const size_t table = text.rfind("PID - ThreadId - Name\n");
        if (table == std::string::npos)
            return counts;
        std::istringstream lines(text.substr(table));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("Total ", 0) != 0)
        {
            const size_t name = line.rfind(" - ");
            if (name != std::string::npos)
                ++counts[line.substr(name + 3)];
        }
        return counts;
    }

    // The program's command line, for a test that starts it another way.
    static std::vector<std::string> Arguments(const TestFolder& root, const std::string& address,
                                              const std::string& serial, const std::vector<std::string>& more)
    {
        std::vector<std::string> arguments{"/ROOTDIR", root.Path(), "/AUTOSTART", "/TYPE",   MODULE_TYPE,
                                           "/SERIAL",  serial,      "/IPADDR",    address};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

private:

    std::string address;
    std::string serial;
    std::string rootPath;
    ChildProcess host;
    bool ready = false;
    bool stopped = false;
    int status = -1;
};

// A controller of the running program on port 9100 that opens command units of its module cores and
// sends them instructions. Connected at construction; used on the test's thread.
class HostController : public TavokPeer
{
public:
    explicit HostController(const RunningHost& host) : HostController(host, host.Serial()) {}
    // A controller of the module cores of another serial number (a hosted slave's of its own).
    HostController(const RunningHost& host, const std::string& serialNumber)
        : TavokPeer(host.Address()), serial(serialNumber), rootPath(host.Root())
    {
        EXPECT_TRUE(Connected());
        Send(TAVOK_REDCARD);
        const std::string sockets = ConnectionAnswer();
        EXPECT_EQ(12u, sockets.size()) << "no control sockets: " << ::testing::PrintToString(sockets);
        if (sockets.size() == 12)
        {
            configSocket = Word(sockets, 6);
            eventSocket = Word(sockets, 8);
            openSocket = Word(sockets, 10);
        }
    }

    // The config socket, on which the controller asks for modules and closes units.
    uint16_t ConfigSocket() const { return configSocket; }
    // The event socket, on which the module tells the controller of changes and refused units.
    uint16_t EventSocket() const { return eventSocket; }

    // The buffers of a unit that sends and takes data: one of 1024 bytes each way.
    static constexpr char BOTH_WAYS[] = "\x01\x04\x00\x01\x04\x00";
    // The buffers of a unit that only sends: one of 1024 bytes.
    static constexpr char OUT_ONLY[] = "\x01\x04\x00\x00\x00\x00";

    // The socket number that means none. Every other number is a unit's socket, 0 too: a module core
    // on bus node 0 numbers the units it serves for other cores from 0 on.
    static constexpr uint16_t REFUSED = 0xFFFC;

    // Opens a unit of kind ("IN", "LI", ...) of the module core type (of the program's serial number)
    // with the buffers (count and size out, then in, as the module grants them): the unit's
    // socket, REFUSED when the module refuses.
    uint16_t Open(const std::string& type, const std::string& kind, const char (&buffers)[7] = BOTH_WAYS)
    {
        const std::string request = std::string("\x09", 1) + type + '\0' + serial + '\0' + kind + '\0' +
                                    std::string(buffers, 6);
        SendUnit(openSocket, request);
        const std::string answer = AnswerOn(openSocket);
        // Accepted: the request comes back with the buffers granted (a unit may grant smaller ones than
        // asked for) and the unit's socket after it.
        const size_t head = request.size() - 6;
        const bool opened = answer.size() == request.size() + 2 && answer.compare(0, head, request, 0, head) == 0;
        if (!opened)
            return REFUSED;
        const uint16_t socket = Word(answer, request.size());
        ForgetGrants(socket);
        return socket;
    }

    // Opens the unit as Open does, asking again while the module refuses it (within the wait bound): the
    // command protocol learns a module core across the bus a little after the bus has found it. A
    // connection that has ended is asked no more.
    uint16_t OpenOnceKnown(const std::string& type, const std::string& kind, const char (&buffers)[7] = BOTH_WAYS)
    {
        uint16_t socket = REFUSED;
        (void)WaitUntil([&] { return Ended() || (socket = Open(type, kind, buffers)) != REFUSED; });
        EXPECT_FALSE(Ended()) << "the module ended the connection";
        return socket;
    }

    // The answer of the unit on socket to an instruction line ("RA 00502 RUN"); empty when none comes.
    std::string Ask(uint16_t socket, const std::string& line)
    {
        SendUnit(socket, line);
        return AnswerOn(socket);
    }
    // A line to send and the answer it must get.
    struct Exchange
    {
        const char* line;
        const char* answer;
    };
    // Asks the lines on the socket in turn, each expecting its answer.
    void ExpectAnswers(uint16_t socket, std::initializer_list<Exchange> exchanges)
    {
        for (const Exchange& each : exchanges)
            EXPECT_EQ(each.answer, Ask(socket, each.line)) << each.line;
    }

    // The data of the next unit on socket (units on other sockets before it are dropped); empty when
    // none comes in time.
    std::string AnswerOn(uint16_t socket) const
    {
        for (std::string unit = Answer(); !unit.empty(); unit = Answer())
        {
            if (Word(unit, 2) == socket)
                return unit.substr(4);
        }
        return "";
    }

    // The data of the next count units that are answers, by their socket: the answers of lines sent on
    // several sockets at once, which come in the order their commands end. Fewer when the units do not
    // come in time.
    std::map<uint16_t, std::string> AnswersBySocket(size_t count) const
    {
        std::map<uint16_t, std::string> answers;
        for (std::string unit; answers.size() < count && !(unit = Answer()).empty();)
            answers[Word(unit, 2)] = unit.substr(4);
        return answers;
    }

    // The diagnosis buffer as "DIAG:~FILE" on the input unit dumps it into a file of the program's RAM
    // drive, once the dump has ended: "<seconds>, <entry>" lines, newest first.
    std::string DiagBuffer(uint16_t unit, const std::string& buffer)
    {
        const std::string name = "diagdump" + std::to_string(++dumps) + ".txt";
        const std::string line = "DIAG:~FILE \"" + buffer + "\",3,\"" + name + "\"";
        EXPECT_EQ("RA 00001 " + line, Ask(unit, line));
        std::string text;
        EXPECT_TRUE(WaitUntil([&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(rootPath + "/RAM"))
                if (entry.path().filename() == name)
                    text = TestFolder::Read(entry.path().string());
            return text.find("end of diag dump in block ") != std::string::npos;
        })) << text;
        return text;
    }

private:
    static uint16_t Word(const std::string& bytes, size_t at)
    {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
    }

    std::string serial;
    std::string rootPath;
    int dumps = 0;
    uint16_t configSocket = 0;
    uint16_t eventSocket = 0;
    uint16_t openSocket = 0;
};

// Whether the trace settings typed on the program's shell before are in force: the trace server writes a
// command's header before it carries the command out and takes its commands one after the other, so
// the header of a listing of the scope typed after them shows that they are (the header of a setting
// itself does not).
inline bool TraceSettingsInForce(ChildProcess& program, const std::string& scope)
{
    const size_t from = program.ErrorOutput().size();
    const std::string listing = "list " + scope;
    program.Type(listing);
    return program.WaitForErrorTextAfter("COMMAND TraceServer: " + listing + "\n", from);
}

// Asks the line on the unit until the answer starts with wanted, reading the program's output meanwhile,
// for at most waitMs: the last answer.
inline std::string AskUntil(HostController& controller, ChildProcess& program, uint16_t unit, const std::string& line,
                            const std::string& wanted, int waitMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string answer = controller.Ask(unit, line);
    while (answer.rfind(wanted, 0) != 0 && std::chrono::steady_clock::now() < deadline)
    {
        program.WaitForErrorText("\x01", 200);
        answer = controller.Ask(unit, line);
    }
    return answer;
}

// The robot of the first module core initialises itself after the start and again at the end of the
// start-up (the Z axis, the referencing of Y and theta on the simulated hardware, the basic home: some
// seconds of simulated travel); the core refuses analyses meanwhile ("RobotInitRunning"). Asks "~RDY?" on
// the input unit until it answers wanted, for at most a minute; false when it does not.
inline bool AskReadyUntil(HostController& controller, uint16_t unit, const std::string& wanted)
{
    const std::string answer = "RA 00000 ~rdy \"" + wanted + "\"";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string last = controller.Ask(unit, "~RDY?");
    while (last != answer && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        last = controller.Ask(unit, "~RDY?");
    }
    EXPECT_EQ(answer, last);
    return last == answer;
}

// Waits until the core of the robot is ready (no initialisation running).
inline bool MakeTheRobotReady(HostController& controller, uint16_t unit)
{
    return AskReadyUntil(controller, unit, "ready");
}

// The "Init startup" jobs of the concurrent transport that have ended, as its job log "TRANSPACT" on the
// input unit of the first module core shows them.
inline long RobotInitialisations(HostController& controller, uint16_t unit)
{
    const std::string log = controller.DiagBuffer(unit, "TRANSPACT");
    static const std::regex init("\n[0-9]+, #[0-9]+,Init startup,R[AE] [0-9]+,");
    return std::distance(std::sregex_iterator(log.begin(), log.end(), init), std::sregex_iterator());
}

// Ends the start-up of the first module core ("~TRIG 4" on its input unit) with its robot ready. Each
// start runs two "Init startup" jobs, one after the start and one at the end of the start-up (each
// initialises the robot unless another client holds it); the core may answer ready before the first has
// begun. Waits until the job log shows both ended, then until the core is ready. False when a step fails.
inline bool EndTheStartUpWithTheRobotReady(HostController& controller, uint16_t unit)
{
    constexpr long INITIALISATIONS = 2;
    if (controller.Ask(unit, "~TRIG 4") != "RA 00000 ~TRIG 4")
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long ended = RobotInitialisations(controller, unit);
    while (ended < INITIALISATIONS && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = RobotInitialisations(controller, unit);
    }
    EXPECT_EQ(INITIALISATIONS, ended) << "the robot's initialisations of the start";
    return ended == INITIALISATIONS && MakeTheRobotReady(controller, unit);
}

// Ends the start-up of both module cores: "~TRIG 4" on the second core's input unit, then the first core's
// with its robot ready. False when a step fails.
inline bool EndTheStartUpOfBothCores(HostController& controller, uint16_t unit, uint16_t second)
{
    if (controller.Ask(second, "~TRIG 4") != "RA 00000 ~TRIG 4")
        return false;
    return EndTheStartUpWithTheRobotReady(controller, unit);
}

// Gives each of the cores (input units) the main list 7 with the sequence "RUN", ready for "STRT".
inline void GiveEachCoreTheMainListRun(HostController& controller, std::initializer_list<uint16_t> cores)
{
    for (const uint16_t core : cores)
        controller.ExpectAnswers(core, {
                                           {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
                                           {"COSY:ISEQ 7,'RUN'", "RA 00000 COSY:ISEQ 7,\"RUN\""},
                                           {"MAIN 7", "RA 00000 MAIN 7"},
                                       });
}

// Opens the input units of both module cores once both are idle in the run coordination, ends their
// start-up and gives both the main list "RUN". False when a step fails.
inline bool ReadyForARun(HostController& controller, ChildProcess& program, uint16_t& unit, uint16_t& second)
{
    unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    if (unit == HostController::REFUSED)
        return false;
    const std::string idle = "RA 00000 ACT:~MOCA \"Idle\",0,2,";
    if (AskUntil(controller, program, unit, "ACT:~MOCA?", idle).rfind(idle, 0) != 0)
        return false;
    second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    if (second == HostController::REFUSED || !EndTheStartUpOfBothCores(controller, unit, second))
        return false;
    GiveEachCoreTheMainListRun(controller, {second, unit});
    return true;
}
