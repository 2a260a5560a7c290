#include "BusRecorder.h"
#include "ChildProcess.h"
#include "RunningHub.h"
#include "TavokPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"
#include "VeltoTiming.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <csignal>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

// Several instances of the program on one bus, from outside: the hub relays between them, each
// instance's dynamic cores take node numbers and keep a life list, read through the debug shell.
// Every test runs on a pipe of its own; each instance has a root folder and serial number of its own.
namespace
{
// Generous bounds for a loaded machine; the bus itself needs a few seconds at most.
constexpr int START_WAIT_MS = 30000;
constexpr int BUS_WAIT_MS = 30000;

// The block of the first dynamic core (main, registry and static core come first).
constexpr int FIRST_CORE_BLOCK = 4;

std::string PipeName(const std::string& test)
{
    return "HostBus-" + std::to_string(getpid()) + "-" + test;
}

std::string Serial(int index)
{
    return "DEAAB0000" + std::to_string(index + 1);
}

// One instance with both dynamic cores (the full module type), so that it has two bus nodes. Its
// servers listen on an address of its own (TestAddress from firstAddress on, one per index), so that
// instances and tests side by side never share a port.
// Without a controller port unless the test gives other arguments.
// Launch and Ready apart let several instances start side by side; the serial is that of serialIndex.
std::unique_ptr<ChildProcess> LaunchHost(const std::string& pipe, const TestFolder& root, int address, int serialIndex,
                                         const std::vector<std::string>& more = {"/NOCAP"})
{
    std::vector<std::string> arguments{"/ROOTDIR", root.Path(), "/AUTOSTART", "/PIPE", pipe, "/TYPE", "P5160K",
                                       "/SERIAL", Serial(serialIndex), "/IPADDR",
                                       TestAddress(static_cast<unsigned>(address))};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return std::make_unique<ChildProcess>(PELKO_HOST_PROGRAM, arguments);
}

// Waits until the instance runs; the shell's answers come on the first dynamic core's trace.
void ReadyHost(ChildProcess& host)
{
    EXPECT_TRUE(host.WaitForOutputLine("Status: ", START_WAIT_MS)) << host.Output() << host.ErrorOutput();
    host.Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    host.Type("ton");
}

std::unique_ptr<ChildProcess> StartHost(const std::string& pipe, const TestFolder& root, int firstAddress, int index,
                                        const std::vector<std::string>& more = {"/NOCAP"})
{
    std::unique_ptr<ChildProcess> host = LaunchHost(pipe, root, firstAddress + index, index, more);
    ReadyHost(*host);
    return host;
}

// What one instance's first dynamic core knows of the bus: its own node number (-1 while it has
// none) and its life list as "type:serial" by node number.
struct BusView
{
    int ownNode = -1;
    std::map<int, std::string> nodes;
};

// Calls a shell function once and gives what it wrote up to its end line; false when it does not end.
bool AskShell(ChildProcess& host, const std::string& call, const std::string& function, std::string& answer)
{
    const std::string done = "Successfully executed '" + function + "'";
    const size_t from = host.ErrorOutput().size();
    host.Type("call " + call);
    size_t end = std::string::npos;
    for (int round = 0; round < 100 && end == std::string::npos; ++round)
    {
        host.WaitForErrorText("never", 100);
        end = host.ErrorOutput().find(done, from);
    }
    if (end == std::string::npos)
        return false;
    answer = host.ErrorOutput().substr(from, end - from);
    return true;
}

// Asks the life list once; false when no answer comes.
bool AskLifeList(ChildProcess& host, BusView& view)
{
    std::string answer;
    if (!AskShell(host, "VeltoNmtList(" + std::to_string(FIRST_CORE_BLOCK) + ")", "VeltoNmtList(blockID)", answer))
        return false;
    view = BusView();
    std::smatch match;
    if (std::regex_search(answer, match, std::regex("Local number: +([0-9]+)\n")))
        view.ownNode = std::stoi(match[1]);
    const std::regex entry("\n *([0-9]+), 0x[0-9A-F]+, 0x[0-9A-F]+, 0x[0-9A-F]+, 0x[0-9A-F]+, ([^,\n]+), ([^,\n]+)");
    for (std::sregex_iterator it(answer.begin(), answer.end(), entry), last; it != last; ++it)
        view.nodes[std::stoi((*it)[1])] = (*it)[2].str() + ":" + (*it)[3].str();
    return true;
}

// Asks again and again until the view holds; the last view in any case.
template <typename Holds>
BusView WaitForView(ChildProcess& host, Holds holds)
{
    BusView view;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (AskLifeList(host, view) && holds(view))
            break;
        host.WaitForErrorText("never", 200);
    }
    return view;
}

