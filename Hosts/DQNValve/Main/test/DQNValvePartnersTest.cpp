#include "DQNValvePartners.h"

#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "RemoteBrokerHarness.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint16_t VALVE_PATH_SOCKET = 50;

// The partners' requests come from the broker's process, which also takes what the valve sends.
class DQNValvePartnersTest : public ::testing::Test
{
protected:
    void SetUp() override { partners.setRemotePid(remote.pid()); }

    RequestConnectSig* Request(uint16_t socket)
    {
        auto* request = new RequestConnectSig(socket, "P5101K:DE00000001", "DqnValvePos");
        request->setSender(broker.pid());
        return request;
    }
    void Connected(uint16_t socket, uint32_t result = 0)
    {
        ConnectSig answer("ValvePath", "");
        answer.rsid = socket;
        answer.result = result;
        partners.onConnect(answer);
    }
    void ValveRequest(uint16_t socket, int16_t selector, int16_t position, bool own = false)
    {
        RemoteDqnValvePosSig request(selector, position);
        request.rsid = socket;
        partners.onValveRequest(request, own);
    }
    void ServerAnswer(int32_t event, int32_t position, uint16_t socket = VALVE_PATH_SOCKET)
    {
        RemoteValvePositionSig answer;
        answer.rsid = socket;
        answer.setEvent(event);
        answer.setPosition(position);
        partners.onServerAnswer(answer);
    }
    // The requests returned so far, as their refused flags.
    std::vector<int> Returned()
    {
        std::vector<int> flags;
        for (RequestConnectSig* request : broker.all<RequestConnectSig>())
            flags.push_back(request->refused);
        return flags;
    }
    // The switching events sent to the server so far, as (event, position).
    std::vector<std::pair<int32_t, int32_t>> Sent()
    {
        std::vector<std::pair<int32_t, int32_t>> events;
        for (RemoteValvePositionSig* message : remote.all<RemoteValvePositionSig>())
        {
            EXPECT_EQ(VALVE_PATH_SOCKET, message->rsid);
            events.emplace_back(message->getEvent(), message->getPosition());
        }
        return events;
    }

    KeepingPeer remote{"DQNPartnersRemote"};
    KeepingPeer broker{"DQNPartnersBroker"};
    DQNValvePartners partners;
};

// The first requests wait for one connection to "ValvePath"; then two partners are accepted and a third
// refused; a partner's request runs prepare, request and done; the last partner leaving disconnects.
TEST_F(DQNValvePartnersTest, PartnersSwitchThroughOneValvePathConnection)
{
    partners.onRequestConnect(Request(1));
    partners.onRequestConnect(Request(2));
    ASSERT_NE(nullptr, remote.waitFor<ConnectSig>());
    EXPECT_EQ("ValvePath", remote.all<ConnectSig>()[0]->serviceName);
    EXPECT_TRUE(Returned().empty());
    Connected(VALVE_PATH_SOCKET);
    partners.onRequestConnect(Request(3));
    ASSERT_NE(nullptr, broker.waitFor<RequestConnectSig>(2));
    EXPECT_EQ((std::vector<int>{0, 0, 1}), Returned());
    EXPECT_EQ(1u, remote.all<ConnectSig>().size());

    // Valve B, second position: position 2. A request during the switch, one of the refused socket
    // and one of valve 2 send nothing.
    ValveRequest(2, 1, 1);
    ValveRequest(1, 0, 0);
    ValveRequest(3, 0, 1);
    ValveRequest(1, 2, 0);
    ServerAnswer(1, 2);
    ServerAnswer(3, 2);
    ValveRequest(1, 0, 1);
    ServerAnswer(11, 1);
    // An event that no server sends, or one on another socket, changes nothing.
    ServerAnswer(42, 1);
    ServerAnswer(1, 1, 7);
    ValveRequest(0, 1, 0, true);
    ASSERT_NE(nullptr, remote.waitFor<RemoteValvePositionSig>(3));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 2}, {0, 1}, {0, 1}}), Sent());

    DisconnectSig first(1);
    partners.onDisconnect(first);
    EXPECT_TRUE(remote.all<DisconnectSig>().empty());
    DisconnectSig last(2);
    partners.onDisconnect(last);
    DisconnectSig* sent = remote.waitFor<DisconnectSig>();
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(VALVE_PATH_SOCKET, sent->rsid);
    // A new partner connects again.
    partners.onRequestConnect(Request(4));
    EXPECT_NE(nullptr, remote.waitFor<ConnectSig>(1));
}

// Without the connection every waiting request is refused.
TEST_F(DQNValvePartnersTest, AFailedConnectionRefusesTheWaitingRequests)
{
    partners.onRequestConnect(Request(1));
    partners.onRequestConnect(Request(2));
    ASSERT_NE(nullptr, remote.waitFor<ConnectSig>());
    Connected(0, 14);
    ASSERT_NE(nullptr, broker.waitFor<RequestConnectSig>(1));
    EXPECT_EQ((std::vector<int>{1, 1}), Returned());
    // Without the connection a valve request is only traced.
    ValveRequest(0, 0, 1, true);
    EXPECT_TRUE(remote.all<RemoteValvePositionSig>().empty());
}
}  // namespace
