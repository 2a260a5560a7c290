/*
 * Checks the administration from outside, by its answers, list lines, events, machine state and
 * traffic with the broker. Start brings a core through the INIT phases and discards what that
 * produced, and Connect plays the broker's half of a successful connection. ToBroker and
 * ChangeEvents hand out what has gathered since their last call, so the order of these calls
 * decides which step an expectation covers.
 */
#include "AdminCore.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RemoteSig.h"
#include "ServiceAvailableSig.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The administration in a core of its own, driven through the parser, its lists and the broker's
// signals, with test clients that register through their proxies.
namespace
{
using Texts = std::vector<std::string>;

const std::string SERVICE = "PressureLimit";
const std::string A = "P5160K:DEAAB00001";
const std::string B = "P5160K:DEAAB00002";
constexpr int32_t CHANGE_EVENT = 3300;

// The values are the service, its change event, the use of the memory, the number of servers and
// automatic connection. PLAIN thus stores nothing, takes two servers and does not connect by
// itself.
const TestClient::Registration PLAIN{SERVICE, CHANGE_EVENT, false, 2, false};
const TestClient::Registration STORED{SERVICE, CHANGE_EVENT, true, 2, true};

// Leaves out the comma together with an empty index; with "7" the line ends in
// "P5160K:DEAAB00001", 7 after the service name.
std::string SetupLine(const std::string& service, const std::string& server, const std::string& index = "")
{
    return "REMOTECLIENT:SETUP \"" + service + "\", \"" + server + "\"" + (index.empty() ? "" : ", " + index);
}

// Looks for a part of a line, since trace output puts its own text before the message.
bool HasLine(const Texts& lines, const std::string& wanted)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
}

class RemoteClientAdminProcessTest : public ::testing::Test
{
protected:
    void Start(const std::vector<TestClient::Registration>& registrations = {PLAIN})
    {
        core = std::make_unique<AdminCore>(registrations);
        core->Init();
        // The start leaves signals such as "User PressureLimit" for the broker; the next two calls
        // throw away these and the events so far.
        core->Settle();
        (void)core->ToBroker();
        (void)ChangeEvents();
    }
    // The events of type 'V' that came since the last call, but those of the not-ready set.
    Texts ChangeEvents()
    {
        (void)core->MachineState();
        EXPECT_TRUE(core->events.Drain());
        Texts events;
        // An event text begins with its type and number, as in "V3300,0". The prefix V1018 covers
        // the numbers 10180 to 10183 with which AdminCore defines the not-ready set.
        for (const std::string& event : core->events.Take())
            if (event[0] == 'V' && event.rfind("V1018", 0) != 0)
                events.push_back(event);
        return events;
    }
    // Connects the server: the broker offers it and accepts the connection with rsid.
    void Connect(const std::string& server, uint16_t rsid, const std::string& offered)
    {
        // The server must have been set up before. The offer makes the administration send its
        // connect request, and the ConnectSig is the broker's answer to that, so the two cannot
        // change places.
        core->FromBroker(OfferedBy(SERVICE, offered));
        auto* answer = new ConnectSig(SERVICE, server);
        answer->rsid = rsid;
        core->FromBroker(answer);
        // The signals are handled on another thread; after this wait their effects can be checked.
        core->Settle();
    }

    // Declared before the core so that it is destroyed after it: the core still has its files
    // while it shuts down.
    FileSystemTestRoot root;
    std::unique_ptr<AdminCore> core;
};

TEST_F(RemoteClientAdminProcessTest, EachClientRegistersAsAUserOfItsServiceOnceInPhaseThree)
{
    // PLAIN comes twice, so that a service with two registrations can be seen to get one list line
    // and one signal to the broker.
    core = std::make_unique<AdminCore>(std::vector<TestClient::Registration>{PLAIN, {"Other", 1, false, 1, false}, PLAIN});
    core->Init(1, 2);
    // After phase 2 the registrations are still waiting, which leaves the heading and the closing
    // empty line.
    EXPECT_EQ((Texts{"RCA_REMOTE_SERVICES", ""}), core->List("RCA_REMOTE_SERVICES"));
    core->Init(3, 6);
    EXPECT_EQ((Texts{"RCA_REMOTE_SERVICES", "Other", SERVICE, ""}), core->List("RCA_REMOTE_SERVICES"));
    // Each name once, whichever registration came first.
    Texts users = core->ToBroker();
    // Sorted because the order in which the services are announced is not part of the check.
    std::sort(users.begin(), users.end());
    EXPECT_EQ((Texts{"User Other", "User " + SERVICE}), users);
}