// The node numbers of both cores of every instance in the list (-1 for a missing one).
std::map<std::string, int> NumbersOf(const BusView& view)
{
    std::map<std::string, int> numbers;
    for (const auto& [node, name] : view.nodes)
        numbers[name] = node;
    return numbers;
}

bool Holds(const BusView& view, int index)
{
    const std::map<std::string, int> numbers = NumbersOf(view);
    return numbers.count("P5162K:" + Serial(index)) != 0 && numbers.count("P5163K:" + Serial(index)) != 0;
}

// The view in which the instance sees both cores of each of the given instances, and no others.
BusView WaitForInstances(ChildProcess& host, const std::vector<int>& indexes)
{
    return WaitForView(host, [&](const BusView& view) {
        if (view.ownNode < 0 || view.nodes.size() != 2 * indexes.size())
            return false;
        for (int index : indexes)
            if (!Holds(view, index))
                return false;
        return true;
    });
}

// How often the process table lists a process of that name ("OS_ProcessTable()", the shell's lines in
// order: once the life list is answered the table is complete).
int CountProcesses(ChildProcess& host, const std::string& name)
{
    const size_t from = host.ErrorOutput().size();
    host.Type("call OS_ProcessTable()");
    BusView ignored;
    EXPECT_TRUE(AskLifeList(host, ignored));
    const std::string text = host.ErrorOutput().substr(from);
    int count = 0;
    for (size_t at = text.find(" - " + name + "\n"); at != std::string::npos; at = text.find(" - " + name + "\n", at + 1))
        ++count;
    return count;
}

// Each dynamic core's protocol stack has its two bus transports, which found their core's bus node.
void ExpectBusTransports(ChildProcess& host)
{
    EXPECT_EQ(2, CountProcesses(host, "CanConnection")) << host.ErrorOutput();
    EXPECT_EQ(2, CountProcesses(host, "DavConnection")) << host.ErrorOutput();
    EXPECT_EQ(std::string::npos, host.ErrorOutput().find("Init: VELTO not accessible"));
    EXPECT_EQ(std::string::npos, host.ErrorOutput().find("PANIC"));
}

// Bytes as text, with every other byte as "\\x" and two hexadecimal digits.
std::string Printable(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes)
    {
        if (std::isprint(static_cast<unsigned char>(byte)) != 0)
            text += byte;
        else
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
            text += escaped;
        }
    }
    return text + "\n";
}

std::string Describe(const BusView& view)
{
    std::string text = "own node " + std::to_string(view.ownNode) + ";";
    for (const auto& [node, name] : view.nodes)
        text += " " + std::to_string(node) + "=" + name;
    return text;
}
} // namespace

