/*
 * Drives a single client record through set-up, offers, answers, closes and disconnects, and
 * compares its entries and the signals it sent with expected texts. The fixture's helpers each run
 * one call on the record inside a short-lived runner process and wait for it to end, so the steps
 * of a test happen strictly one after the other. Two recording processes stand in for the broker
 * and the client process, and Take hands over what they received. A table of transitions covers
 * the connection states; the other tests cover refused requests, the AUTO flags, forwarding by
 * socket id and the panics.
 */
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "RemoteClient.h"
#include "RemoteClientTestSupport.h"
#include "SignalHandle.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// One client record run against a broker and a client process that write down what they receive. The
// record lives on the test's runner processes, one at a time, as it lives on the administration's
// thread in the program; its non-volatile block is not used here.
namespace
{
using Texts = std::vector<std::string>;

const std::string SERVICE = "PressureLimit";
const std::string A = "P5160K:DEAAB00001";
const std::string B = "P5160K:DEAAB00002";

// The helpers are public because the steps of the transition table are lambdas outside the class
// that call them through a reference to the fixture.
class RemoteClientTest : public ::testing::Test
{
public:
    void TearDown() override
    {
        // The record has to go first: Run needs the block to create its runner in, so after
        // KillBlock it could no longer be destroyed on a process of that block.
        Run([&] { client.reset(); });
        OSUtil::KillBlock(block);
    }

