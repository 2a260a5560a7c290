#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

// The remote-service brokers of the program's dynamic cores, from outside: each core's broker learns
// the brokers of the other cores on its bus, in its own program and in another program on the hub, and
// lists them on the debug shell of standard input.
namespace
{
constexpr int BUS_WAIT_MS = 30000;
// The block of the first dynamic core, whose trace the shell's answers come on.
constexpr int FIRST_CORE_BLOCK = 4;
const std::string HEADING = "----- LIST OF MODULES -----\n";

std::string Pipe(const std::string& test)
{
    return "HostRemote-" + std::to_string(getpid()) + "-" + test;
}

// The modules table that the shell line call gives once it holds every text of wanted; the last table
// in any case (empty when none came).
std::string WaitForModules(ChildProcess& host, const std::vector<std::string>& wanted,
                           const std::string& call = "call RemoteModules()")
{
    std::string table;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const size_t from = host.ErrorOutput().size();
        host.Type(call);
        host.WaitForErrorText("never", 200);
        const std::string text = host.ErrorOutput().substr(from);
        const size_t start = text.rfind(HEADING);
        if (start != std::string::npos)
        {
            const size_t end = text.find("\n\n", start + HEADING.size() + 1);
            table = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            bool all = true;
            for (const std::string& line : wanted)
                all = all && table.find(line) != std::string::npos;
            if (all)
                return table;
        }
    }
    return table;
}

void ShellOnFirstCore(ChildProcess& host)
{
    host.Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    host.Type("ton");
}
}  // namespace

TEST(PelkoHostRemoteTest, TheTwoModuleCoresOfOneProgramLearnEachOther)
{
    TestFolder root("PelkoHostRemoteTwoCores");
    RunningHost host(root, 245, {"/PIPE", Pipe("cores")});
    ASSERT_TRUE(host.Ready());
    ShellOnFirstCore(host.Program());
    const std::string own = "\nnode = 255, id = " + std::string(RunningHost::FIRST_CORE_TYPE) + ":" + host.Serial();
    const std::string other = ", id = " + std::string(RunningHost::SECOND_CORE_TYPE) + ":" + host.Serial();
    const std::string table = WaitForModules(host.Program(), {own, other});
    EXPECT_NE(std::string::npos, table.find(HEADING + own + "\nnode = ")) << table << host.Program().ErrorOutput();
    EXPECT_NE(std::string::npos, table.find(other)) << table;
    // From the second core's block shell, the function finds that core's broker first.
    host.Program().Type("bshell " + std::to_string(FIRST_CORE_BLOCK + 1));
    host.Program().Type("ton");
    const std::string second =
        WaitForModules(host.Program(), {"\nnode = 255, id = " + std::string(RunningHost::SECOND_CORE_TYPE)});
    EXPECT_NE(std::string::npos, second.find(HEADING + "\nnode = 255, id = " + RunningHost::SECOND_CORE_TYPE + ":" +
                                             host.Serial() + "\nnode = "))
        << second;
    EXPECT_NE(std::string::npos, second.find(", id = " + std::string(RunningHost::FIRST_CORE_TYPE) + ":")) << second;
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC"));
    EXPECT_EQ(0, host.Stop());
}

TEST(PelkoHostRemoteTest, TheBrokersOfTwoProgramsOnOneHubLearnEachOther)
{
    const std::string pipe = Pipe("hub");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder firstRoot("PelkoHostRemoteFirst");
    TestFolder secondRoot("PelkoHostRemoteSecond");
    RunningHost first(firstRoot, 246, {"/PIPE", pipe}, "DEAAB00246");
    RunningHost second(secondRoot, 247, {"/PIPE", pipe}, "DEAAB00247");
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(second.Ready());
    ShellOnFirstCore(first.Program());
    // The own program's second core may come onto the bus before or after the other program's cores.
    const std::vector<std::string> others = {", id = P5163K:DEAAB00246", ", id = P5162K:DEAAB00247",
                                             ", id = P5163K:DEAAB00247"};
    const std::string table = WaitForModules(first.Program(), others);
    for (const std::string& id : others)
        EXPECT_NE(std::string::npos, table.find(id)) << table;
    // The second program leaves: its cores go from the table.
    EXPECT_EQ(0, second.Stop());
    std::string after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    do
        after = WaitForModules(first.Program(), {"P5163K:DEAAB00246"});
    while (after.find("DEAAB00247") != std::string::npos && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(std::string::npos, after.find("DEAAB00247")) << after;
    EXPECT_EQ(std::string::npos, first.Program().ErrorOutput().find("PANIC"));
    EXPECT_EQ(0, first.Stop());
    StopHub(hub);
}

namespace
{
// A bus stand-in that takes part as a broker node: what it receives comes as "bytes FROM HEX".
std::unique_ptr<ChildProcess> StartPeer(const TestFolder& root, const std::string& pipe)
{
    return std::make_unique<ChildProcess>(VELTO_BUS_NODE,
                                          std::vector<std::string>{"/ROOTDIR", root.Path(), "/PIPE", pipe, "/TYPE",
                                                                   "G1234A", "/SERIAL", "DEAAB12340", "/REMOTE"});
}

// The number after the last "prefix N suffix" line of the text; -1 without one.
int LastNumber(const std::string& text, const std::string& prefix, const std::string& suffix)
{
    const std::regex line(prefix + "([0-9]+)" + suffix + "(\n|$)");
    int number = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        number = std::stoi((*it)[1]);
    return number;
}

std::string Hex2(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string Hex4(unsigned value)
{
    return Hex2(value >> 8 & 0xFF) + Hex2(value & 0xFF);
}

// The bus numbers of the peer and of the program's core coreId once the program's broker has learned the
// peer under the number the peer holds last (the bus may number its nodes anew while they join); -1 for
// one not learnt within the bound.
void JoinPeer(ChildProcess& host, ChildProcess& peer, const std::string& coreId, int& peerNode, int& core)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::string table = WaitForModules(host, {"G1234A:DEAAB12340"});
        peer.WaitForOutputText("never", 50);
        peerNode = LastNumber(table, "\nnode = ", ", id = G1234A:DEAAB12340");
        core = LastNumber(peer.Output(), "node ", " " + coreId);
        if (peerNode >= 0 && core >= 0 && peerNode == LastNumber(peer.Output(), "connected ", ""))
            return;
    }
}

// A name field of 16 bytes.
std::string NameField(const std::string& name)
{
    std::string hex;
    for (char c : name)
        hex += Hex2(static_cast<unsigned char>(c));
    return hex + std::string(2 * (16 - name.size()), '0');
}
}  // namespace