TEST(PelkoHostBusTest, InstancesTakeDistinctNumbersSeeEachOtherAndOneThatIsKilledGoesAndReturns)
{
    constexpr int FIRST_ADDRESS = 30;
    const std::string pipe = PipeName("life");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[3] = {TestFolder("PelkoHostBus0"), TestFolder("PelkoHostBus1"), TestFolder("PelkoHostBus2")};
    std::unique_ptr<ChildProcess> hosts[3];
    for (int i = 0; i < 3; ++i)
        hosts[i] = StartHost(pipe, roots[i], FIRST_ADDRESS, i);

    // Six cores, six distinct numbers, and every instance's list says the same.
    BusView views[3];
    for (int i = 0; i < 3; ++i)
    {
        views[i] = WaitForInstances(*hosts[i], {0, 1, 2});
        ASSERT_EQ(6u, views[i].nodes.size()) << i << ": " << Describe(views[i]) << hosts[i]->ErrorOutput();
        ASSERT_TRUE(Holds(views[i], 0) && Holds(views[i], 1) && Holds(views[i], 2))
            << i << ": " << Describe(views[i]) << hosts[i]->ErrorOutput();
    }
    const std::map<std::string, int> numbers = NumbersOf(views[0]);
    EXPECT_EQ(6u, numbers.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(views[0].nodes, views[i].nodes) << i;
        EXPECT_EQ(numbers.at("P5162K:" + Serial(i)), views[i].ownNode) << i;
        ExpectBusTransports(*hosts[i]);
    }

    // The third is killed: the others drop both of its cores, and see them again when it returns.
    hosts[2].reset();
    for (int i = 0; i < 2; ++i)
    {
        const BusView view = WaitForInstances(*hosts[i], {0, 1});
        EXPECT_FALSE(Holds(view, 2)) << i << ": " << Describe(view);
        EXPECT_EQ(4u, view.nodes.size()) << i << ": " << Describe(view);
    }
    hosts[2] = StartHost(pipe, roots[2], FIRST_ADDRESS, 2);
    for (int i = 0; i < 3; ++i)
    {
        const BusView view = WaitForInstances(*hosts[i], {0, 1, 2});
        EXPECT_EQ(6u, view.nodes.size()) << i << ": " << Describe(view) << hosts[i]->ErrorOutput();
    }
    StopHub(hub);
}

TEST(PelkoHostBusTest, WhenTheHubRestartsTheInstancesGoOfflineAndComeBackOnline)
{
    constexpr int FIRST_ADDRESS = 33;
    const std::string pipe = PipeName("restart");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[2] = {TestFolder("PelkoHostBusRestart0"), TestFolder("PelkoHostBusRestart1")};
    std::unique_ptr<ChildProcess> hosts[2] = {StartHost(pipe, roots[0], FIRST_ADDRESS, 0),
                                               StartHost(pipe, roots[1], FIRST_ADDRESS, 1)};
    for (auto& host : hosts)
    {
        const BusView view = WaitForInstances(*host, {0, 1});
        ASSERT_EQ(4u, view.nodes.size()) << Describe(view) << host->ErrorOutput();
    }

    // Without the hub the bus is offline: the two cores of each instance keep their network between
    // them and lose the other instance's.
    StopHub(hub);
    for (int i = 0; i < 2; ++i)
    {
        const BusView view = WaitForInstances(*hosts[i], {i});
        EXPECT_EQ(2u, view.nodes.size()) << i << ": " << Describe(view);
        EXPECT_TRUE(Holds(view, i)) << i << ": " << Describe(view);
    }

    hub = StartHub(pipe);
    for (auto& host : hosts)
    {
        const BusView view = WaitForInstances(*host, {0, 1});
        EXPECT_EQ(4u, view.nodes.size()) << Describe(view) << host->ErrorOutput();
    }
    StopHub(hub);
}

TEST(PelkoHostBusTest, ASlaveStartedByOneInstanceAnnouncesItselfAndTheOtherReadsItsIdentity)
{
    constexpr int FIRST_ADDRESS = 35;
    const std::string pipe = PipeName("slave");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[2] = {TestFolder("PelkoHostBusSlave0"), TestFolder("PelkoHostBusSlave1")};
    std::unique_ptr<ChildProcess> reader = StartHost(pipe, roots[1], FIRST_ADDRESS, 1);
    reader->Type("set CanSlaveAdministrator stream");
    std::unique_ptr<ChildProcess> owner = StartHost(pipe, roots[0], FIRST_ADDRESS, 0, {"/NOCAP", "/SLAVE", "P5107K:DEAAB12345"});

    // The slave sends the first piece of its identity string again and again; the host's administration
    // asks for the rest, piece by piece, and every answer goes out on the bus. The other instance asks too,
    // but a host's router frees queries that come from the bus, so that instance reads the string only by
    // overhearing the host's exchange: it sees every piece, and it completes the string only when its own
    // asking keeps step with the host's (which the load of the machine decides).
    EXPECT_TRUE(reader->WaitForErrorText("\"P51\"\n", BUS_WAIT_MS)) << reader->ErrorOutput();
    EXPECT_TRUE(reader->WaitForErrorText("SlaveAdmin: send ISQ 0x", BUS_WAIT_MS)) << reader->ErrorOutput();
    for (const char* piece : {"\"07K\"", "\":DE\"", "\"AAB\"", "\"123\"", "\"45\"", "\"\""})
        EXPECT_TRUE(reader->WaitForErrorText(" " + std::string(piece) + "\n", BUS_WAIT_MS)) << piece << reader->ErrorOutput();
    if (reader->ErrorOutput().find("SlaveAdmin: ID string complete 0x") != std::string::npos)
    {
        EXPECT_TRUE(reader->WaitForErrorText("SlaveAdmin: P5107K,DEAAB12345,", BUS_WAIT_MS)) << reader->ErrorOutput();
    }
    EXPECT_EQ(std::string::npos, owner->ErrorOutput().find("instrument bus not available"));
    EXPECT_EQ(std::string::npos, owner->ErrorOutput().find("PANIC"));
    EXPECT_EQ(std::string::npos, reader->ErrorOutput().find("PANIC"));
    StopHub(hub);
}