    // The record tells its two partners apart by the pids given here; the forwarding test depends
    // on them being those of the two recorders.
    void Make(bool autoAllowed, uint32_t maxServers = 2)
    {
        Run([&] {
            client = std::make_unique<RemoteClient>(7, SERVICE, 3300, false, maxServers, clientProcess.pid(),
                                                    broker.pid(), autoAllowed);
        });
    }
    // Returns once the body has finished, which lets callers capture locals by reference and read
    // the results straight afterwards. A body that does not end in time fails the test.
    void Run(const std::function<void()>& body)
    {
        FunctionProcess runner("RemoteClientTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    void SetUpClient(const std::string& server, int32_t index = 1)
    {
        Run([&] { (void)client->setupNewClient(server, index); });
    }
    // The text is the whole offer, with modules separated by ";", and not an addition to the last
    // one: Offer("") withdraws everything, and a module named again later counts as offered anew.
    void Offer(const std::string& modules)
    {
        Run([&] {
            SignalHandle<ServiceInfoSig> info(OfferedBy(SERVICE, modules));
            (void)client->updateRemoteServersList(*info);
        });
    }
    // An rsid of 0 is a refusal; any other value used here is the socket id of the new connection.
    void Answer(const std::string& module, uint16_t rsid)
    {
        Run([&] { client->replyConnectionToServer(module, rsid); });
    }
    bool ServerClosed(uint16_t rsid)
    {
        bool held = false;
        Run([&] { held = client->infoDisconnectFromServer(rsid); });
        return held;
    }
    // False does not mean that nothing happened. It is also the result while an answer is
    // outstanding, when the entry stays until the answer comes, and for the teardown with an empty
    // name in AUTO mode, which does empty the list.
    bool Disconnect(const std::string& server)
    {
        bool removed = false;
        Run([&] { removed = client->disconnectServer(server); });
        return removed;
    }
    // Each entry as "<module>#<index>:<status>:<rsid in hexadecimal>".
    Texts Entries()
    {
        Texts entries;
        Run([&] {
            for (const RemoteServerEntry& entry : client->getConfiguredServers())
            {
                std::ostringstream text;
                // In the rows, status 0 is the "AUTO" entry, 1 waits for an offer, 2 has asked the
                // broker, 3 is connected and 4 waits for an answer only to disconnect. std::hex
                // comes last so that index and status stay decimal, and the stream is new for each
                // entry so that it does not carry over.
                text << entry.moduleId << "#" << entry.index << ":" << entry.status << ":" << std::hex << entry.rsid;
                entries.push_back(text.str());
            }
        });
        return entries;
    }
    // A record without entries counts as ready too, as the rows that end with an empty list show;
    // one entry still waiting or asking makes it false.
    bool Ready()
    {
        bool ready = false;
        Run([&] { ready = client->isClientReady(); });
        return ready;
    }

    // The block must stay declared ahead of the two recorders, since members are initialized in
    // this order and both are created in it.
    int32_t block = OSUtil::CreateBlock("RemoteClientBlock", 0, "", true);
    SignalTexts broker{"RemoteClientBroker", block};
    SignalTexts clientProcess{"RemoteClientProcess", block};
    std::unique_ptr<RemoteClient> client;
};

// Each row drives one client from new through the steps of one group of its transitions and names what
// its entries then are and what the broker and the client process received.
struct TransitionCase
{
    const char* name;
    bool autoAllowed;
    std::function<void(RemoteClientTest&)> steps;
    Texts entries;
    Texts toBroker;
    // Both signal lists are compared in the order of arrival, each for its own receiver; the order
    // between the two receivers is not checked.
    Texts toClient;
    bool ready;
};

// The parameter is an index into Transitions(), so the test's own name shows just a number; the
// row's name reaches a failure message through SCOPED_TRACE.
class RemoteClientTransitionTest : public RemoteClientTest, public ::testing::WithParamInterface<int>
{
};

const std::vector<TransitionCase>& Transitions()
{
    static const std::vector<TransitionCase> cases = {
        {"a module id waits until it is offered", false, [](RemoteClientTest& t) { t.SetUpClient(A, 4); },
         {A + "#4:1:0"}, {}, {}, false},
        {"an offered module is asked for once", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A, 4);
             t.Offer(A + ";" + B);
             // The second offer names A again in another place, yet there is one Connect: the
             // entry has already gone from 1 to 2. B is offered too but not configured, so it is
             // not asked for.
             t.Offer(B + ";" + A);
         },
         {A + "#4:2:0"}, {"Connect " + A}, {}, false},
        {"a refusal goes back to waiting and asks again once offered anew", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.Offer(A);
             // The refusal takes the entry from 2 back to 1. The empty offer then withdraws A, so
             // that the last offer brings the second Connect and status 2.
             t.Answer(A, 0);
             t.Offer("");
             t.Offer(A);
         },
         {A + "#1:2:0"}, {"Connect " + A, "Connect " + A}, {}, false},
        {"an accepted answer connects and tells the client", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A, 3);
             t.Offer(A);
             t.Answer(A, 0x8001);
         },
         {A + "#3:3:8001"}, {"Connect " + A}, {"Open " + A + " 3 8001"}, true},
        {"a disconnect while the answer is outstanding waits for it and closes what it brings", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.Offer(A);
             EXPECT_FALSE(t.Disconnect(A));
             // The first call moves the entry from 2 to 4 and the repeated one leaves it there.
             // The late answer 0x8001 is then closed at the broker, and the client, which got no
             // Open, gets no Closed either.
             EXPECT_FALSE(t.Disconnect(A));
             EXPECT_EQ(Texts{A + "#1:4:0"}, t.Entries());
             t.Answer(A, 0x8001);
         },
         {}, {"Connect " + A, "Disconnect 8001"}, {}, true},
        {"a refused answer to a pending disconnect removes the entry without a disconnect", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.Offer(A);
             (void)t.Disconnect(A);
             t.Answer(A, 0);
         },
         {}, {"Connect " + A}, {}, true},
        {"a lost module waits and connects again when it returns", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.Offer(A);
             t.Answer(A, 0x8001);
             // A close from the server's side keeps the entry and its index 1 and tells the
             // client, but sends the broker no Disconnect. The new connection carries the new id
             // 0x8002.
             EXPECT_TRUE(t.ServerClosed(0x8001));
             t.Offer("");
             EXPECT_FALSE(t.Ready());
             t.Offer(A);
             t.Answer(A, 0x8002);
         },
         {A + "#1:3:8002"}, {"Connect " + A, "Connect " + A},
         {"Open " + A + " 1 8001", "Closed 8001", "Open " + A + " 1 8002"}, true},
        {"a connected server removed on request is closed at both ends", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.Offer(A);
             t.Answer(A, 0x8001);
             // Unlike a close from the server's side, this sends the broker a Disconnect, and the
             // client gets a second Closed with id 0 after the one with the socket id.
             EXPECT_TRUE(t.Disconnect(A));
         },
         {}, {"Connect " + A, "Disconnect 8001"}, {"Open " + A + " 1 8001", "Closed 8001", "Closed 0"}, true},
        {"a waiting server removed on request goes without a signal", false,
         [](RemoteClientTest& t) {
             t.SetUpClient(A);
             t.SetUpClient(B, 2);
             EXPECT_TRUE(t.Disconnect(A));
         },
         {B + "#2:1:0"}, {}, {}, false},
        {"AUTO connects every offered module with indexes that are never reused", true,
         [](RemoteClientTest& t) {
             t.SetUpClient("AUTO");
             t.Offer(A + ";" + B);
             t.Answer(A, 0x8001);
             t.Answer(B, 0x8002);
             // A had index 1 and B has 2. Once A is lost and offered again it comes back as a new
             // entry at the end with index 3, not with its old 1.
             EXPECT_TRUE(t.ServerClosed(0x8001));
             t.Offer(B);
             t.Offer(A + ";" + B);
         },
         {"AUTO#1:0:0", B + "#2:3:8002", A + "#3:2:0"}, {"Connect " + A, "Connect " + B, "Connect " + A},
         {"Open " + A + " 1 8001", "Open " + B + " 2 8002", "Closed 8001"}, false},
        {"a teardown in AUTO mode closes every connection", true,
         [](RemoteClientTest& t) {
             t.SetUpClient("AUTO");
             t.Offer(A);
             t.Answer(A, 0x8001);
             // The empty name stands for every server, so the "AUTO" entry goes along with A.
             EXPECT_FALSE(t.Disconnect(""));
         },
         {}, {"Connect " + A, "Disconnect 8001"}, {"Open " + A + " 1 8001", "Closed 8001", "Closed 0", "Closed 0"},
         true},
    };
    return cases;
}