TEST(PelkoHostRemoteTest, ABrokerNodeOnTheHubIsAnsweredAndInputThatDoesNotFitIsDropped)
{
    const std::string pipe = Pipe("peer");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostRemotePeerHost");
    TestFolder peerRoot("PelkoHostRemotePeer");
    RunningHost host(root, 248, {"/PIPE", pipe}, "DEAAB00248");
    ASSERT_TRUE(host.Ready());
    ShellOnFirstCore(host.Program());
    host.Program().Type("set RemoteHandler all");
    std::unique_ptr<ChildProcess> peer = StartPeer(peerRoot, pipe);
    int peerNode = -1;
    int core = -1;
    JoinPeer(host.Program(), *peer, "P5162K:DEAAB00248", peerNode, core);
    ASSERT_GE(core, 0) << peer->Output();
    ASSERT_EQ(LastNumber(peer->Output(), "connected ", ""), peerNode) << peer->Output();

    const std::string to = "bytes " + std::to_string(core) + " ";
    const std::string from = "bytes " + std::to_string(core) + " ";
    struct Exchange
    {
        const char* what;
        std::string sent;
        std::string answer;
    };
    const std::string rsid = Hex2(0x80 | ((1 << 6) >> 8)) + Hex2((1 << 6) | peerNode);
    const std::string partner = Hex2((1 << 6) >> 8) + Hex2((1 << 6) | peerNode);
    const std::string unknown = NameField("NoSuchService");
    const Exchange exchanges[] = {
        {"a service the module does not offer", "00070000" + unknown, "00080000" + unknown},
        {"a connection to an unknown service", "0003" + rsid + unknown, "0004" + partner + "000D"},
        {"a kind the broker does not know", "000E55", "0006000E55"},
    };
    for (const Exchange& exchange : exchanges)
    {
        SCOPED_TRACE(exchange.what);
        peer->Type(to + exchange.sent);
        // The bus may carry a short transfer with bytes after its end: the answer is what it begins with.
        EXPECT_TRUE(peer->WaitForOutputText(from + exchange.answer, BUS_WAIT_MS)) << peer->Output();
    }
    // A signal message and a wrapper whose length fields disagree with their buffers are dropped with
    // their trace; the broker answers on.
    const size_t before = host.Program().ErrorOutput().size();
    peer->Type(to + "00FF" + partner + "000A0000003C00000000000000");
    peer->Type(to + "0002" + partner + "00640102");
    peer->Type(to + "000E66");
    EXPECT_TRUE(peer->WaitForOutputText(from + "0006000E66", BUS_WAIT_MS)) << peer->Output();
    const std::string dropped = "RemoteHandler, data incomplete or corrupt";
    auto drops = [&] {
        // The program's output is read while the test waits on it.
        host.Program().WaitForErrorText("never", 50);
        const std::string traces = host.Program().ErrorOutput().substr(before);
        size_t count = 0;
        for (size_t at = traces.find(dropped); at != std::string::npos; at = traces.find(dropped, at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return drops() >= 2; }, "two dropped messages"));
    EXPECT_EQ(2u, drops()) << host.Program().ErrorOutput().substr(before);
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC"));
    peer->Type("quit");
    EXPECT_NE(-1, peer->WaitForEnd(BUS_WAIT_MS));
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}