TEST(PelkoHostBusTest, AControllerOfOneInstanceOpensTheInputUnitOfTheOtherAcrossTheBusAndItsModuleAnswers)
{
    using namespace std::string_literals;
    constexpr int FIRST_ADDRESS = 37;
    const std::string pipe = PipeName("open");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[2] = {TestFolder("PelkoHostBusOpen0"), TestFolder("PelkoHostBusOpen1")};
    std::unique_ptr<ChildProcess> hosts[2] = {StartHost(pipe, roots[0], FIRST_ADDRESS, 0, {}),
                                               StartHost(pipe, roots[1], FIRST_ADDRESS, 1)};
    BusView views[2];
    for (int i = 0; i < 2; ++i)
    {
        views[i] = WaitForInstances(*hosts[i], {0, 1});
        ASSERT_EQ(4u, views[i].nodes.size()) << i << ": " << Describe(views[i]) << hosts[i]->ErrorOutput();
        ASSERT_TRUE(Holds(views[i], 0) && Holds(views[i], 1))
            << i << ": " << Describe(views[i]) << hosts[i]->ErrorOutput();
    }
    const int served = NumbersOf(views[0]).at("P5162K:" + Serial(1));
    const int asking = NumbersOf(views[0]).at("P5162K:" + Serial(0));
    hosts[1]->Type("set TavokCmdOpn stream");
    // The shell takes its lines in turn: once it has answered the life list, the trace is on before the
    // unit is opened.
    BusView shown;
    ASSERT_TRUE(AskLifeList(*hosts[1], shown)) << hosts[1]->ErrorOutput();

    TavokPeer controller(TestAddress(FIRST_ADDRESS));
    ASSERT_TRUE(controller.Connected());
    controller.Send(TAVOK_REDCARD);
    ASSERT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.Unit());

    // The other instance's first dynamic core serves the unit: it gives a socket number of its own node's
    // block, and the answer comes back unchanged but for that number.
    // This instance learns the other's module from its description, which it asks for once the other's
    // node is active: until that answer is in, the OPEN is refused as of an unknown module and is sent
    // again.
    const std::string open = "\x09P5162K\0"s + Serial(1) + "\0IN\0\x01\x04\x00\x01\x04\x00"s;
    const std::string unknownModule = TavokUnit(0xF802, "\x0E\x00\x09"s + open);
    std::string answer;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);;)
    {
        controller.SendUnit(0xF802, open);
        answer = controller.Answer();
        if (answer != unknownModule || std::chrono::steady_clock::now() >= deadline)
            break;
        hosts[0]->WaitForErrorText("never", 200);
    }
    ASSERT_EQ(open.size() + 6, answer.size())
        << Printable(answer) << hosts[0]->ErrorOutput() << hosts[1]->ErrorOutput();
    const uint16_t socket = static_cast<uint16_t>(static_cast<uint8_t>(answer[answer.size() - 2]) << 8 |
                                                  static_cast<uint8_t>(answer[answer.size() - 1]));
    EXPECT_EQ(TavokUnit(0xF802, open + answer.substr(answer.size() - 2)), answer);
    EXPECT_EQ(served, socket >> 11);
    EXPECT_TRUE(hosts[1]->WaitForErrorText(", response from app, sid 0x", BUS_WAIT_MS)) << hosts[1]->ErrorOutput();

    // A line on that socket reaches the other instance's parser, whose answer comes back.
    controller.Send(TavokGrant(socket) + TavokUnit(socket, "~ACT:STMBLK?"));
    const std::string reply = controller.Answer();
    ASSERT_LT(4u, reply.size()) << hosts[0]->ErrorOutput() << hosts[1]->ErrorOutput();
    EXPECT_EQ(TavokUnit(socket, reply.substr(4)), reply);
    EXPECT_EQ("RA 00000 ~ACT:STMBLK ", reply.substr(4, 21)) << reply;

    // CLOSE is answered with the request, and the serving module lets the socket go.
    const std::string close = "\x0A"s + answer.substr(answer.size() - 2);
    controller.Send(TavokGrant(0xF800) + TavokUnit(0xF800, close));
    EXPECT_EQ(TavokUnit(0xF800, close), controller.Answer());
    EXPECT_TRUE(hosts[1]->WaitForErrorText("TavokCmdOpn, CLOSE, cid ", BUS_WAIT_MS)) << hosts[1]->ErrorOutput();
    EXPECT_NE(std::string::npos,
              hosts[1]->ErrorOutput().find(", source CAN, node " + std::to_string(asking) + ", sid 0x"))
        << hosts[1]->ErrorOutput();
    for (auto& host : hosts)
        EXPECT_EQ(std::string::npos, host->ErrorOutput().find("PANIC")) << host->ErrorOutput();
    StopHub(hub);
}

