// The headless PelkoHost seen from outside, each figure beside a bare process in the same run:
// - its CPU while idle, sampled from /proc/<pid>/stat over 30 s, beside a bare process with a 4 ms beat
//   and a bare process in which one thread wakes eleven others every 100 ms (the wake-ups that the
//   program's eleven 100 ms timer clients cost with no work at all);
// - the time from the process start to the telnet prompt on port 23, beside a bare process that listens
//   and writes the prompt;
// - the time from START to every INIT phase done, seen on its console: from its status line
//   "Initializing ..." until the status line that the end of the start clears;
// - with a slave given by "/SLAVE", the time from START to the INIT phase 6 of the slave's hosted core
//   (its trace line "INIT: (6) send to <type>_<serial>Manager ..."), beside the end of the module's own
//   cores' START in the same start.
// - two idle column thermostats: the program's CPU seconds per minute with their two hosted cores beside
//   the same program without them;
// - for each hosted slave module (the universal valve, the solvent and valve module, the column
//   thermostat), the time from its
//   core's INIT phase 1 to the end of its INIT phase 6, in which its main sends its built-in sequencer
//   program to the parser;
// - the time from START to the end of the robot module's INIT phase 6 (its console lines "INIT: (6) send
//   to PelkoRobot ..." and the next one, which the module sends when it hands the phase on);
// - once the start is done and every acquisition channel of the robot samples, the CPU of the
//   "PelkoRobot" thread, found by its thread id in "OS_ProcessTable()" (the OS model does not name its
//   threads), beside the whole program's, sampled over 30 s.
// - idle at the floor of its timers: 20 s after the start, the program's CPU and wake-ups beside those
//   of a bare process with one thread for each periodic timer that the idle program runs (the table
//   below: owner and period), waking at exactly that period and doing nothing else (the floor), sampled
//   over 30 s in one run (CPU as the time their threads ran, counted by the scheduler); before that, the wake-ups of each thread name measured over 10 s beside those
//   its timers explain, so that a thread that wakes more often than its timers stands out;
// The programs measured are those in PELKO_HOST_PROGRAMS (separated by ":"; an older build beside the
// current one gives before and after in one run), else the PelkoHost of this build.
#include "BareMailbox.h"
#include "TestFolder.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr char PROMPT[] = "Kernora Test Application\n\r>";
constexpr size_t PROMPT_LENGTH = sizeof PROMPT - 1;
constexpr uint16_t TELNET_PORT = 23;
constexpr uint16_t BARE_PROMPT_PORT = 40023;
constexpr int SAMPLE_SECONDS = 30;
constexpr int SETTLE_SECONDS = 2;
constexpr long BEAT_NS = 4000000;
constexpr long FANOUT_NS = 100000000;
constexpr int FANOUT_CLIENTS = 11;
constexpr char BARE_BEAT[] = "--bare-beat";
constexpr char BARE_FANOUT[] = "--bare-fanout";
constexpr char BARE_PROMPT[] = "--bare-prompt";
constexpr char BARE_TIMERS[] = "--bare-timers";
constexpr int IDLE_AFTER_START_SECONDS = 20;
constexpr int TABLE_SECONDS = 10;

// A periodic timer of the idle program: the thread that wakes for it (its process's name as the system
// shows it, the first 15 characters), its period, and how many processes of that name run one.
struct PeriodicTimer
{
    const char* owner;
    uint32_t periodMs;
    int processes;
};