// The first core's fraction collection takes the actual flow of a server on the bus through the core's
// client administration: the peer offers "ActualFlow", a controller sets the collection up for it, the
// peer accepts the connection and is asked to report the flow, and the flow it reports is the flow in
// effect.
TEST(PelkoHostRemoteTest, TheFractionCollectionTakesTheActualFlowOfAServerOnTheBus)
{
    const std::string pipe = Pipe("flow");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostRemoteFlowHost");
    TestFolder peerRoot("PelkoHostRemoteFlowPeer");
    RunningHost host(root, 89, {"/PIPE", pipe}, "DEAAB00089");
    ASSERT_TRUE(host.Ready());
    std::unique_ptr<ChildProcess> peer = StartPeer(peerRoot, pipe);
    int peerNode = -1;
    int core = -1;
    JoinPeer(host.Program(), *peer, "P5162K:DEAAB00089", peerNode, core);
    ASSERT_GE(core, 0) << peer->Output();
    const std::string to = "bytes " + std::to_string(core) + " ";
    // The peer's module offers the service.
    peer->Type(to + "000C0001" + NameField("ActualFlow"));

    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
                                       {"FRACCOL:FLOW 100", "RA 00000 FRACCOL:FLOW 100.000"},
                                       {"ACT:FRACCOL:FLOW?", "RA 00000 ACT:FRACCOL:FLOW 100.000"},
                                   });
    const std::string setup = "REMOTECLIENT:SETUP \"ActualFlow\",\"G1234A:DEAAB12340\"";
    EXPECT_EQ("RA 00000 " + setup, controller.Ask(unit, setup));
    const std::string from = "bytes " + std::to_string(core) + " ";
    // Where text comes in the peer's output after position start; npos when it does not come in time.
    const auto seen = [&](const std::string& text, size_t start) {
        (void)WaitUntil([&] {
            peer->WaitForOutputText("never", 50);
            return peer->Output().find(text, start) != std::string::npos;
        });
        return peer->Output().find(text, start);
    };
    // Accepts the collection's connection request that comes after position start: the request names the
    // socket in the peer's numbering, the answer and the events name it in the program's (its partner
    // id). The collection then asks the server to report the flow: a command of the service on the
    // socket. The socket in the program's numbering; empty without a request.
    const auto accept = [&](size_t start) {
        const size_t at = seen(from + "0003", start);
        if (at == std::string::npos)
            return std::string();
        const size_t field = at + from.size() + 4;
        const std::string socket = peer->Output().substr(field, 4);
        EXPECT_EQ(NameField("ActualFlow"), peer->Output().substr(field + 4, 32));
        const std::string programs = Hex4(static_cast<unsigned>(std::stoul(socket, nullptr, 16)) ^ 0x8000);
        const size_t answered = peer->Output().size();
        peer->Type(to + "0004" + programs + "0000");
        EXPECT_NE(std::string::npos, seen(from + "0001" + socket, answered)) << peer->Output().substr(answered);
        return programs;
    };
    const std::string programs = accept(0);
    ASSERT_FALSE(programs.empty()) << peer->Output();
    // 250 µl/min: the value with the decade code 3.
    peer->Type(to + "0002" + programs + "0005" + "000000FA" + "03");
    const std::string flow = "RA 00000 ACT:FRACCOL:FLOW 250.000";
    EXPECT_EQ(flow, AskUntil(controller, host.Program(), unit, "ACT:FRACCOL:FLOW?", flow));
    // The service takes one server: the administration has no place for a second one.
    const std::string another = "REMOTECLIENT:SETUP \"ActualFlow\",\"G1234A:DEAAB12341\"";
    EXPECT_EQ("RE 03612 " + another, controller.Ask(unit, another));
    // The server ends the connection: the configured flow is in effect again. Offered anew, the server is
    // connected again and its flow taken.
    const size_t left = peer->Output().size();
    peer->Type(to + "0005" + programs + "0000");
    const std::string configured = "RA 00000 ACT:FRACCOL:FLOW 100.000";
    EXPECT_EQ(configured, AskUntil(controller, host.Program(), unit, "ACT:FRACCOL:FLOW?", configured));
    peer->Type(to + "000C0001" + NameField("ActualFlow"));
    // Its services are available again.
    peer->Type(to + "000B");
    const std::string second = accept(left);
    ASSERT_FALSE(second.empty()) << peer->Output().substr(left);
    peer->Type(to + "0002" + second + "0005" + "0000012C" + "03");
    const std::string newFlow = "RA 00000 ACT:FRACCOL:FLOW 300.000";
    EXPECT_EQ(newFlow, AskUntil(controller, host.Program(), unit, "ACT:FRACCOL:FLOW?", newFlow));
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC"));
    peer->Type("quit");
    EXPECT_NE(-1, peer->WaitForEnd(BUS_WAIT_MS));
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}