// Bus power comes from the instance that holds the lowest node number of the nodes able to supply it
// (here every core's): the other instance's router switches its power off through the static core's
// misc main, the supplier's stays on.
TEST(PelkoHostBusTest, TheInstanceWithTheLowestPowerNodeSwitchesBusPowerOn)
{
    constexpr int FIRST_ADDRESS = 39;
    const std::string pipe = PipeName("power");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[2] = {TestFolder("PelkoHostBusPower0"), TestFolder("PelkoHostBusPower1")};
    std::unique_ptr<ChildProcess> hosts[2] = {StartHost(pipe, roots[0], FIRST_ADDRESS, 0),
                                               StartHost(pipe, roots[1], FIRST_ADDRESS, 1)};
    BusView view = WaitForInstances(*hosts[0], {0, 1});
    ASSERT_EQ(4u, view.nodes.size()) << Describe(view) << hosts[0]->ErrorOutput();
    const std::string lowest = view.nodes.begin()->second;
    const int supplier = lowest.substr(lowest.find(':') + 1) == Serial(0) ? 0 : 1;

    const auto power = [&](int index) {
        std::string answer;
        if (!AskShell(*hosts[index], "VeltoRouterList()", "VeltoRouterList()", answer))
            return std::string();
        const size_t at = answer.find("CAN Power:");
        return at == std::string::npos ? std::string() : answer.substr(at, answer.find('\n', at) - at);
    };
    // Power starts on; the other instance's router switches it off once it sees the lower node.
    const auto waitForPower = [&](int index, const std::string& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
        std::string line = power(index);
        while (line != wanted && std::chrono::steady_clock::now() < deadline)
        {
            hosts[index]->WaitForErrorText("never", 200);
            line = power(index);
        }
        return line;
    };
    EXPECT_EQ("CAN Power:        OFF", waitForPower(1 - supplier, "CAN Power:        OFF"))
        << hosts[1 - supplier]->ErrorOutput();
    EXPECT_EQ("CAN Power:         ON", power(supplier)) << hosts[supplier]->ErrorOutput();
    StopHub(hub);
}

