// A fraction collector's client on another node: it connects to "PeakDetection_2" over the two
// brokers and their bus, sends its parameters, and gets the begin and the end of a peak with their
// times.
#include "ConnectSig.h"
#include "DetectorCore.h"
#include "RegUserSig.h"
#include "ServiceInfoSig.h"
#include "TwoBrokerNodes.h"

#include <gtest/gtest.h>

namespace
{
TEST(PeakDetectionOverTheBusTest, AClientOnAnotherNodeGetsTheBeginAndTheEndOfAPeak)
{
    TwoBrokerNodes nodes;
    KeepingPeer client("PeakClient");
    // The detector on node B.
    DetectorCore detector(nodes.b.pid());
    auto* user = new RegUserSig();
    user->addService("PeakDetection_2");
    OSUtil::SendAs(user, nodes.a.pid(), client.pid());
    ASSERT_TRUE(WaitUntil([&] {
        for (ServiceInfoSig* info : client.all<ServiceInfoSig>())
            if (info->countModules("PeakDetection_2") == 1)
                return true;
        return false;
    }));
    OSUtil::SendAs(new ConnectSig("PeakDetection_2", TwoBrokerNodes::ID_B), nodes.a.pid(), client.pid());
    ConnectSig* connected = client.waitFor<ConnectSig>();
    ASSERT_NE(nullptr, connected);
    ASSERT_EQ(0u, connected->result);
    const uint16_t rsid = connected->rsid;

    // Threshold only at 0.5 AU.
    OSUtil::SendAs(Parameters<PeakDet_2DataSig>(rsid, 1, 500000, 1, -1), nodes.a.pid(), client.pid());
    ASSERT_TRUE(WaitUntil([&] { return detector.Ask("PEAKDET1:PARAM?").rfind("RA 00000 PEAKDET1:PARAM 1,1,", 0) == 0; }));
    for (const auto& [value, ticks] : std::vector<std::pair<double, int64_t>>{{0, 1}, {1, 11}, {1, 21}, {0, 31}})
        detector.Sample({{1, value}}, ticks);

    ASSERT_NE(nullptr, client.waitFor<PeakDet_2EventSig>(1));
    std::vector<std::string> events;
    for (PeakDet_2EventSig* event : client.all<PeakDet_2EventSig>())
        events.push_back(Describe(*event));
    // Crossings at 6 and 26 ticks of 10 ms, on the client's end of the connection.
    const std::string end = ">" + std::to_string(rsid);
    EXPECT_EQ((std::vector<std::string>{"6@60#1" + end, "7@260#1" + end}), events);
}
}  // namespace
