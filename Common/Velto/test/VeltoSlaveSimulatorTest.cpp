#include "VeltoSlaveSimulator.h"

#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "VeltoRouterChangeSig.h"
#include "VersionInfo.h"

#include "BusTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string ID_TEXT = "G7000B:DEBAC00001";  // 17 characters: segments of 3,3,3,3,3,2, then empty

// A router stand-in under the router's name, ticks by hand, and one simulator started by id text.
struct SimulatorHarness
{
    SimulatorHarness() : ticks(100, 0, 0), router(routerOwner, "VeltoRouterProcess")
    {
        VeltoStartSlave(ID_TEXT);
        pid = VeltoFindSlaveSimulator(VeltoUniqueIdFromText(ID_TEXT));
        EXPECT_TRUE(routerOwner.WaitForCount(1));  // its registration
    }
    ~SimulatorHarness() { VeltoStopAllSlaves(); }

    void Send(SigBase* signal) { OSUtil::Send(signal, pid); }
    void Tick() { ManualTicks::Tick(pid); }
    // What the router got, as text, after the given count of signals arrived.
    std::vector<std::string> Seen(size_t count)
    {
        EXPECT_TRUE(routerOwner.WaitForCount(count));
        OSUtil::Delay(20);  // nothing more arrives
        std::vector<std::string> seen;
        for (size_t i = 0; i < routerOwner.Count(); ++i)
        {
            if (auto* reg = routerOwner.At<NmtRegSig>(i))
                seen.push_back("reg " + std::to_string(reg->GetKind()) + " " + std::to_string(reg->GetNode()));
            else if (auto* isa = routerOwner.At<IdentityStringAnswerSig>(i))
                seen.push_back("isa " + std::to_string(isa->GetIndex()) + " '" + isa->GetCharacters() + "'");
            else if (auto* rba = routerOwner.At<RelationBuildingAnswerSig>(i))
                seen.push_back("rba " + std::to_string(rba->GetValue()));
            else if (auto* nsa = routerOwner.At<NumberSharingAnswerSig>(i))
                seen.push_back("nsa " + std::to_string(nsa->GetValue()));
            else
                seen.push_back("other");
        }
        return seen;
    }

    ManualTicks ticks;
    CollectorProcess routerOwner;
    BusProcess router;
    int32_t pid = -1;
};
} // namespace

TEST(VeltoSlaveSimulator, UniqueIdTakesTypeAndSerialBetweenTheColons)
{
    EXPECT_EQ(VersionInfo::MakeUniqueId("P5112K", "QXRTM00123"), VeltoUniqueIdFromText("P5112K:QXRTM00123"));
    EXPECT_EQ(VersionInfo::MakeUniqueId("P5112K", "QXRTM00123"), VeltoUniqueIdFromText("P5112K:QXRTM00123:7"));
    EXPECT_EQ(-1, VeltoFindSlaveSimulator(VeltoUniqueIdFromText("P5112K:QXRTM00123")));
}

TEST(VeltoSlaveSimulator, AnnouncesWhileOpenAndAnswersTheHostsQueries)
{
    SimulatorHarness h;
    ASSERT_NE(-1, h.pid);
    const uint32_t id = VeltoUniqueIdFromText(ID_TEXT);
    h.Tick();  // network closed: nothing
    h.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    h.Tick();  // announcement
    h.Send(new IdentityStringQuerySig(id, 5));
    h.Send(new IdentityStringQuerySig(id, 6));
    h.Send(new IdentityStringQuerySig(id + 1, 1));  // another slave's: no answer
    h.Send(new RelationBuildingQuerySig(id, 77));
    h.Send(new RelationBuildingQuerySig(id, 78));  // the first host won
    h.Send(new NumberSharingQuerySig(id, 9));
    EXPECT_EQ((std::vector<std::string>{"reg 4 64", "isa 0 'G70'", "isa 5 '01'", "isa 6 ''", "rba 77", "nsa 9",
                                        "reg 6 9"}),
              h.Seen(7));
    VeltoStopSlave(ID_TEXT);
    EXPECT_EQ(-1, VeltoFindSlaveSimulator(id));
    const std::vector<std::string> seen = h.Seen(9);
    EXPECT_EQ((std::vector<std::string>{"reg 7 9", "reg 5 64"}), std::vector<std::string>(seen.begin() + 7, seen.end()));
}

TEST(VeltoSlaveSimulator, AHostSilentForFiftyTicksLosesTheSlave)
{
    SimulatorHarness h;
    const uint32_t id = VeltoUniqueIdFromText(ID_TEXT);
    h.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    h.Send(new RelationBuildingQuerySig(id, 77));
    h.Send(new NumberSharingQuerySig(id, 9));
    h.Seen(4);
    for (int tick = 0; tick < VeltoSlaveSimulator::HOST_LIFE; ++tick)
        h.Tick();
    h.Tick();  // announces itself again
    const std::vector<std::string> seen = h.Seen(4 + 25 + 2);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ("reg 7 9", seen[seen.size() - 2]);
    EXPECT_EQ("isa 0 'G70'", seen.back());
}

// A slave whose relation was answered waits for its number as long as for any word of its host: a host
// that never shares one loses the slave, which announces itself again.
TEST(VeltoSlaveSimulator, AHostThatNeverSharesANumberLosesTheSlave)
{
    SimulatorHarness h;
    const uint32_t id = VeltoUniqueIdFromText(ID_TEXT);
    h.Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    h.Send(new RelationBuildingQuerySig(id, 77));
    h.Seen(2);
    for (int tick = 1; tick < VeltoSlaveSimulator::HOST_LIFE; ++tick)
        h.Tick();
    EXPECT_EQ((std::vector<std::string>{"reg 4 64", "rba 77"}), h.Seen(2));
    h.Tick();  // the host's life is over
    h.Tick();  // announces itself again
    h.Send(new RelationBuildingQuerySig(id, 78));
    EXPECT_EQ((std::vector<std::string>{"reg 4 64", "rba 77", "isa 0 'G70'", "rba 78"}), h.Seen(4));
}
