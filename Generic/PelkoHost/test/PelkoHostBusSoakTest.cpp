#include "BusNoise.h"
#include "ChildProcess.h"
#include "ResidentMemory.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "SanitizerBuild.h"
#include "TextOccurrences.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// Bus noise from the one LAN client of port 9101 while three slaves are hosted, of each kind (random
// bytes, mutated copies of the program's own traffic, its descriptors with random data, a mix): it
// restarts the nodes of the program's cores, takes the hosted cores down and has them made again. The
// program stays up through it, keeps its memory bounded, and once the noise stops its module cores and
// the hosted slaves come back into the command protocol's module list.
namespace
{
constexpr unsigned ADDRESS = 199;
constexpr uint16_t LAN_PORT = 9101;
constexpr size_t MESSAGE_SIZE = 10;
constexpr uint32_t SEED = 3;
// The least of the program's own traffic that the hub must have relayed before the noise.
constexpr size_t MIN_RECORDED = 50;
// About 9,000 messages a second, in bursts of 90 every 10 ms, for at most the time bound.
constexpr size_t BURST = 90;
constexpr auto BURST_PERIOD = std::chrono::milliseconds(10);
constexpr size_t MESSAGES = 72000;
constexpr auto SOAK_BOUND = std::chrono::seconds(10);
// A slave whose core was taken down announces itself again once its host has been silent for 50 s; the
// cores are then made one after another, each over its phases.
constexpr int COME_BACK_WAIT_MS = 180000;
// The last DEINIT phase of a hosted core's manager: the core is taken down.
constexpr char TAKEN_DOWN[] = "DINI: (6) send to P510";
// Copies of a node's own messages come back by the thousand; the finding of a node of its identity is
// said at most once a second for each of its three texts and each of the five nodes, while the noise
// lasts and a little after.
constexpr char IDENTICAL_NODE[] = "identical node on bus";
constexpr size_t IDENTICAL_NODE_LINES = 3 * 5 * static_cast<size_t>(SOAK_BOUND.count() + 5);

const std::vector<std::string> SLAVE_TYPES = {"P5107K", "P5108K", "P5109K"};

// Under the thread sanitizer the program's resident memory also holds the sanitizer's own records of
// every thread and lock it has seen, and each hosted core made again after a take-down brings new ones:
// the bound on the growth is checked where what stays resident is what the program itself holds.
constexpr bool RESIDENT_IS_THE_PROGRAMS = !THREAD_SANITIZER_BUILD;

// The LAN client of the program's port 9101: sends noise and reads (and drops) every bus message the port
// relays meanwhile, so that it never falls behind. Used on the test's thread.
class BusNoiseClient
{
public:
    explicit BusNoiseClient(const std::string& address) : socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(LAN_PORT);
        peer.sin_addr.s_addr = inet_addr(address.c_str());
        connected = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~BusNoiseClient()
    {
        if (socket >= 0)
            ::close(socket);
    }
    BusNoiseClient(const BusNoiseClient&) = delete;
    BusNoiseClient& operator=(const BusNoiseClient&) = delete;

    bool Connected() const { return connected; }

    // Sends count messages of the noise in bursts, or fewer when the bound passes or the connection
    // fails: the messages sent.
    size_t Send(BusNoise& noise, size_t count, std::chrono::steady_clock::duration bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        size_t sent = 0;
        auto next = std::chrono::steady_clock::now();
        while (connected && sent < count && std::chrono::steady_clock::now() < end)
        {
            std::string burst;
            for (size_t i = 0; i < BURST; ++i)
            {
                const BusNoise::Message message = noise.Next();
                burst.append(message.begin(), message.end());
            }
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

// How often part occurs in text.
// One kind of noise, which also names the root folder of the program that hears it.
struct NoiseCase
{
    const char* name;
    BusNoise::Kind kind;
};

void PrintTo(const NoiseCase& noiseCase, std::ostream* out)
{
    *out << noiseCase.name;
}

class PelkoHostBusSoakTest : public ::testing::TestWithParam<NoiseCase>
{
};

TEST_P(PelkoHostBusSoakTest, SeededBusNoiseLeavesTheProgramUpWithItsCoresAndHostedSlaves)
{
    const NoiseCase& noiseCase = GetParam();
    RunningSlaveHost started(std::string("PelkoHostBusSoak") + noiseCase.name, ADDRESS, SLAVE_TYPES, false,
                             MemoryMeasureEnvironment(), true);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    ChildProcess& program = started.host.Program();
    std::vector<std::string> modules = {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE};
    for (size_t place = 0; place < SLAVE_TYPES.size(); ++place)
        modules.push_back(SLAVE_TYPES[place] + ":" + RunningSlaveHost::SlaveSerial(place));
    ASSERT_TRUE(ModulesListed(program, modules, RunningHost::START_WAIT_MS));
    const size_t residentBefore = ResidentMegabytes(program.Pid());

    // The program's own traffic since its start: finding its numbers, announcing its nodes, its slaves
    // announcing themselves and being claimed.
    ASSERT_TRUE(started.recorder->Connected());
    std::vector<BusNoise::Message> recorded = started.recorder->Stop();
    ASSERT_LT(MIN_RECORDED, recorded.size()) << "the hub relayed little of the program's traffic";
    BusNoiseClient client(started.host.Address());
    ASSERT_TRUE(client.Connected());
    BusNoise noise(noiseCase.kind, SEED, std::move(recorded));
    const size_t sent = client.Send(noise, MESSAGES, SOAK_BOUND);
    EXPECT_GT(sent, MESSAGES / 4) << "the port stopped taking messages";
    const auto noiseEnded = std::chrono::steady_clock::now();

    // A program that has ended brings nothing back: the test ends at once.
    ASSERT_EQ(-1, program.WaitForEnd(20)) << "the program ended: " << program.ErrorOutput();
    const size_t residentAfter = ResidentMegabytes(program.Pid());
    if (RESIDENT_IS_THE_PROGRAMS)
    {
        EXPECT_LE(residentAfter, residentBefore + GROWTH_LIMIT_MB);
    }
    EXPECT_TRUE(ModulesListed(program, modules, COME_BACK_WAIT_MS));
    const auto cameBack =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - noiseEnded);
    const size_t takenDown = Occurrences(program.ErrorOutput(), TAKEN_DOWN);
    EXPECT_GT(takenDown, 0u) << "the noise took no hosted core down";
    EXPECT_LE(Occurrences(program.ErrorOutput(), IDENTICAL_NODE), IDENTICAL_NODE_LINES);
    std::cout << noiseCase.name << ", seed " << SEED << ": " << sent << " messages, " << takenDown
              << " hosted cores taken down, the module list whole " << cameBack.count()
              << " s after the noise, resident " << residentBefore << " MB before and " << residentAfter
              << " MB after" << std::endl;
    EXPECT_EQ(0, started.host.Stop()) << program.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(NoiseKinds, PelkoHostBusSoakTest,
                         ::testing::Values(NoiseCase{"RandomBytes", BusNoise::Kind::RANDOM_BYTES},
                                           NoiseCase{"MutatedCopies", BusNoise::Kind::MUTATED_COPIES},
                                           NoiseCase{"RandomData", BusNoise::Kind::RANDOM_DATA},
                                           NoiseCase{"Mix", BusNoise::Kind::MIX}),
                         [](const ::testing::TestParamInfo<NoiseCase>& info) { return std::string(info.param.name); });
}  // namespace