TEST_P(RemoteClientTransitionTest, EntriesAndSignalsFollowTheConnectionStates)
{
    const TransitionCase& row = Transitions()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(row.name);
    Make(row.autoAllowed);
    row.steps(*this);
    EXPECT_EQ(row.entries, Entries());
    EXPECT_EQ(row.ready, Ready());
    EXPECT_EQ(row.toBroker, broker.Take());
    EXPECT_EQ(row.toClient, clientProcess.Take());
}

// Range leaves out its upper end, so the indexes run from 0 to the last row and a row added to the
// table is run without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteClientTransitionTest,
                         ::testing::Range(0, static_cast<int>(Transitions().size())));

TEST_F(RemoteClientTest, SetupRequestsAreRefusedOrGoToTheClientForApproval)
{
    struct Case
    {
        bool autoAllowed;
        uint32_t maxServers;
        std::vector<std::string> configured;
        std::string server;
        int32_t reply;
    };
    // The 502 rows ask for something this client cannot take at all, the 3633 rows clash with what
    // is configured, and the 3612 rows have no place left: with one place and A set up, B is
    // refused, and with none even the first server is. Case does not hide a duplicate, as the
    // lower-case form of A shows.
    const std::vector<Case> cases = {
        {false, 2, {}, "AUTO", 502},
        {true, 2, {A}, "AUTO", 3633},
        {true, 2, {"AUTO"}, B, 3633},
        {false, 2, {}, "P5160K-DEAAB00001", 502},
        {false, 2, {}, "AUTO_OFF", 502},
        {false, 2, {A}, "p5160k:deaab00001", 3633},
        {false, 1, {A}, B, 3612},
        {false, 0, {}, A, 3612},
        {false, 2, {A}, "p5160k:deaab00002", 0},
        {true, 2, {}, "AUTO", 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.server);
        // Assigning in Make would build the new record before destroying the old one; the reset
        // keeps to one record at a time.
        Run([&] { client.reset(); });
        Make(each.autoAllowed, each.maxServers);
        for (const std::string& server : each.configured)
            SetUpClient(server);
        (void)clientProcess.Take();
        // No row expects -1, so a body that did not run cannot pass for a reply.
        int32_t reply = -1;
        Run([&] {
            TotabSignal* command = SetupCommand(SERVICE, each.server);
            reply = client->requestNewConnection(command);
            // A refused command still belongs to the caller and is freed here; with reply 0 it has
            // been handed on and must not be touched.
            if (reply != 0)
                command->free();
        });
        EXPECT_EQ(each.reply, reply);
        // The approval request carries the server as it was typed, lower case included.
        EXPECT_EQ(each.reply == 0 ? Texts{"Setup " + each.server} : Texts{}, clientProcess.Take());
    }
}

TEST_F(RemoteClientTest, AModuleIdInLowerCaseIsStoredInUpperCase)
{
    Make(false);
    SetUpClient("p5160k:deaab00001", 2);
    EXPECT_EQ(Texts{A + "#2:1:0"}, Entries());
}