TEST(PelkoHostBusTest, AResidentSlaveOnTheCommandLineIsHostedInACoreOfItsOwnWithItsSimulatedHardware)
{
    constexpr int FIRST_ADDRESS = 45;
    // The block after the module's two dynamic cores.
    constexpr int SLAVE_CORE_BLOCK = FIRST_CORE_BLOCK + 2;
    const std::string pipe = PipeName("resident");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostBusResident");
    std::unique_ptr<ChildProcess> host = StartHost(pipe, root, FIRST_ADDRESS, 0, {"/SLAVE", "P5107K-R:DEAAB12345"});

    // The slave announces itself and is hosted; its core reads its version record from the simulated
    // slave through the core's proxy before INIT phase 4 ends. A new shell block starts with its trace
    // output off.
    EXPECT_TRUE(host->WaitForErrorText("INIT: (6) send to P5107K-R_DEAAB12345Manager", BUS_WAIT_MS))
        << host->ErrorOutput();
    host->Type("bshell " + std::to_string(SLAVE_CORE_BLOCK));
    host->Type("ton");
    host->Type("call DumpVersionInfo()");
    EXPECT_TRUE(host->WaitForErrorText("bid  : Pxxxx-65000, MFG=XYZ, SER=0001\n")) << host->ErrorOutput();
    EXPECT_TRUE(host->WaitForErrorText("type : P5107K-R\n")) << host->ErrorOutput();
    for (const char* name : {"Resident", "CanSlaveProxy", "CanSlaveTraceProcess", "CanSlaveSimulator"})
        EXPECT_EQ(1, CountProcesses(*host, name)) << name;
    const std::string files = root.Path() + "/NVRAM/P5107K-R_DEAAB12345";
    EXPECT_EQ(2048u, std::filesystem::file_size(files + "_VersionInfo.bin"));

    // The slave's trace commands belong to its core; the module's own core refuses them.
    host->Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    host->Type("ton");
    host->Type("call CanSlaveTraceFuncList()");
    EXPECT_TRUE(host->WaitForErrorText("Command available for slave modules only!")) << host->ErrorOutput();
    EXPECT_EQ(std::string::npos, host->ErrorOutput().find("PANIC"));
    StopHub(hub);
}

namespace
{
// What an instance ended with: its own number and its life list, once it holds the given instances'
// cores.
BusView SettledView(ChildProcess& host, const std::vector<int>& indexes)
{
    const BusView view = WaitForInstances(host, indexes);
    EXPECT_EQ(2 * indexes.size(), view.nodes.size()) << Describe(view) << host.ErrorOutput();
    return view;
}

// Every instance sees both cores of every other and its own, all under one number each, and every list
// says the same.
void ExpectOneBus(std::unique_ptr<ChildProcess> (&hosts)[3], const std::string& round)
{
    BusView views[3];
    for (int i = 0; i < 3; ++i)
    {
        views[i] = SettledView(*hosts[i], {0, 1, 2});
        EXPECT_EQ(std::string::npos, hosts[i]->ErrorOutput().find("PANIC")) << round << i;
    }
    const std::map<std::string, int> numbers = NumbersOf(views[0]);
    EXPECT_EQ(6u, numbers.size()) << round << Describe(views[0]);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(views[0].nodes, views[i].nodes) << round << i << ": " << Describe(views[i]);
        if (numbers.count("P5162K:" + Serial(i)) != 0)
        {
            EXPECT_EQ(numbers.at("P5162K:" + Serial(i)), views[i].ownNode) << round << i;
        }
    }
}

// True while the instance runs; an instance that has ended says with which status.
bool Runs(ChildProcess& host)
{
    const int status = host.WaitForEnd(0);
    EXPECT_EQ(-1, status) << "ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
                          << host.ErrorOutput();
    return status == -1;
}
} // namespace

// Three instances on one hub end with six distinct numbers every time, whichever starts first and
// whether the hub is there before them (each bus online at once) or comes after them (each instance's two
// cores first take numbers among themselves on the offline bus).
TEST(PelkoHostBusTest, ThreeInstancesEndWithDistinctNumbersHoweverTheyMeetTheHub)
{
    constexpr int FIRST_ADDRESS = 50;
    const struct
    {
        const char* name;
        bool hubFirst;
        int order[3];
    } rounds[] = {
        {"hub first, in order", true, {0, 1, 2}},
        {"hub after the instances", false, {2, 0, 1}},
        {"hub first, reverse order", true, {2, 1, 0}},
        {"hub after the instances, in order", false, {0, 1, 2}},
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.name);
        const std::string pipe = PipeName("distinct");
        std::unique_ptr<ChildProcess> hub;
        if (round.hubFirst)
            hub = StartHub(pipe);
        TestFolder roots[3] = {TestFolder("PelkoHostBusDistinct0"), TestFolder("PelkoHostBusDistinct1"),
                               TestFolder("PelkoHostBusDistinct2")};
        std::unique_ptr<ChildProcess> hosts[3];
        for (int index : round.order)
            hosts[index] = LaunchHost(pipe, roots[index], FIRST_ADDRESS + index, index);
        for (int index : round.order)
            ReadyHost(*hosts[index]);
        if (!round.hubFirst)
        {
            for (int i = 0; i < 3; ++i)
                SettledView(*hosts[i], {i});
            hub = StartHub(pipe);
        }
        ExpectOneBus(hosts, round.name);
        for (auto& host : hosts)
            host.reset();
        StopHub(hub);
    }
}