// Every periodic timer of the idle headless program (default model) that has work on each expiry, with
// the period its owner is given. A process of a dynamic core runs once in each of the two; a timer that
// expires only while something is under way (a run, an analysis, a pending wait, an armed tag timer, a
// listed fraction trigger or rinse wait) is not one of them. Wake-ups that a timer hands on to a process
// that takes a signal from it count for that process's own row.
constexpr PeriodicTimer IDLE_TIMERS[] = {
    {"TBI", 4, 1},              // the time-base interrupt's beat
    {"TimerServer", 4, 1},      // each beat, turned into the ticks of the time bases
    {"FPGASimulTimer", 4, 1},   // the simulated FPGA's step, the robot's axis pass within it
    {"DiagPWM", 48, 1},         // the PWM channels' sampling
    {"VeltoNmtProcess", 100, 2},
    {"VeltoRouterProc", 100, 1},
    {"VeltoRouterProc", 500, 1}, // the alive messages of the life list
    {"CanSlaveAdmin", 100, 1},
    {"LeakSensorProce", 100, 1},
    {"DQNProcess", 100, 1},
    {"PelkoRobot", 100, 1},      // the bed control's poll
    {"PelkoRobot", 100, 1},      // the acquisition signals that the raw-data timer hands on each tick
    {"PelkoSamplerMai", 100, 1}, // the same
    {"MoccaProcess", 100, 2},
    {"RepetitiveNotif", 100, 2}, // a 20 ms timer on the 100 ms time base
    {"RawDataTimerPro", 100, 2},
    {"RawDataManagerP", 100, 2}, // the raw-data timer's tick signal
    {"RawDataManagerP", 100, 1}, // the points that the robot makes of each acquisition signal
    {"ClockManager", 100, 1},    // the sequencer clock that runs
    {"RFTagHandler", 200, 1},    // a 200 ms timer on the 20 ms time base
    {"RFTagDriver", 200, 1},     // the standing tag job that an expiry starts
    {"RFTagHandler", 200, 1},    // that job's answer
    {"AliveLow", 200, 1},
    {"PelkoHost", 200, 1},       // the alive indicator, shown by the host's dialog
    {"AliveHigh", 500, 1},       // one round of its signal, the indicator every fifth
    {"TelnetServer", 500, 1},
    {"LanConnection", 500, 1},
    {"HybridCanConnec", 500, 1},
    {"DS1820", 1000, 1},
    {"FanHandler", 1000, 1},
    {"CanTraceProcess", 1000, 1},
    {"DynamicMiscMain", 1000, 2},
    {"DiagProcess", 1000, 2},    // the board temperature and the counters that its tick enters
    {"ResultDataSigna", 1000, 2},
};

using SteadyClock = std::chrono::steady_clock;

// A child program with its standard input kept open (PelkoHost ends with the end of its input), its
// standard output discarded or, with keepOutput, readable from output (with keepErrors, its error
// output too, on the same pipe).
struct Child
{
    pid_t pid = -1;
    int input = -1;
    int output = -1;