TEST_F(RemoteClientAdminProcessTest, UnacceptableSetupsAreRefusedWithTheirCodesAndRaiseNoEvent)
{
    Start();
    struct Case
    {
        std::string line;
        std::string answer;
        std::string trace;
    };
    // The answer is compared as far as the expected text goes, so "RE " accepts any refusal code,
    // and an empty trace skips the trace check. AUTO is refused here for a client registered
    // without automatic connection, and P5160K-DEAAB lacks the colon. The indices 0 and 101 must
    // be refused as well.
    const std::vector<Case> cases = {
        {SetupLine("Unknown", A), "RE 00502", "NO client registered for service Unknown"},
        {SetupLine(SERVICE, "AUTO"), "RE 00502", "wrong syntax for server >>AUTO<< for service " + SERVICE},
        {SetupLine(SERVICE, "P5160K-DEAAB"), "RE 00502", "wrong syntax for server >>P5160K-DEAAB<< for service " + SERVICE},
        {SetupLine(SERVICE, A, "0"), "RE ", ""},
        {SetupLine(SERVICE, A, "101"), "RE ", ""},
    };
    TraceServerFixture server;
    TraceBlockOutput output(core->block, "RemoteAdminTrace");
    // Switched on before the first setup: three of the refusals share the code 502, and the trace
    // is what tells their reasons apart.
    output.Run([] { TraceServer::ExecuteCommand("set RemoteClientAdminProcess stream"); });
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(each.answer, core->Ask(each.line).substr(0, each.answer.size()));
        if (!each.trace.empty())
        {
            // The trace output can arrive later than the answer, hence the wait.
            EXPECT_TRUE(WaitUntil([&] { return HasLine(output.Lines(), "requestNewConnection(): " + each.trace); }));
        }
    }
    EXPECT_EQ(Texts{}, ChangeEvents());
    EXPECT_EQ(Texts{}, core->Client().Unrouted());
}

TEST_F(RemoteClientAdminProcessTest, ASetupInOtherLetterCaseIsApprovedByTheClientAndListedInUpperCase)
{
    Start();
    // Both names are given in lower case; the service must still be found and the server be stored
    // as P5160K:DEAAB00001.
    const std::string answer = core->Ask(SetupLine("pressurelimit", "p5160k:deaab00001", "7"));
    EXPECT_EQ("RA 00000", answer.substr(0, 8));
    // The answer gives the values as the command gave them.
    EXPECT_NE(std::string::npos, answer.find("pressurelimit")) << answer;
    EXPECT_NE(std::string::npos, answer.find("p5160k:deaab00001")) << answer;
    // The setup raises the change event with which the client registered, 3300.
    EXPECT_EQ(Texts{"V3300,0"}, ChangeEvents());
    EXPECT_EQ((Texts{"RCA_CONFIGURED_SERVERS_IDX", "RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, A + ",7", ""}),
              core->List("RCA_CONFIGURED_SERVERS_IDX"));
    // Names the server that was set up in lower case above, so this is a repeated setup and is
    // refused with 3633.
    EXPECT_EQ("RE 03633", core->Ask(SetupLine(SERVICE, A)).substr(0, 8));
    // The client's own code has to come back through the administration: 3651 is answered as RE
    // 03651.
    core->Client().approval = 3651;
    EXPECT_EQ("RE 03651", core->Ask(SetupLine(SERVICE, B)).substr(0, 8));
    EXPECT_EQ(Texts{}, ChangeEvents());
    // B is absent, so a setup that the client refused leaves no entry behind.
    EXPECT_EQ((Texts{"RCA_MISSING_SERVERS", "RCA_MISSING_SERVERS:" + SERVICE, A, ""}), core->List("RCA_MISSING_SERVERS"));
}

TEST_F(RemoteClientAdminProcessTest, ASetupReachesOnlyTheFirstOfTwoClientsWhoseNamesDifferInCase)
{
    // The clients differ in their change events, 3300 and 3301, so the event that follows a setup
    // shows which of them took it.
    Start({PLAIN, {"PRESSURELIMIT", 3301, false, 2, false}});
    EXPECT_EQ("RA 00000", core->Ask(SetupLine("pressureLIMIT", A)).substr(0, 8));
    // Byte order puts the upper-case name first.
    EXPECT_EQ(Texts{"V3301,0"}, ChangeEvents());
    EXPECT_EQ((Texts{"RCA_CONFIGURED_SERVERS", "RCA_CONFIGURED_SERVERS:PRESSURELIMIT", A,
                     "RCA_CONFIGURED_SERVERS:" + SERVICE, ""}),
              core->List("RCA_CONFIGURED_SERVERS"));
    // The first client has the server already; the second takes the request, and its approval sets
    // the server up there.
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(SERVICE, A)).substr(0, 8));
    EXPECT_EQ(Texts{"V3300,0"}, ChangeEvents());
    EXPECT_EQ((Texts{"RCA_CONFIGURED_SERVERS", "RCA_CONFIGURED_SERVERS:PRESSURELIMIT", A,
                     "RCA_CONFIGURED_SERVERS:" + SERVICE, A, ""}),
              core->List("RCA_CONFIGURED_SERVERS"));
}

