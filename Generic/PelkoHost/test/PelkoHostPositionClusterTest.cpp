#include "ControllerShell.h"
#include "RunningHost.h"
#include "ValveCluster.h"

#include <gtest/gtest.h>

#include <string>

// A position cluster of the universal valves of three programs on one hub: the first one's valve is the
// master, its partner list names the other two; a controller on port 9100 of each program reads and
// drives its valve, and the master's switches move all three; a master locked locally or a member whose
// program has ended stops the cluster until it is back, and the module stays not ready meanwhile.
namespace
{
using namespace ValveClusterMembers;

// The event-controller condition that keeps the master's module not ready while its cluster is incomplete.
constexpr int CLUSTER_NOT_READY = 196;

TEST(PelkoHostPositionClusterTest,
     TheMastersSwitchMovesEveryMemberAndALockedMasterOrAMissingMemberStopsTheClusterUntilBack)
{
    ValveCluster cluster("PelkoHostPositionCluster");
    ASSERT_TRUE(cluster.Opened());
    Member& master = cluster.Master();
    for (auto& member : cluster.members)
        ASSERT_TRUE(member->TraceCluster()) << member->host.Program().ErrorOutput();
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 1", member->AskUntil("ACT:POS?", "RA 00000 ACT:POS 1"));

    // Every program offers its valve, and each one sees the others; the master connects the others and
    // its own valve.
    ASSERT_TRUE(cluster.Form()) << master.host.Program().ErrorOutput();
    for (int index = 0; index < MEMBERS; ++index)
        EXPECT_EQ("RA 00000 PVPM \"" + cluster.Others(index) + "\"", cluster.members[index]->Ask("PVPM?"));
    EXPECT_EQ("RA 00000 LVPM \"" + cluster.Others(0) + "\"", master.Ask("LVPM?"));
    EXPECT_EQ("RA 00000 LVPM \"\"", cluster.members[1]->Ask("LVPM?"));
    EXPECT_TRUE(master.host.Program().WaitForErrorText("checkAllPartnersConnected changes from 0 to 1"));
    EXPECT_FALSE(ConditionTrue(master.host.Program(), CLUSTER_NOT_READY));

    // One switch of the master moves all three: the client prepares every member, then requests the
    // switch, and ends once every member is done.
    const size_t switched = master.host.Program().ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 3", master.Ask("POS 3"));
    for (const char* step : {"sends position 2 - 1 to RSID", "changes state from preparing to switching",
                             "changes state from switching to idle"})
        EXPECT_TRUE(master.host.Program().WaitForErrorTextAfter(step, switched)) << step;
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 3", member->Ask("ACT:POS?")) << member->key;

    // The master's valve locked locally leaves the cluster: its own server disconnects and the master's
    // targets do not reach the others; unlocked, the valve offers its service again, the client connects it and the
    // cluster switches again.
    ChildProcess& program = master.host.Program();
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 RLOC 1", master.Ask("RLOC 1"));
    for (const char* step :
         {"ValvePathServer receives PositionClusterServerSignal with TYPE_UNLOCK and sends DisconnectSig",
          "checkAllPartnersConnected changes from 1 to 0"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(step, from)) << step << "\n" << program.ErrorOutput().substr(from);
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 4", master.Ask("POS 4"));
    for (int index = 1; index < MEMBERS; ++index)
        EXPECT_EQ("RA 00000 ACT:POS 3", cluster.members[index]->Ask("ACT:POS?")) << cluster.members[index]->key;
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("sends position 3 - 1", from));
    // Back with the cluster, the master's target is the cluster's.
    EXPECT_EQ("RA 00000 RLOC 0", master.Ask("RLOC 0"));
    for (const char* step :
         {"ValvePathServer receives PositionClusterServerSignal with TYPE_AVAIL and sends service available",
          "checkAllPartnersConnected changes from 0 to 1", "changes state from switching to idle"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(step, from)) << step << "\n" << program.ErrorOutput().substr(from);
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 4", member->Ask("ACT:POS?")) << member->key;

    // A member whose program ends leaves the cluster: the cluster is incomplete, and the master's next
    // target is refused at once without moving anything.
    Member& leaving = *cluster.members[2];
    EXPECT_EQ(0, leaving.host.Stop());
    EXPECT_EQ("RA 00000 LVPM \"" + cluster.members[1]->key + "\"",
              master.AskUntil("LVPM?", "RA 00000 LVPM \"" + cluster.members[1]->key + "\""));
    EXPECT_TRUE(master.host.Program().WaitForErrorText("checkAllPartnersConnected changes from 1 to 0"));
    const size_t refused = master.host.Program().ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 5", master.Ask("POS 5"));
    EXPECT_TRUE(master.host.Program().WaitForErrorTextAfter("RotaryValve:ModePositionCluster remote partner not ready",
                                                            refused));
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ("RA 00000 ACT:POS 4", cluster.members[index]->Ask("ACT:POS?")) << cluster.members[index]->key;
    EXPECT_EQ(std::string::npos, master.host.Program().ErrorOutput().find("sends position 4 - 1", refused));
    EXPECT_TRUE(ConditionTrue(master.host.Program(), CLUSTER_NOT_READY));

    // The member back: the cluster is complete again and carries out the master's newest target.
    from = program.ErrorOutput().size();
    Member& back = cluster.Restart(2);
    ASSERT_TRUE(back.Opened() && back.TraceCluster()) << back.host.Program().ErrorOutput();
    for (const char* step : {"checkAllPartnersConnected changes from 0 to 1", "changes state from switching to idle"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(step, from)) << step << "\n" << program.ErrorOutput().substr(from);
    EXPECT_FALSE(ConditionTrue(program, CLUSTER_NOT_READY));
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 5", member->Ask("ACT:POS?")) << member->key;
    for (auto& member : cluster.members)
        EXPECT_EQ(std::string::npos, member->host.Program().ErrorOutput().find("PANIC")) << member->key;
    for (auto& member : cluster.members)
        EXPECT_EQ(0, member->host.Stop()) << member->key;
}
}  // namespace
