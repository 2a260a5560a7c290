// An analog-output client on another node: it connects to "AnalogOut" over the two brokers and their
// bus, gets the channel list, starts the channel and gets its codes in blocks.
#include "AnalogOutCore.h"
#include "ConnectSig.h"
#include "RegUserSig.h"
#include "ServiceInfoSig.h"
#include "TwoBrokerNodes.h"

#include <gtest/gtest.h>

namespace
{
TEST(AnalogOutOverTheBusTest, AClientOnAnotherNodeGetsTheListAndThenBlocksOfCodes)
{
    TwoBrokerNodes nodes;
    KeepingPeer client("AnalogClient");
    // The service on node B, its channel registered before the client comes.
    AnalogOutCore service(nodes.b.pid());
    service.InBlock([] {
        RemoteAnalogOut::registerChannel(0, "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1), FixedPoint(1000000000));
    });
    auto* user = new RegUserSig();
    user->addService("AnalogOut");
    OSUtil::SendAs(user, nodes.a.pid(), client.pid());
    ASSERT_TRUE(WaitUntil([&] {
        for (ServiceInfoSig* info : client.all<ServiceInfoSig>())
            if (info->countModules("AnalogOut") == 1)
                return true;
        return false;
    }));
    OSUtil::SendAs(new ConnectSig("AnalogOut", TwoBrokerNodes::ID_B), nodes.a.pid(), client.pid());
    ConnectSig* connected = client.waitFor<ConnectSig>();
    ASSERT_NE(nullptr, connected);
    ASSERT_EQ(0u, connected->result);
    const uint16_t rsid = connected->rsid;
    RemoteAnalogOutListSig* list = client.waitFor<RemoteAnalogOutListSig>();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(rsid, list->rsid);
    EXPECT_EQ((std::vector<uint8_t>{0}), list->getChannelIds());
    EXPECT_EQ((std::vector<std::string>{"Analog In"}), list->getTexts1());
    EXPECT_EQ((std::vector<FixedPoint>{FixedPoint(1000000000)}), list->getNumbers3());

    // Every second tick, in blocks of three; the codes are 1024 times the value.
    service.Values(0, 4);
    auto* start = new RemoteAnalogOutCommandSig();
    start->rsid = rsid;
    start->setChannel(0);
    start->setActive(true);
    start->setScale(Rational(1, 50));
    start->setMode(3);
    start->setValues(0.0, 16384.0);
    OSUtil::SendAs(start, nodes.a.pid(), client.pid());
    // The start travels over the bus: values go on until two blocks have come back.
    ASSERT_TRUE(WaitUntil([&] {
        service.Values(0, 1);
        return client.all<RemoteAnalogOutDataSig>().size() >= 2;
    }));
    const std::vector<RemoteAnalogOutDataSig*> blocks = client.all<RemoteAnalogOutDataSig>();
    for (RemoteAnalogOutDataSig* block : blocks)
    {
        EXPECT_EQ(rsid, block->rsid);
        ASSERT_EQ(3u, block->getValues().size());
        // Two ticks apart.
        EXPECT_EQ(2048u, block->getValues()[1] - block->getValues()[0]);
        EXPECT_EQ(2048u, block->getValues()[2] - block->getValues()[1]);
    }
}
}  // namespace
