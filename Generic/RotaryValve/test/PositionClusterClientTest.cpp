// What reaches the position-cluster client from the broker that the cluster's sequences never send: the
// client traces it and goes on. The broker's side is a stand-in that notes what the client sends it.
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "PositionClusterClient.h"
#include "RemoteValvePositionSig.h"
#include "RotaryValveTokens.h"
#include "ServiceInfoSig.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

namespace
{
std::string DescribeBroker(SigBase* signal)
{
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        return "disconnect " + std::to_string(disconnect->rsid);
    if (auto* connect = signalCast<ConnectSig>(signal))
        return "connect " + connect->serviceName + " " + connect->moduleId;
    return {};
}

TEST(PositionClusterClientTest, UnexpectedNewsFromTheBrokerIsTracedAndDropped)
{
    ValveBlock block(&DescribeBroker);
    int32_t client = -1;
    block.core.run([&] { ASSERT_TRUE(OSUtil::Hunt(PositionClusterClient::processName(0), 0, &client, nullptr)); });
    auto fromBroker = [&](SigBase* signal) {
        block.core.run([&] { OSUtil::SendAs(signal, client, block.remote.Pid()); });
    };
    // A module id of another length is not taken as a partner.
    auto* info = new ServiceInfoSig;
    info->services.push_back({"ValvePath", "A1234B:XY12345678;A1234B:XY1234", -1, 0});
    info->services.push_back({"ValvePath2", "A1234B:XY12345679", -1, 0});
    fromBroker(info);
    // Events of a connection that is not a member, and an event members never send.
    auto* event = new RemoteValvePositionSig;
    event->rsid = 12;
    event->setEvent(0);
    fromBroker(event);
    // A connection to a module that is no longer wanted would keep that valve locked: it is closed.
    auto* late = new ConnectSig("ValvePath", "A1234B:XY12345670");
    late->rsid = 77;
    fromBroker(late);
    ASSERT_TRUE(WaitUntil([&] { return block.remote.Lines() == Texts{"disconnect 77"}; }));
    std::string text;
    EXPECT_EQ("0/1", block.CommandTo(client, RotaryValveTokens::forIndex(0).pvpm, {}, 1, nullptr, nullptr, &text));
    EXPECT_EQ("A1234B:XY12345678;A1234B:XY12345679-2", text);
    EXPECT_EQ("0/0", block.CommandTo(client, RotaryValveTokens::forIndex(0).posSet, {1}));
}
}  // namespace