    Child(const std::vector<std::string>& arguments, bool keepOutput = false, bool keepErrors = false)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // Headless: without a display the program runs on the console.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) != 0)
                environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        int pipeEnds[2];
        int outputEnds[2] = {-1, -1};
        if (pipe2(pipeEnds, O_CLOEXEC) != 0 || (keepOutput && pipe2(outputEnds, O_CLOEXEC) != 0))
            return;
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid = fork();
        if (pid == 0)
        {
            dup2(pipeEnds[0], 0);
            dup2(keepOutput ? outputEnds[1] : null, 1);
            dup2(keepOutput && keepErrors ? outputEnds[1] : null, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(null);
        close(pipeEnds[0]);
        input = pipeEnds[1];
        if (keepOutput)
        {
            close(outputEnds[1]);
            output = outputEnds[0];
        }
    }
    ~Child()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (input >= 0)
            close(input);
        if (output >= 0)
            close(output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
};

std::string ownProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::vector<std::string> hostPrograms()
{
    const char* listed = std::getenv("PELKO_HOST_PROGRAMS");
    std::vector<std::string> programs;
    std::stringstream list(listed != nullptr ? listed : PELKO_HOST_PROGRAM);
    for (std::string program; std::getline(list, program, ':');)
    {
        if (!program.empty())
            programs.push_back(program);
    }
    return programs;
}

std::vector<std::string> hostArguments(const std::string& program, const TestFolder& root)
{
    return {program, "/ROOTDIR", root.Path(), "/AUTOSTART", "/IPADDR", "127.0.0.1"};
}

// Connects to the loopback port; -1 while nothing listens there.
int connectLoopback(uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return socket;
    close(socket);
    return -1;
}

// Connects as soon as the port listens and reads the prompt; false when it does not come within 10 s.
bool awaitPrompt(uint16_t port)
{
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(10);
    int socket = -1;
    while ((socket = connectLoopback(port)) < 0)
    {
        if (SteadyClock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    timeval timeout{10, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string text;
    char buffer[64];
    ssize_t received = 0;
    while (text.size() < PROMPT_LENGTH && (received = recv(socket, buffer, sizeof buffer, 0)) > 0)
        text.append(buffer, static_cast<size_t>(received));
    close(socket);
    return text == PROMPT;
}

// Reads the next whole line into line (without its end); false at the end of the output or when none
// comes by the deadline.
bool awaitAnyLine(int descriptor, std::string& line, std::string& pending, SteadyClock::time_point deadline)
{
    for (size_t end = pending.find('\n'); end == std::string::npos; end = pending.find('\n'))
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd readable{descriptor, POLLIN, 0};
        char buffer[4096];
        ssize_t count = 0;
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
            (count = read(descriptor, buffer, sizeof buffer)) <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(count));
    }
    const size_t end = pending.find('\n');
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

// Reads whole lines from the descriptor until one equals line (with prefix, begins with it); false at
// the end of the output or when it does not come within the wait. Bytes after that line stay in pending
// for the next call.
bool awaitLine(int descriptor, const std::string& line, std::string& pending, bool prefix = false,
               std::chrono::seconds wait = std::chrono::seconds(10))
{
    const SteadyClock::time_point deadline = SteadyClock::now() + wait;
    for (std::string next; awaitAnyLine(descriptor, next, pending, deadline);)
    {
        if (next.compare(0, line.size(), line) == 0 && (prefix || next.size() == line.size()))
            return true;
    }
    return false;
}

// Reads and drops the output of the program until the descriptor closes, so that the program never
// waits on a full pipe.
std::thread drainOutput(int descriptor)
{
    return std::thread([descriptor] {
        char buffer[4096];
        while (read(descriptor, buffer, sizeof buffer) > 0)
        {
        }
    });
}

// The CPU time of a process so far, from /proc/<pid>/stat (user and system time), in seconds.
double cpuSeconds(const std::string& process)
{
    std::ifstream stat("/proc/" + process + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int index = 3; fields >> field; ++index)
    {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15)
        {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuSeconds(pid_t pid)
{
    return cpuSeconds(std::to_string(pid));
}

// The context switches of one thread so far (/proc/<pid>/task/<tid>): its wake-ups.
unsigned long long taskSwitches(const std::filesystem::path& task)
{
    unsigned long long total = 0;
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// The context switches of all threads of a process so far: its wake-ups.
unsigned long long contextSwitches(pid_t pid)
{
    unsigned long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        total += taskSwitches(task.path());
    return total;
}

// The time all threads of a process have run on a processor so far (/proc/<pid>/task/<tid>/schedstat,
// in nanoseconds), in seconds: unlike the CPU time of stat, which the clock tick samples, it counts every
// short wake-up in full.
double runSeconds(pid_t pid)
{
    unsigned long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long ran = 0;
        if (schedstat >> ran)
            total += ran;
    }
    return static_cast<double>(total) / 1e9;
}

// A thread of a process: its name and its wake-ups so far.
struct TaskWakeups
{
    std::string name;
    unsigned long long switches = 0;
};

// The threads of a process by thread id.
std::map<std::string, TaskWakeups> taskWakeups(pid_t pid)
{
    std::map<std::string, TaskWakeups> tasks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    {
        std::ifstream comm(task.path() / "comm");
        TaskWakeups& entry = tasks[task.path().filename().string()];
        std::getline(comm, entry.name);
        entry.switches = taskSwitches(task.path());
    }
    return tasks;
}

// The wake-ups per second of each thread name of the process while it runs for the given time.
std::map<std::string, double> wakeupsByName(pid_t pid, int seconds)
{
    const std::map<std::string, TaskWakeups> before = taskWakeups(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::map<std::string, double> names;
    for (const auto& [thread, after] : taskWakeups(pid))
    {
        const auto earlier = before.find(thread);
        const unsigned long long start = earlier != before.end() ? earlier->second.switches : 0;
        if (after.switches > start)
            names[after.name] += static_cast<double>(after.switches - start) / seconds;
    }
    return names;
}

// Prints each thread name with its measured wake-ups per second beside those its timers explain, the
// largest excess first.
void printWakeupTable(const std::string& program, const std::map<std::string, double>& measured)
{
    struct Row
    {
        std::string owner;
        double measured = 0.0;
        double timers = 0.0;
    };
    std::map<std::string, Row> rows;
    for (const auto& [owner, wakeups] : measured)
        rows[owner] = {owner, wakeups, 0.0};
    for (const PeriodicTimer& timer : IDLE_TIMERS)
    {
        Row& row = rows[timer.owner];
        row.owner = timer.owner;
        row.timers += 1000.0 * timer.processes / timer.periodMs;
    }
    std::vector<Row> sorted;
    for (const auto& [owner, row] : rows)
        sorted.push_back(row);
    std::sort(sorted.begin(), sorted.end(),
              [](const Row& a, const Row& b) { return a.measured - a.timers > b.measured - b.timers; });
    std::fprintf(stderr, "wake-ups/s of %s by thread name (measured, its timers, excess):\n", program.c_str());
    for (const Row& row : sorted)
        std::fprintf(stderr, "  %-16s %8.1f %8.1f %8.1f\n", row.owner.c_str(), row.measured, row.timers,
                     row.measured - row.timers);
}

// The CPU time of one thread of a process so far, from /proc/<pid>/task/<tid>/stat, in seconds.
double threadCpuSeconds(pid_t pid, long thread)
{
    return cpuSeconds(std::to_string(pid) + "/task/" + std::to_string(thread));
}

// The thread id that "OS_ProcessTable()" lists for the process name ("0x<pid> - <thread id> - <name>"),
// typed into the program's shell; 0 when the table does not list it.
long threadOfProcess(Child& host, std::string& pending, const std::string& name)
{
    const std::string command = "call OS_ProcessTable()\nidn\n";
    if (write(host.input, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
        return 0;
    long thread = 0;
    const std::string suffix = " - " + name;
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(10);
    for (std::string line;
         awaitAnyLine(host.output, line, pending, deadline) && line.find("CoreSystem IDN") == std::string::npos;)
    {
        const size_t first = line.find(" - ");
        if (line.rfind("0x", 0) == 0 && first != std::string::npos && line.size() > suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            thread = std::stol(line.substr(first + 3));
    }
    return thread;
}

void IdleCpu(benchmark::State& state, const std::string& program)
{
    for (auto _ : state)
    {
        if (connectLoopback(TELNET_PORT) >= 0)
        {
            state.SkipWithError("port 23 is served by another program");
            return;
        }
        const TestFolder root("PelkoHostBench");
        Child host(hostArguments(program, root));
        Child beat({ownProgram(), BARE_BEAT});
        Child fanout({ownProgram(), BARE_FANOUT});
        if (!awaitPrompt(TELNET_PORT))
        {
            state.SkipWithError("no telnet prompt from the program");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(SETTLE_SECONDS));
        const double hostStart = cpuSeconds(host.pid);
        const double beatStart = cpuSeconds(beat.pid);
        const double fanoutStart = cpuSeconds(fanout.pid);
        const unsigned long long switchesStart = contextSwitches(host.pid);
        std::this_thread::sleep_for(std::chrono::seconds(SAMPLE_SECONDS));
        state.counters["host_cpu_%"] = 100.0 * (cpuSeconds(host.pid) - hostStart) / SAMPLE_SECONDS;
        state.counters["beat_cpu_%"] = 100.0 * (cpuSeconds(beat.pid) - beatStart) / SAMPLE_SECONDS;
        state.counters["fanout_cpu_%"] = 100.0 * (cpuSeconds(fanout.pid) - fanoutStart) / SAMPLE_SECONDS;
        state.counters["host_wakeups/s"] =
            static_cast<double>(contextSwitches(host.pid) - switchesStart) / SAMPLE_SECONDS;
    }
}

// The idle program beside the floor of its periodic timers: the tables go to the error output, the
// figures of both processes into the counters.
void IdleFloor(benchmark::State& state, const std::string& program)
{
    for (auto _ : state)
    {
        if (connectLoopback(TELNET_PORT) >= 0)
        {
            state.SkipWithError("port 23 is served by another program");
            return;
        }
        const TestFolder root("PelkoHostBench");
        Child host(hostArguments(program, root));
        if (!awaitPrompt(TELNET_PORT))
        {
            state.SkipWithError("no telnet prompt from the program");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_AFTER_START_SECONDS));
        printWakeupTable(program, wakeupsByName(host.pid, TABLE_SECONDS));
        std::vector<std::string> floorArguments{ownProgram(), BARE_TIMERS};
        std::fprintf(stderr, "periodic timers (owner, period ms, processes):\n");
        for (const PeriodicTimer& timer : IDLE_TIMERS)
        {
            std::fprintf(stderr, "  %-16s %6u %3d\n", timer.owner, timer.periodMs, timer.processes);
            for (int process = 0; process < timer.processes; ++process)
                floorArguments.push_back(std::to_string(timer.periodMs * 1000L));
        }
        Child floor(floorArguments);
        std::this_thread::sleep_for(std::chrono::seconds(SETTLE_SECONDS));
        const double hostStart = runSeconds(host.pid);
        const double floorStart = runSeconds(floor.pid);
        const unsigned long long hostSwitches = contextSwitches(host.pid);
        const unsigned long long floorSwitches = contextSwitches(floor.pid);
        std::this_thread::sleep_for(std::chrono::seconds(SAMPLE_SECONDS));
        const double hostCpu = 100.0 * (runSeconds(host.pid) - hostStart) / SAMPLE_SECONDS;
        const double floorCpu = 100.0 * (runSeconds(floor.pid) - floorStart) / SAMPLE_SECONDS;
        state.counters["timers"] = static_cast<double>(floorArguments.size() - 2);
        state.counters["host_cpu_%"] = hostCpu;
        state.counters["floor_cpu_%"] = floorCpu;
        state.counters["host/floor"] = floorCpu > 0.0 ? hostCpu / floorCpu : 0.0;
        state.counters["host_wakeups/s"] =
            static_cast<double>(contextSwitches(host.pid) - hostSwitches) / SAMPLE_SECONDS;
        state.counters["floor_wakeups/s"] =
            static_cast<double>(contextSwitches(floor.pid) - floorSwitches) / SAMPLE_SECONDS;
    }
}

void StartToTelnetPrompt(benchmark::State& state, const std::string& program)
{
    for (auto _ : state)
    {
        if (connectLoopback(TELNET_PORT) >= 0)
        {
            state.SkipWithError("port 23 is served by another program");
            return;
        }
        const TestFolder root("PelkoHostBench");
        const SteadyClock::time_point started = SteadyClock::now();
        Child host(hostArguments(program, root));
        if (!awaitPrompt(TELNET_PORT))
        {
            state.SkipWithError("no telnet prompt from the program");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
}

// Starts the program on the root folder and waits until its start is done; the time from START to then,
// or a negative one when the program did not get there.
double timeStart(const std::string& program, const TestFolder& root)
{
    Child host(hostArguments(program, root), true);
    std::string pending;
    if (!awaitLine(host.output, "Status: Initializing ...", pending))
        return -1;
    const SteadyClock::time_point started = SteadyClock::now();
    if (!awaitLine(host.output, "Status: ", pending))
        return -1;
    return std::chrono::duration<double>(SteadyClock::now() - started).count();
}

// Each start on a root folder that a first, unmeasured start has filled, as the program mostly starts.
void StartToAllInitPhases(benchmark::State& state, const std::string& program)
{
    const TestFolder root("PelkoHostBench");
    if (timeStart(program, root) < 0)
    {
        state.SkipWithError("the program did not finish its first start");
        return;
    }
    for (auto _ : state)
    {
        const double seconds = timeStart(program, root);
        if (seconds < 0)
        {
            state.SkipWithError("the program did not finish its start");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// A start with a slave on the command line: the time from START to the slave's hosted core's INIT
// phase 6 as the iteration's, the end of the module's own cores' START beside it.
void StartToSlaveInitPhase6(benchmark::State& state, const std::string& program)
{
    constexpr char SLAVE[] = "P5107K-R:DEAAB09100";
    const TestFolder root("PelkoHostBench");
    std::vector<std::string> arguments = hostArguments(program, root);
    arguments.insert(arguments.end(), {"/SLAVE", SLAVE});
    double moduleSeconds = 0;
    for (auto _ : state)
    {
        Child host(arguments, true, true);
        std::string pending;
        if (!awaitLine(host.output, "Status: Initializing ...", pending))
        {
            state.SkipWithError("the program did not start its cores");
            return;
        }
        const SteadyClock::time_point started = SteadyClock::now();
        if (!awaitLine(host.output, "Status: ", pending))
        {
            state.SkipWithError("the program did not finish its start");
            return;
        }
        moduleSeconds += std::chrono::duration<double>(SteadyClock::now() - started).count();
        if (!awaitLine(host.output, "INIT: (6) send to P5107K-R_DEAAB09100Manager", pending, true,
                       std::chrono::seconds(60)))
        {
            state.SkipWithError("the slave's core did not reach INIT phase 6");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
    state.counters["module_start_ms"] = 1000.0 * moduleSeconds / static_cast<double>(state.iterations());
}

// Makes the root's next start a debug program as its users do: a first start writes the version files,
// then the module core's shell forces the debug revision.
bool forceDebugRevision(const std::string& program, const TestFolder& root)
{
    Child first(hostArguments(program, root), true, true);
    std::string pending;
    if (!awaitLine(first.output, "Status: Initializing ...", pending) || !awaitLine(first.output, "Status: ", pending))
        return false;
    const std::string lines = "bshell 4\nton\ncall ModuleForceDebugRevision(1)\n";
    if (write(first.input, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
        return false;
    return awaitLine(first.output, "  state: enabled for", pending, true);
}

// A hosted slave module: the time from its core's INIT phase 1 to the end of its INIT phase 6, in which its
// main sends its built-in sequencer program to the parser. A debug-only model runs in a debug program.
void HostedCoreInitPhases(benchmark::State& state, const std::string& program, const std::string& type, bool debugOnly)
{
    const TestFolder root("PelkoHostBench");
    if (debugOnly && !forceDebugRevision(program, root))
    {
        state.SkipWithError("the debug revision could not be forced");
        return;
    }
    std::vector<std::string> arguments = hostArguments(program, root);
    arguments.insert(arguments.end(), {"/SLAVE", type + ":DEAAB09100"});
    for (auto _ : state)
    {
        Child host(arguments, true, true);
        std::string pending;
        if (!awaitLine(host.output, "INIT: (1) send to " + type + "_DEAAB09100", pending, true,
                       std::chrono::seconds(60)))
        {
            state.SkipWithError("the hosted core did not begin its INIT phase 1");
            return;
        }
        const SteadyClock::time_point started = SteadyClock::now();
        if (!awaitLine(host.output, "INIT: (6) send to " + type + "_DEAAB09100Manager", pending, true,
                       std::chrono::seconds(60)))
        {
            state.SkipWithError("the hosted core did not reach the end of INIT phase 6");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
}

// Two idle column thermostats: the program's CPU seconds per minute with the two hosted cores beside the
// same program without them, each sampled over 30 s once its start is done.
void IdleThermostats(benchmark::State& state, const std::string& program)
{
    const char* const slaves[] = {"P5110K:DEAAB09101", "P5111K:DEAAB09102"};
    for (auto _ : state)
    {
        for (const bool withThermostats : {false, true})
        {
            const TestFolder root("PelkoHostBench");
            std::vector<std::string> arguments = hostArguments(program, root);
            if (withThermostats)
                for (const char* slave : slaves)
                    arguments.insert(arguments.end(), {"/SLAVE", slave});
            Child host(arguments, true, true);
            std::string pending;
            const std::string last = withThermostats ? "INIT: (6) send to P5111K_DEAAB09102Manager"
                                                     : "INIT: (6) send to P5163K_LocalManager";
            if (!awaitLine(host.output, last, pending, true, std::chrono::seconds(120)))
            {
                state.SkipWithError("the program did not end its start");
                return;
            }
            std::this_thread::sleep_for(std::chrono::seconds(SETTLE_SECONDS));
            const double start = cpuSeconds(host.pid);
            std::this_thread::sleep_for(std::chrono::seconds(SAMPLE_SECONDS));
            state.counters[withThermostats ? "with_thermostats_cpu_s/min" : "without_cpu_s/min"] =
                (cpuSeconds(host.pid) - start) * 60.0 / SAMPLE_SECONDS;
        }
    }
}

// From START to the end of the robot module's INIT phase 6: the init signal of phase 6 reaches the
// module and the module hands it on.
void StartToRobotInitPhase6(benchmark::State& state, const std::string& program)
{
    const TestFolder root("PelkoHostBench");
    for (auto _ : state)
    {
        Child host(hostArguments(program, root), true, true);
        std::string pending;
        if (!awaitLine(host.output, "Status: Initializing ...", pending))
        {
            state.SkipWithError("the program did not start its cores");
            return;
        }
        const SteadyClock::time_point started = SteadyClock::now();
        if (!awaitLine(host.output, "INIT: (6) send to PelkoRobot ", pending, true) ||
            !awaitLine(host.output, "INIT: (6) send to ", pending, true))
        {
            state.SkipWithError("the robot module did not end its INIT phase 6");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
}

// The "PelkoRobot" thread's CPU once the start is done, the module's start-up delay is over and its
// acquisition channels sample on every robot interrupt, beside the whole program's.
void RobotThreadCpu(benchmark::State& state, const std::string& program)
{
    constexpr int ROBOT_SETTLE_SECONDS = 8;
    for (auto _ : state)
    {
        const TestFolder root("PelkoHostBench");
        Child host(hostArguments(program, root), true, true);
        std::string pending;
        if (!awaitLine(host.output, "Status: Initializing ...", pending) || !awaitLine(host.output, "Status: ", pending))
        {
            state.SkipWithError("the program did not finish its start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(ROBOT_SETTLE_SECONDS));
        const long robot = threadOfProcess(host, pending, "PelkoRobot");
        if (robot == 0)
        {
            state.SkipWithError("the process table lists no PelkoRobot");
            return;
        }
        std::thread drain = drainOutput(host.output);
        const double robotStart = threadCpuSeconds(host.pid, robot);
        const double hostStart = cpuSeconds(host.pid);
        std::this_thread::sleep_for(std::chrono::seconds(SAMPLE_SECONDS));
        state.counters["robot_thread_cpu_%"] = 100.0 * (threadCpuSeconds(host.pid, robot) - robotStart) / SAMPLE_SECONDS;
        state.counters["host_cpu_%"] = 100.0 * (cpuSeconds(host.pid) - hostStart) / SAMPLE_SECONDS;
        kill(host.pid, SIGKILL);
        drain.join();
    }
}

void BareStartToPrompt(benchmark::State& state)
{
    for (auto _ : state)
    {
        const SteadyClock::time_point started = SteadyClock::now();
        Child bare({ownProgram(), BARE_PROMPT});
        if (!awaitPrompt(BARE_PROMPT_PORT))
        {
            state.SkipWithError("no prompt from the bare process");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
}

// The bare reference processes, run as children of this program.

// Sleeps until due, advanced by period first.
void sleepPeriod(timespec& due, long period)
{
    due.tv_nsec += period;
    while (due.tv_nsec >= 1000000000L)
    {
        due.tv_nsec -= 1000000000L;
        ++due.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
}

[[noreturn]] void runBareBeat()
{
    std::thread beat([] {
        timespec due{};
        clock_gettime(CLOCK_MONOTONIC, &due);
        for (;;)
            sleepPeriod(due, BEAT_NS);
    });
    beat.join();
    std::exit(0);
}

// One thread that wakes every 100 ms and posts a word to the mailbox of each of eleven threads, which
// take it and wait again.
[[noreturn]] void runBareFanout()
{
    std::vector<std::unique_ptr<BareMailbox>> boxes;
    std::vector<std::thread> clients;
    for (int index = 0; index < FANOUT_CLIENTS; ++index)
    {
        BareMailbox& box = *boxes.emplace_back(std::make_unique<BareMailbox>());
        clients.emplace_back([&box] {
            for (;;)
                (void)box.Take();
        });
    }
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;)
    {
        sleepPeriod(due, FANOUT_NS);
        for (auto& box : boxes)
            box->Post(1);
    }
}

// One thread per period (in microseconds) that wakes at exactly that period and does nothing else.
[[noreturn]] void runBareTimers(int count, char** periods)
{
    std::vector<std::thread> timers;
    for (int index = 0; index < count; ++index)
    {
        const long period = std::atol(periods[index]) * 1000L;
        timers.emplace_back([period] {
            timespec due{};
            clock_gettime(CLOCK_MONOTONIC, &due);
            for (;;)
                sleepPeriod(due, period);
        });
    }
    pause();
    std::exit(0);
}

[[noreturn]] void runBarePrompt()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(BARE_PROMPT_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 5) != 0)
        std::exit(1);
    const int client = accept(listener, nullptr, nullptr);
    if (client >= 0 && write(client, PROMPT, PROMPT_LENGTH) == static_cast<ssize_t>(PROMPT_LENGTH))
        shutdown(client, SHUT_WR);
    pause();
    std::exit(0);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], BARE_BEAT) == 0)
        runBareBeat();
    if (argc > 1 && std::strcmp(argv[1], BARE_PROMPT) == 0)
        runBarePrompt();
    if (argc > 1 && std::strcmp(argv[1], BARE_FANOUT) == 0)
        runBareFanout();
    if (argc > 1 && std::strcmp(argv[1], BARE_TIMERS) == 0)
        runBareTimers(argc - 2, argv + 2);
    for (const std::string& program : hostPrograms())
    {
        benchmark::RegisterBenchmark(("IdleCpu/" + program).c_str(), IdleCpu, program)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("IdleThermostats/" + program).c_str(), IdleThermostats, program)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("IdleFloor/" + program).c_str(), IdleFloor, program)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StartToTelnetPrompt/" + program).c_str(), StartToTelnetPrompt, program)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("StartToAllInitPhases/" + program).c_str(), StartToAllInitPhases, program)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("StartToRobotInitPhase6/" + program).c_str(), StartToRobotInitPhase6, program)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("RobotThreadCpu/" + program).c_str(), RobotThreadCpu, program)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StartToSlaveInitPhase6/" + program).c_str(), StartToSlaveInitPhase6, program)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        // The cluster valve "P5101K" is hosted by debug programs only.
        const struct
        {
            const char* type;
            bool debugOnly;
        } hosted[] = {{"P5108K", false}, {"P5107K", false}, {"P5109K", false}, {"P5110K", false},
                     {"P5112K", false}, {"P5113K", false}, {"P5101K", true}};
        for (const auto& each : hosted)
            benchmark::RegisterBenchmark(("HostedCoreInitPhases/" + std::string(each.type) + "/" + program).c_str(),
                                         HostedCoreInitPhases, program, std::string(each.type), each.debugOnly)
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    }
    benchmark::RegisterBenchmark("BareStartToPrompt", BareStartToPrompt)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
