#include "ChildProcess.h"
#include "ResidentMemory.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

// Random bus messages from the one LAN client of port 9101 while three slaves are hosted: they restart
// the nodes of the program's cores, take the hosted cores down and have them made again. The program
// stays up through them, keeps its memory bounded, and once the messages stop its module cores and the
// hosted slaves come back into the command protocol's module list.
namespace
{
constexpr unsigned ADDRESS = 199;
constexpr uint16_t LAN_PORT = 9101;
constexpr size_t MESSAGE_SIZE = 10;
constexpr uint32_t SEED = 3;
// About 9,000 messages a second, in bursts of 90 every 10 ms, for at most the time bound.
constexpr size_t BURST = 90;
constexpr auto BURST_PERIOD = std::chrono::milliseconds(10);
constexpr size_t MESSAGES = 72000;
constexpr auto SOAK_BOUND = std::chrono::seconds(10);
// A slave whose core was taken down announces itself again once its host has been silent for 50 s; the
// cores are then made one after another, each over its phases.
constexpr int COME_BACK_WAIT_MS = 100000;
// The last DEINIT phase of a hosted core's manager: the core is taken down.
constexpr char TAKEN_DOWN[] = "DINI: (6) send to P510";

const std::vector<std::string> SLAVE_TYPES = {"P5107K", "P5108K", "P5109K"};

// Under the thread sanitizer the program's resident memory also holds the sanitizer's own records of
// every thread and lock it has seen, and each hosted core made again after a take-down brings new ones:
// the bound on the growth is checked where what stays resident is what the program itself holds.
#if defined(__SANITIZE_THREAD__)
constexpr bool RESIDENT_IS_THE_PROGRAMS = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool RESIDENT_IS_THE_PROGRAMS = false;
#else
constexpr bool RESIDENT_IS_THE_PROGRAMS = true;
#endif
#else
constexpr bool RESIDENT_IS_THE_PROGRAMS = true;
#endif

// The LAN client of the program's port 9101: sends seeded random messages and reads (and drops) every
// bus message the port relays to it, so that it never falls behind. Used on the test's thread.
class RandomBusClient
{
public:
    RandomBusClient(const std::string& address, uint32_t seed) : socket(::socket(AF_INET, SOCK_STREAM, 0)), random(seed)
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(LAN_PORT);
        peer.sin_addr.s_addr = inet_addr(address.c_str());
        connected = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~RandomBusClient()
    {
        if (socket >= 0)
            ::close(socket);
    }
    RandomBusClient(const RandomBusClient&) = delete;
    RandomBusClient& operator=(const RandomBusClient&) = delete;

    bool Connected() const { return connected; }

    // Sends count messages in bursts, or fewer when the bound passes or the connection fails: the
    // messages sent.
    size_t Send(size_t count, std::chrono::steady_clock::duration bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        size_t sent = 0;
        auto next = std::chrono::steady_clock::now();
        while (connected && sent < count && std::chrono::steady_clock::now() < end)
        {
            std::string burst;
            for (size_t i = 0; i < BURST * MESSAGE_SIZE; ++i)
                burst += static_cast<char>(random() & 0xFF);
            if (!SendAll(burst))
                break;
            sent += BURST;
            next += BURST_PERIOD;
            // The pause between bursts reads what the port relays.
            while (connected && std::chrono::steady_clock::now() < next)
                Drain(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           next - std::chrono::steady_clock::now())
                                           .count()));
        }
        return sent;
    }

private:
    bool SendAll(const std::string& bytes)
    {
        size_t at = 0;
        while (connected && at < bytes.size())
        {
            pollfd ready{socket, POLLIN | POLLOUT, 0};
            if (::poll(&ready, 1, 1000) != 1)
                return false;
            if ((ready.revents & POLLIN) != 0)
                Drain(0);
            if ((ready.revents & POLLOUT) == 0)
                continue;
            const ssize_t count = ::send(socket, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            at += static_cast<size_t>(count);
        }
        return connected;
    }
    void Drain(int waitMs)
    {
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, waitMs < 0 ? 0 : waitMs) != 1)
            return;
        char buffer[65536];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0)
            connected = false;
    }

    int socket;
    bool connected = false;
    std::mt19937 random;
};

// The module list of the command protocol that "TavokModules()" writes: the command handler writes it on
// its own thread, its rows between the header and an empty line.
std::string ModuleList(ChildProcess& program)
{
    static const std::string HEADER = "----- LIST OF MODULES -----\n\n";
    const size_t from = program.ErrorOutput().size();
    program.Type("call TavokModules()");
    if (!program.WaitForErrorTextAfter(HEADER, from))
        return "";
    const size_t rows = program.ErrorOutput().find(HEADER, from) + HEADER.size();
    if (!program.WaitForErrorTextAfter("\n\n", rows))
        return "";
    return program.ErrorOutput().substr(rows, program.ErrorOutput().find("\n\n", rows) - rows);
}

// Whether the module list names each of the wanted modules within waitMs, asked again every half second.
bool ModulesListed(ChildProcess& program, const std::vector<std::string>& wanted, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;)
    {
        const std::string modules = ModuleList(program);
        bool all = true;
        for (const std::string& module : wanted)
            all = all && modules.find(module) != std::string::npos;
        if (all)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ADD_FAILURE() << "not all of the modules are listed: " << modules;
            return false;
        }
        (void)program.WaitForErrorText("\x01", 500);
    }
}

TEST(PelkoHostBusSoakTest, SeededRandomBusMessagesLeaveTheProgramUpWithItsCoresAndHostedSlaves)
{
    RunningSlaveHost started("PelkoHostBusSoak", ADDRESS, SLAVE_TYPES, false, MemoryMeasureEnvironment());
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    ChildProcess& program = started.host.Program();
    std::vector<std::string> modules = {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE};
    for (size_t place = 0; place < SLAVE_TYPES.size(); ++place)
        modules.push_back(SLAVE_TYPES[place] + ":" + RunningSlaveHost::SlaveSerial(place));
    ASSERT_TRUE(ModulesListed(program, modules, RunningHost::START_WAIT_MS));
    const size_t residentBefore = ResidentMegabytes(program.Pid());

    RandomBusClient client(started.host.Address(), SEED);
    ASSERT_TRUE(client.Connected());
    const size_t sent = client.Send(MESSAGES, SOAK_BOUND);
    EXPECT_GT(sent, MESSAGES / 4) << "the port stopped taking messages";

    EXPECT_EQ(-1, program.WaitForEnd(20)) << "the program ended: " << program.ErrorOutput();
    if (RESIDENT_IS_THE_PROGRAMS)
    {
        EXPECT_LE(ResidentMegabytes(program.Pid()), residentBefore + GROWTH_LIMIT_MB);
    }
    EXPECT_TRUE(ModulesListed(program, modules, COME_BACK_WAIT_MS));
    size_t takenDown = 0;
    const std::string& output = program.ErrorOutput();
    for (size_t at = output.find(TAKEN_DOWN); at != std::string::npos; at = output.find(TAKEN_DOWN, at + 1))
        ++takenDown;
    EXPECT_GT(takenDown, 0u) << "the messages took no hosted core down";
    std::cout << "seed " << SEED << ": " << sent << " messages, " << takenDown << " hosted cores taken down" << std::endl;
    EXPECT_EQ(0, started.host.Stop()) << program.ErrorOutput();
}
}  // namespace