// Bus messages recorded on the hub while the third instance started, sent back into the hub or into one
// instance's LAN port: every instance runs on and stays on the bus; each one that met its own identity
// said so.
TEST(PelkoHostBusTest, RecordedBusMessagesSentBackEndNoInstanceAndEachStaysOnTheBus)
{
    constexpr int FIRST_ADDRESS = 53;
    for (const bool intoLanPort : {false, true})
    {
        SCOPED_TRACE(intoLanPort ? "into the LAN port" : "into the hub");
        const std::string pipe = PipeName(intoLanPort ? "replay-lan" : "replay-hub");
        std::unique_ptr<ChildProcess> hub = StartHub(pipe);
        TestFolder roots[3] = {TestFolder("PelkoHostBusReplay0"), TestFolder("PelkoHostBusReplay1"),
                               TestFolder("PelkoHostBusReplay2")};
        std::unique_ptr<ChildProcess> hosts[3];
        // The first instance has its LAN port.
        hosts[0] = StartHost(pipe, roots[0], FIRST_ADDRESS, 0, {});
        hosts[1] = StartHost(pipe, roots[1], FIRST_ADDRESS, 1);
        SettledView(*hosts[0], {0, 1});
        auto recorder = std::make_unique<BusRecorder>(pipe);
        ASSERT_TRUE(recorder->Connected());
        hosts[2] = StartHost(pipe, roots[2], FIRST_ADDRESS, 2);
        BusView before[3];
        for (int i = 0; i < 3; ++i)
            before[i] = SettledView(*hosts[i], {0, 1, 2});
        // The recording goes on until each of the third instance's cores has been connected for a response
        // window: one of its alive messages came a window after its first, which it sent when it
        // connected. Its second one may come at once, when it hears a node that it had not heard while
        // it waited for its number; and a node that hears a node of its own identity within a window of
        // connecting takes itself for the newcomer of the two and leaves the bus.
        const std::map<std::string, int> numbers = NumbersOf(before[0]);
        const auto connectedForAWindow = [&](const std::string& name) {
            const int node = numbers.at(name);
            const uint16_t alive = static_cast<uint16_t>(0x0208 | (node & 0x0F) << 5 | (node >> 4) << 15);
            return recorder->Span(alive) >= std::chrono::milliseconds(VeltoTiming::WINDOW_MS);
        };
        ASSERT_TRUE(WaitUntil(
            [&] { return connectedForAWindow("P5162K:" + Serial(2)) && connectedForAWindow("P5163K:" + Serial(2)); },
            "the third instance's cores connected for a response window"));
        std::vector<BusRecorder::Message> replayed = recorder->Stop();
        ASSERT_LT(50u, replayed.size());
        // After them a message of an unused network-management code, which each router traces when it
        // comes: by then it has had the ones before it. The shell has switched the trace on once it
        // has answered the next line.
        replayed.push_back({0x01, 0x68, 0, 0, 0, 0, 0, 0, 0, 0});
        for (auto& host : hosts)
        {
            host->Type("set VeltoRouterProc stream");
            BusView ignored;
            ASSERT_TRUE(AskLifeList(*host, ignored)) << host->ErrorOutput();
        }

        if (intoLanPort)
            ASSERT_TRUE(BusRecorder::ReplayIntoLanPort(TestAddress(FIRST_ADDRESS), replayed));
        else
            ASSERT_TRUE(recorder->ReplayIntoHub(replayed));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(hosts[i]->WaitForErrorText("RouterProc: got unknown message", BUS_WAIT_MS))
                << i << ": " << hosts[i]->ErrorOutput();
            // Through the hub every instance got messages of its own cores back while it held its
            // number.
            if (!intoLanPort)
            {
                EXPECT_NE(std::string::npos, hosts[i]->ErrorOutput().find("identical node on bus P5162K:" + Serial(i)))
                    << i << ": " << hosts[i]->ErrorOutput();
            }
        }
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(Runs(*hosts[i])) << i;
            // An instance off the bus would make every wait for a settled list below run out.
            ASSERT_EQ(std::string::npos, hosts[i]->ErrorOutput().find("leaves the bus"))
                << i << ": " << hosts[i]->ErrorOutput();
        }
        ExpectOneBus(hosts, "after the replay");
        // A new LAN client restarts every node's network management, which may number the nodes anew;
        // through the hub the numbers stay.
        for (int i = 0; i < 3 && !intoLanPort; ++i)
        {
            const BusView after = SettledView(*hosts[i], {0, 1, 2});
            EXPECT_EQ(before[i].ownNode, after.ownNode) << i << ": " << Describe(after);
            EXPECT_EQ(before[i].nodes, after.nodes) << i << ": " << Describe(after);
        }
        recorder.reset();
        StopHub(hub);
    }
}