// Follows one server from setup to connection and loss. Machine state, list, condition set and
// start instruction must agree at each stage, because a start is refused for as long as the server
// is missing.
TEST_F(RemoteClientAdminProcessTest, AMissingServerHoldsTheModuleNotReadyUntilItConnects)
{
    Start();
    EXPECT_EQ("RemoteClientAdmin_Ready", core->MachineState());
    EXPECT_EQ("RA 00000", core->Ask(SetupLine(SERVICE, A)).substr(0, 8));
    EXPECT_EQ("RemoteServerMissing", core->MachineState());
    EXPECT_EQ((Texts{"RCA_NOTREADY", SERVICE, ""}), core->List("RCA_NOTREADY"));
    EXPECT_EQ(std::make_pair(std::string("remote server missing"), true), core->NotReady());
    EXPECT_EQ(Texts{"V3300,0"}, ChangeEvents());
    // The pair is ack and reply code: the start is refused with 3702, and the refusal raises event
    // 3502.
    EXPECT_EQ(std::make_pair(0, 3702), core->Start());
    EXPECT_EQ(Texts{"V3502,0"}, ChangeEvents());
    // Both modules are offered, but A alone is configured, so the broker gets a single connect
    // request.
    Connect(A, 0x8001, A + ";" + B);
    EXPECT_EQ(Texts{"Connect " + A}, core->ToBroker());
    // The offered modules changed.
    EXPECT_EQ(Texts{"V3300,0"}, ChangeEvents());
    EXPECT_EQ("RemoteClientAdmin_Ready", core->MachineState());
    EXPECT_EQ((Texts{"RCA_NOTREADY", ""}), core->List("RCA_NOTREADY"));
    EXPECT_EQ(std::make_pair(std::string(), false), core->NotReady());
    // The same start instruction is now accepted and raises no event.
    EXPECT_EQ(std::make_pair(1, 0), core->Start());
    EXPECT_EQ(Texts{}, ChangeEvents());
    // Connections() first runs an empty job on the client's thread, so the signal that opened the
    // connection has been handled by then.
    ASSERT_EQ(1u, core->Client().Connections().size());
    EXPECT_EQ(A, core->Client().Connections()[0].moduleId);
    EXPECT_EQ(0x8001, core->Client().Connections()[0].rsid);
    // A keyword that ends in a colon asks for one client. The name is found in any letter case,
    // and the heading shows it as registered.
    EXPECT_EQ((Texts{"RCA_POSSIBLE_SERVERS:" + SERVICE, A, B, ""}), core->List("RCA_POSSIBLE_SERVERS:", "pressurelimit"));

    // The module leaves: the connection falls back to waiting and the module is not ready again.
    auto* lost = new DisconnectSig(0x8001);
    lost->reason = 11;
    core->FromBroker(lost);
    core->Settle();
    // Losing the connection does not remove the server from the configuration, so it counts as
    // missing again.
    EXPECT_EQ("RemoteServerMissing", core->MachineState());
    EXPECT_EQ(Texts{"V3300,0"}, ChangeEvents());
    EXPECT_TRUE(core->Client().Connections().empty());
}

TEST_F(RemoteClientAdminProcessTest, RemoteSignalsPassBetweenClientAndBrokerAndStrayOnesAreFreed)
{
    Start();
    (void)core->Ask(SetupLine(SERVICE, A));
    Connect(A, 0x8001, A);
    (void)core->ToBroker();
    (void)ChangeEvents();
    core->FromBroker(new RemoteSig(0x8001));
    // The client records the signal on its own thread, so the test has to wait for it.
    EXPECT_TRUE(WaitUntil([&] { return core->Client().Remote() == Texts{"Remote 8001"}; }));
    // Sent from the client's thread, as a real client would do. The signal is made without an
    // rsid, and the proxy enters 0x8001, which the broker then sees.
    core->Client().Do([&] { core->Client().proxy.sendRemoteSignal(new RemoteSig(), 0x8001); });
    EXPECT_EQ(Texts{"Remote 8001"}, core->ToBroker());
    // Nobody holds these: the administration frees them.
    core->FromBroker(new RemoteSig(0x8005));
    // No connection has the rsid 0x8005, so closing it must not raise a change event.
    core->FromBroker(new DisconnectSig(0x8005));
    core->Settle();
    EXPECT_EQ(Texts{}, ChangeEvents());
    // Still the one signal from above: the stray one was not passed to a client that holds another
    // rsid.
    EXPECT_EQ(Texts{"Remote 8001"}, core->Client().Remote());
}