TEST_F(RemoteClientTest, ConfiguredAndAutoOffFollowTheFirstEntryAndTheAutoMode)
{
    struct Case
    {
        bool autoAllowed;
        std::vector<std::string> servers;
        bool configured;
        bool autoOff;
    };
    // An entry alone does not make a client configured: without AUTO allowed both answers are
    // false, even for "AUTO_OFF". With it, A and "AUTO" count as configured, while "AUTO_OFF" sets
    // the other flag instead.
    const std::vector<Case> cases = {
        {false, {A}, false, false}, {true, {}, false, false},         {true, {A}, true, false},
        {true, {"AUTO"}, true, false}, {true, {"AUTO_OFF"}, false, true}, {false, {"AUTO_OFF"}, false, false},
    };
    for (const Case& each : cases)
    {
        Run([&] { client.reset(); });
        Make(each.autoAllowed);
        for (const std::string& server : each.servers)
            SetUpClient(server);
        Run([&] {
            EXPECT_EQ(each.configured, client->isConfigured());
            EXPECT_EQ(each.autoOff, client->isAutoOff());
        });
    }
}

TEST_F(RemoteClientTest, RemoteSignalsPassBothWaysByTheirSocketId)
{
    Make(false);
    SetUpClient(A);
    SetUpClient(B, 2);
    Offer(A + ";" + B);
    // A has been asked for but is left unanswered, so its entry keeps socket id 0 for the third
    // signal below.
    Answer(B, 0x8002);
    (void)broker.Take();
    (void)clientProcess.Take();
    TraceServerFixture server;
    TraceBlockOutput output(block, "RemoteClientTrace");
    output.Run([] { TraceServer::ExecuteCommand("set RemoteClient stream"); });
    Run([&] {
        auto* fromBroker = new RemoteSig(0x8002);
        // The sender decides the direction: the same id 0x8002 goes to the client when it comes
        // from the broker, and to the broker when it comes from the client.
        fromBroker->setSender(broker.pid());
        EXPECT_TRUE(client->forwardRemoteMessage(fromBroker));
        auto* fromClient = new RemoteSig(0x8002);
        fromClient->setSender(clientProcess.pid());
        EXPECT_TRUE(client->forwardRemoteMessage(fromClient));
        // Socket id 0 is that of the first entry that is not connected.
        auto* unconnected = new RemoteSig(0);
        unconnected->setSender(clientProcess.pid());
        EXPECT_TRUE(client->forwardRemoteMessage(unconnected));
        // A signal with an unknown id is not taken over, so the handle keeps it and frees it; the
        // forwarded ones are left to the record.
        SignalHandle<RemoteSig> foreign(new RemoteSig(0x8003));
        EXPECT_FALSE(client->forwardRemoteMessage(foreign.get()));
    });
    EXPECT_EQ((Texts{"Remote 8002"}), clientProcess.Take());
    EXPECT_EQ((Texts{"Remote 8002", "Remote 0"}), broker.Take());
    const std::string brokerPid = std::to_string(static_cast<uint32_t>(broker.pid()));
    const std::string clientPid = std::to_string(static_cast<uint32_t>(clientProcess.pid()));
    const Texts expected = {
        "RemoteClient::forwardRemoteMessage(): from RemoteHandler " + brokerPid + " to Client " + clientPid,
        "RemoteClient::forwardRemoteMessage(): from Client " + clientPid + " to RemoteHandler " + brokerPid,
        "RemoteClient::forwardRemoteMessage(): from Client " + clientPid + " to RemoteHandler " + brokerPid};
    Texts forwarded;
    EXPECT_TRUE(WaitUntil([&] {
        // Lines is read anew on each try, so the list starts empty each time to avoid counting a
        // line twice. Waiting for at least three lines lets a surplus one end the wait and fail
        // the comparison.
        forwarded.clear();
        for (const std::string& line : output.Lines())
        {
            const size_t at = line.find("RemoteClient::forwardRemoteMessage()");
            if (at != std::string::npos)
                forwarded.push_back(line.substr(at));
        }
        return forwarded.size() >= expected.size();
    }));
    EXPECT_EQ(expected, forwarded);
}

TEST_F(RemoteClientTest, AnAnswerForNoWaitingEntryPanics)
{
    Make(false);
    SetUpClient(A);
    PanicRecorder panics;
    // A was not offered, so its entry is at status 1 and no answer is due. The recorder keeps the
    // panic as a report that can be read afterwards.
    Answer(A, 0x8001);
    ASSERT_EQ(1u, panics.Reports().size());
    EXPECT_EQ("RemoteClient::replyConnectionToServer() : wrong server " + A + " for " + SERVICE,
              panics.Reports()[0].text);
}

TEST_F(RemoteClientTest, MoreThanFiveServerPlacesPanic)
{
    // The recorder must exist before Make, because it is the constructor of the record that
    // panics.
    PanicRecorder panics;
    Make(false, 6);
    ASSERT_EQ(1u, panics.Reports().size());
    EXPECT_EQ("RemoteClient::RemoteClient(): maxServers > 5", panics.Reports()[0].text);
}
}  // namespace