// A second instance started with the identity of a running one: the running one keeps its place and
// runs on, the newcomer runs on without the bus (its life list empty) and says why.
TEST(PelkoHostBusTest, AnInstanceWithTheIdentityOfARunningOneLeavesTheBusAndTheRunningOneKeepsItsPlace)
{
    constexpr int FIRST_ADDRESS = 56;
    const std::string pipe = PipeName("identity");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder roots[3] = {TestFolder("PelkoHostBusIdentity0"), TestFolder("PelkoHostBusIdentity1"),
                           TestFolder("PelkoHostBusIdentity2")};
    std::unique_ptr<ChildProcess> first = StartHost(pipe, roots[0], FIRST_ADDRESS, 0);
    std::unique_ptr<ChildProcess> other = StartHost(pipe, roots[1], FIRST_ADDRESS, 1);
    const BusView before = SettledView(*first, {0, 1});

    std::unique_ptr<ChildProcess> copy = LaunchHost(pipe, roots[2], FIRST_ADDRESS + 2, 0);
    ReadyHost(*copy);
    for (const char* type : {"P5162K:", "P5163K:"})
    {
        ASSERT_TRUE(copy->WaitForErrorText("IdentityMessageSig: identical node on bus " + std::string(type) + Serial(0),
                                           BUS_WAIT_MS))
            << copy->ErrorOutput();
        EXPECT_TRUE(
            copy->WaitForErrorText("NmtProc: " + std::string(type) + Serial(0) + " leaves the bus", BUS_WAIT_MS))
            << copy->ErrorOutput();
    }
    // The running one announces itself (alive and identity messages) to the newcomer for two reasons. A
    // core that hears a request for a number under its own identity answers it so. And a request under
    // the identity of the other running core is, to the network manager, that core restarted ("node # N
    // restarted !"): its life entry is freed, so its next alive message is news, which every connected
    // core answers with its own alive and identity messages. Whether a newcomer's core hears such an
    // answer before it has asked for a number itself (and leaves without asking) or after depends on the
    // order of the messages on the hub: either way the newcomer leaves and the running one keeps its
    // place (below).
    // The newcomer's shell still answers: its core knows no bus and no number.
    ASSERT_TRUE(Runs(*copy));
    BusView left;
    ASSERT_TRUE(AskLifeList(*copy, left)) << copy->ErrorOutput();
    EXPECT_EQ(-1, left.ownNode) << Describe(left);
    EXPECT_TRUE(left.nodes.empty()) << Describe(left);
    // The others keep what they had, and the newcomer never appears in their lists.
    for (ChildProcess* host : {first.get(), other.get()})
    {
        ASSERT_TRUE(Runs(*host));
        const BusView after = SettledView(*host, {0, 1});
        EXPECT_EQ(before.nodes, after.nodes) << Describe(after) << host->ErrorOutput();
        EXPECT_EQ(std::string::npos, host->ErrorOutput().find("leaves the bus"));
    }
    EXPECT_EQ(NumbersOf(before).at("P5162K:" + Serial(0)), SettledView(*first, {0, 1}).ownNode);
    StopHub(hub);
}
