/*
 * Drives a RemoteDebugConnection from both of its sides: the test sends it the shell's commands
 * and also the broker's answers and notices. Everything goes through DebugClientBlock::Send, which
 * waits for the client's handler, so results, rsid and counters can be checked right after a call.
 * What the connection sends in turn is kept by the broker peer and looked up there, and its trace
 * lines are compared as whole texts.
 */
#include "RemoteDebugConnection.h"

#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "OSUtilSignal.h"
#include "RegUserSig.h"
#include "RemoteBrokerHarness.h"
#include "TraceScope.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace
{
TraceScope testScope("RemoteDebugConnectionTest");

// Values of a ProbeSig, which the handler below turns into calls on the connection.
constexpr int32_t REGISTER = 0;
constexpr int32_t CONNECT = 1;
constexpr int32_t DISCONNECT = 2;

// A debug client with its connection, in a block whose broker the test plays: a ProbeSig of REGISTER is
// the client's INIT, one of CONNECT or DISCONNECT the shell's command, whose result is kept; what the
// connection does not take is counted.
class DebugClientBlock
{
public:
    DebugClientBlock()
    {
        block.Command("set RemoteDebugConnectionTest stream");
        block.Command("set RemoteDebugConnectionTest level 1");
        // The calls on the connection are made in this handler and not in the test body, so they
        // run as the client's process.
        client.onSignal = [this](SigBase* signal) {
            if (auto* command = signalCast<ProbeSig>(signal); command != nullptr && command->value == REGISTER)
                connection.registerUser(broker.pid());
            else if (command != nullptr)
                accepted = command->value == CONNECT ? connection.connect("DE0001") : connection.disconnect();
            else if (connection.take(signal))
                return;
            else
                ++others;
            signal->free();
        };
        // Sent only once the handler is set; every test therefore begins with a registered client.
        Send(new ProbeSig(REGISTER));
    }

    // Sends signal to the client and waits until its handler is done with it.
    void Send(SigBase* signal)
    {
        OSUtil::SendAs(signal, process.pid, broker.pid());
        // sent counts all signals to the client, so each one must go through this method, or the
        // wait would end too early. A failed ASSERT_TRUE leaves only this method; the test itself
        // runs on.
        ASSERT_TRUE(client.WaitForCount(++sent));
    }
    bool Command(int32_t which)
    {
        Send(new ProbeSig(which));
        // Set by the handler before Send returned, so this is the result of this command and not
        // of an earlier one.
        return accepted;
    }
    void Answer(uint16_t rsid, uint32_t result)
    {
        auto* answer = new ConnectSig("Svc", "DE0001");
        answer->rsid = rsid;
        answer->result = result;
        Send(answer);
    }
    // The client's trace lines so far.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines = LinesUntilMarker(block, "marker");
        // Keeps the connection's own lines, which start with the name it was given, and drops the
        // rest.
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("Client::"); });
        return lines;
    }

    TraceServerFixture server;
    TraceTestBlock block{"DebugClientBlock"};
    KeepingPeer broker{"Remote"};
    RemoteDebugConnection connection{"Client", "Svc", testScope};
    std::atomic<bool> accepted{false};
    int others = 0;
    size_t sent = 0;
    RecordingProcess client;
    // Declared last, so the process starts after the members its handler uses and is destroyed
    // before them.
    ScopedProcess process{client, "Client", block.block};
};

TEST(RemoteDebugConnectionTest, TheShellOpensOneConnectionThatTheBrokerAcceptsAndTheShellCloses)
{
    DebugClientBlock client;
    RegUserSig* user = client.broker.waitFor<RegUserSig>();
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(client.process.pid, user->userPid());
    ASSERT_EQ(1u, user->services.size());
    EXPECT_EQ("Svc", user->services[0].serviceName);

    EXPECT_FALSE(client.Command(DISCONNECT));  // none open
    EXPECT_TRUE(client.Command(CONNECT));
    ConnectSig* request = client.broker.waitFor<ConnectSig>();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("Svc", request->serviceName);
    EXPECT_EQ("DE0001", request->moduleId);

    client.Answer(0, 11);
    // A result other than 0 is a rejection even when the answer carries an rsid; the 7 must not be
    // taken over.
    client.Answer(7, 14);
    EXPECT_EQ(0, client.connection.rsid());
    client.Answer(5, 0);
    EXPECT_EQ(5, client.connection.rsid());
    EXPECT_EQ((std::vector<std::string>{"Client::sigHandler(ConnectSig) Svc, DE0001 rejects connection",
                                        "Client::sigHandler(ConnectSig) Svc, DE0001 rejects connection",
                                        "Client::sigHandler(ConnectSig) Svc, DE0001 accepts connection, RSID is 5"}),
              client.Lines());

    // Refused on the client's side: the count of ConnectSigs below shows that no second request
    // went out.
    EXPECT_FALSE(client.Command(CONNECT));  // one at a time
    EXPECT_TRUE(client.Command(DISCONNECT));
    DisconnectSig* close = client.broker.waitFor<DisconnectSig>();
    ASSERT_NE(nullptr, close);
    EXPECT_EQ(5, close->rsid);
    // The rsid is 0 again without any answer from the broker, which sends none here.
    EXPECT_EQ(0, client.connection.rsid());
    // Checked after the DisconnectSig has arrived, so a second request sent before it would
    // already be among the broker's signals.
    EXPECT_EQ(1u, client.broker.all<ConnectSig>().size());
    EXPECT_EQ(0, client.others);
}

TEST(RemoteDebugConnectionTest, TheBrokersNoticeEndsOnlyTheOpenConnection)
{
    DebugClientBlock client;
    // No CONNECT comes first: an answer with result 0 is enough to open the connection.
    client.Answer(5, 0);
    // A notice for another rsid changes nothing and leaves no trace line, as the two expected
    // lines show.
    client.Send(new DisconnectSig(6));
    EXPECT_EQ(5, client.connection.rsid());
    client.Send(new DisconnectSig(5));
    EXPECT_EQ(0, client.connection.rsid());
    EXPECT_EQ((std::vector<std::string>{"Client::sigHandler(ConnectSig) Svc, DE0001 accepts connection, RSID is 5",
                                        "Client::sigHandler(DisonnectSig) terminates connection"}),
              client.Lines());
    client.Send(new RegUserSig);
    // Of the two notices and this last signal just one was left over by take.
    EXPECT_EQ(1, client.others);
}
}  // namespace