TEST_F(RemoteClientAdminProcessTest, ListsAnswerPerClientWithAnEmptyLineAtTheEnd)
{
    // Registered in this order but listed by name, so Another comes first in the lists and yet is
    // Client(1).
    Start({PLAIN, {"Another", 3301, false, 2, true}});
    (void)core->Ask(SetupLine(SERVICE, A, "3"));
    (void)core->Ask(SetupLine(SERVICE, B, "4"));
    (void)core->Ask(SetupLine("Another", "AUTO"));
    // Both servers are offered and requested, but just A gets an answer. That leaves B waiting,
    // which the teardown below needs.
    core->FromBroker(OfferedBy(SERVICE, A + ";" + B));
    auto* answer = new ConnectSig(SERVICE, A);
    answer->rsid = 0x8001;
    core->FromBroker(answer);
    core->Settle();
    // B's answer is outstanding: a teardown leaves it pending, listed as configured and as missing.
    EXPECT_EQ("RA 00000", core->Ask("REMOTECLIENT:TEARDOWN \"" + SERVICE + "\", \"" + B + "\"").substr(0, 8));
    struct Case
    {
        std::string keyword;
        std::string arguments;
        Texts lines;
    };
    // A bare keyword gives its heading and then a heading per client, while the form with a colon
    // gives one client's part. An unknown service still gets its heading, but an unknown keyword
    // gets no lines at all, not even the empty one. Another runs on AUTO and so has no missing
    // servers. RCA_NOTREADY stays empty although B is listed as missing: a server that is being
    // torn down does not hold the module back.
    const std::vector<Case> cases = {
        {"RCA_CONFIGURED_SERVERS", "", {"RCA_CONFIGURED_SERVERS", "RCA_CONFIGURED_SERVERS:Another", "AUTO",
                                        "RCA_CONFIGURED_SERVERS:" + SERVICE, A, B, ""}},
        {"RCA_CONFIGURED_SERVERS:", "pressurelimit", {"RCA_CONFIGURED_SERVERS:" + SERVICE, A, B, ""}},
        {"RCA_CONFIGURED_SERVERS:", "Nothing", {"RCA_CONFIGURED_SERVERS:Nothing", ""}},
        {"RCA_MISSING_SERVERS_IDX", "", {"RCA_MISSING_SERVERS_IDX", "RCA_MISSING_SERVERS_IDX:Another",
                                         "RCA_MISSING_SERVERS_IDX:" + SERVICE, B + ",4", ""}},
        {"RCA_MISSING_SERVERS_IDX:", SERVICE, {"RCA_MISSING_SERVERS_IDX:" + SERVICE, B + ",4", ""}},
        {"RCA_CONFIGURED_SERVERS_IDX:", SERVICE, {"RCA_CONFIGURED_SERVERS_IDX:" + SERVICE, A + ",3", B + ",4", ""}},
        {"RCA_POSSIBLE_SERVERS", "", {"RCA_POSSIBLE_SERVERS", "RCA_POSSIBLE_SERVERS:Another",
                                      "RCA_POSSIBLE_SERVERS:" + SERVICE, A, B, ""}},
        {"RCA_NOTREADY", "", {"RCA_NOTREADY", ""}},
        {"RCA_UNKNOWN", "", {}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.keyword + each.arguments);
        EXPECT_EQ(each.lines, core->List(each.keyword, each.arguments));
    }

    TraceServerFixture server;
    TraceBlockOutput output(core->block, "RemoteAdminDump");
    const Texts lines = output.RunAndCollect([&] { core->admin->dump(); });
    // The process id differs from run to run, so it is formatted here with the eight hexadecimal
    // digits that dumpText writes. The second text stays empty, as the other client's part is
    // compared directly below.
    const Texts expected = {"   Service:  Another\n   ClientId: 0x" + [&] {
                                char text[16];
                                std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(core->Client(1).pid()));
                                return std::string(text);
                            }() + "\n   Server:   AUTO\n   Status:   NOT_CONNECTED\n   RSId:     0x00000000\n",
                            ""};
    // Stops the test before lines[0] and lines[1] are read if the dump gave fewer. The comparisons
    // look at the end of each text, because the trace puts its own prefix in front.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(expected[0])) << lines[0];
    // B shows the plain number 4, a status for which statusName has no name, and rsid 0, since the
    // broker never answered its request.
    EXPECT_TRUE(lines[1].ends_with("   Server:   " + A + "\n   Status:   CONNECTED\n   RSId:     0x00008001\n   Server:   " +
                                   B + "\n   Status:   4\n   RSId:     0x00000000\n"))
        << lines[1];
}
}  // namespace
