#include "ControllerShell.h"
#include "RunningHost.h"
#include "ValveCluster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A position cluster of the universal valves of three programs on one hub: the first one's valve is the
// master, its partner list names the other two; a controller on port 9100 of each program reads and
// drives its valve, and the master's switches move all three; a master locked locally or a member whose
// program has ended stops the cluster until it is back, and the module stays not ready meanwhile; a member
// in ERROR aborts every switch until its error is cleared.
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
        EXPECT_EQ("RA 00000 ACT:POS 3", member->Ask("ACT:POS?")) << member->id;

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
        EXPECT_EQ("RA 00000 ACT:POS 3", cluster.members[index]->Ask("ACT:POS?")) << cluster.members[index]->id;
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("sends position 3 - 1", from));
    // Back with the cluster, the master's target is the cluster's.
    EXPECT_EQ("RA 00000 RLOC 0", master.Ask("RLOC 0"));
    for (const char* step :
         {"ValvePathServer receives PositionClusterServerSignal with TYPE_AVAIL and sends service available",
          "checkAllPartnersConnected changes from 0 to 1", "changes state from switching to idle"})
        EXPECT_TRUE(program.WaitForErrorTextAfter(step, from)) << step << "\n" << program.ErrorOutput().substr(from);
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 4", member->Ask("ACT:POS?")) << member->id;

    // A member whose program ends leaves the cluster: the cluster is incomplete, and the master's next
    // target is refused at once without moving anything.
    Member& leaving = *cluster.members[2];
    EXPECT_EQ(0, leaving.host.Stop());
    EXPECT_EQ("RA 00000 LVPM \"" + cluster.members[1]->id + "\"",
              master.AskUntil("LVPM?", "RA 00000 LVPM \"" + cluster.members[1]->id + "\""));
    EXPECT_TRUE(master.host.Program().WaitForErrorText("checkAllPartnersConnected changes from 1 to 0"));
    const size_t refused = master.host.Program().ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 5", master.Ask("POS 5"));
    EXPECT_TRUE(master.host.Program().WaitForErrorTextAfter("RotaryValve:ModePositionCluster remote partner not ready",
                                                            refused));
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ("RA 00000 ACT:POS 4", cluster.members[index]->Ask("ACT:POS?")) << cluster.members[index]->id;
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
        EXPECT_EQ("RA 00000 ACT:POS 5", member->Ask("ACT:POS?")) << member->id;
    for (auto& member : cluster.members)
        EXPECT_EQ(std::string::npos, member->host.Program().ErrorOutput().find("PANIC")) << member->id;
    for (auto& member : cluster.members)
        EXPECT_EQ(0, member->host.Stop()) << member->id;
}

TEST(PelkoHostPositionClusterTest, AMemberInErrorAbortsTheSwitchForEveryoneAndTheCommandCompletesWithNothingMoved)
{
    ValveCluster cluster("PelkoHostPositionClusterError");
    ASSERT_TRUE(cluster.Opened());
    Member& master = cluster.Master();
    Member& erring = *cluster.members[1];
    for (auto& member : cluster.members)
        ASSERT_TRUE(member->TraceCluster()) << member->host.Program().ErrorOutput();
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 1", member->AskUntil("ACT:POS?", "RA 00000 ACT:POS 1"));
    ASSERT_TRUE(cluster.Form()) << master.host.Program().ErrorOutput();

    // The member's next drive reply carries an error: its valve is in ERROR without a position, and the
    // switch still ends with it done, the others at the target.
    ChildProcess& program = master.host.Program();
    EXPECT_EQ("RA 00000 ~SWER", erring.Ask("~SWER"));
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 3", master.Ask("POS 3"));
    const std::string mode = "RotaryValve:ModePositionCluster receives ";
    // Each member's output is read up to its drive's reply: what follows belongs to the next switch.
    std::vector<size_t> starts;
    for (auto& member : cluster.members)
    {
        ChildProcess& output = member->host.Program();
        const std::string reply = mode + (&*member == &erring ? "CMD_VALVE_SWITCH with error 1"
                                                              : "CMD_VALVE_SWITCH, new valve position 3");
        EXPECT_TRUE(output.WaitForErrorText(reply)) << member->id;
        starts.push_back(output.ErrorOutput().size());
    }
    EXPECT_TRUE(program.WaitForErrorTextAfter("changes state from switching to idle", from))
        << program.ErrorOutput().substr(from);
    for (auto& member : cluster.members)
        EXPECT_EQ(&*member == &erring ? "RA 00000 ACT:POS 0" : "RA 00000 ACT:POS 3", member->Ask("ACT:POS?"))
            << member->id;

    // The next target, from a sequencer list that waits for the command's completion: the member in ERROR
    // answers the prepare with an error, the master aborts the switch for every member, and the command
    // completes without any valve having moved.
    program.Type("set CosyElemTrc stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "CosyElemTrc"));
    master.controller->ExpectAnswers(master.unit, {
        {"COSY:NEW 5", "RA 00000 COSY:NEW 5"},
        {"COSY:ISEQ 5,'POS 4'", "RA 00000 COSY:ISEQ 5,\"POS 4\""},
        {"COSY:TRC 5,'switch over'", "RA 00000 COSY:TRC 5,\"switch over\""},
    });
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 COSY:STRT 5", master.Ask("COSY:STRT 5"));
    const std::string aborted = "changes state from preparing to idle because of reply error from switching partner";
    ASSERT_TRUE(program.WaitForErrorTextAfter("COSY:TRC 5,'switch over'", from)) << program.ErrorOutput().substr(from);
    const std::string switchText = program.ErrorOutput().substr(from);
    EXPECT_LT(switchText.find(aborted), switchText.find("COSY:TRC 5,'switch over'")) << switchText;
    EXPECT_EQ(std::string::npos, switchText.find("changes state from preparing to switching")) << switchText;

    // The cluster position of local position 4 is 3.
    EXPECT_TRUE(erring.host.Program().WaitForErrorTextAfter(
        mode + "RS_EV_PREPARE_SWITCH 3 and does nothing, error or reset", starts[1]));
    for (size_t index = 0; index < cluster.members.size(); ++index)
    {
        ChildProcess& member = cluster.members[index]->host.Program();
        const std::string abort = &member == &erring.host.Program()
                                      ? mode + "RS_EV_ABORT_SWITCH and does nothing in mode 0"
                                      : mode + "RS_EV_ABORT_SWITCH 3 and aborts switching";
        EXPECT_TRUE(member.WaitForErrorTextAfter(abort, starts[index])) << member.ErrorOutput().substr(starts[index]);
        EXPECT_EQ(std::string::npos, member.ErrorOutput().find("and starts switching", starts[index]))
            << cluster.members[index]->id << member.ErrorOutput().substr(starts[index]);
    }
    for (auto& member : cluster.members)
        EXPECT_EQ(&*member == &erring ? "RA 00000 ACT:POS 0" : "RA 00000 ACT:POS 3", member->Ask("ACT:POS?"))
            << member->id;

    // The member's error cleared, its valve goes back to the cluster's last position on its own, and the
    // master's next target moves all three again.
    EXPECT_EQ("RA 00000 ~TRIG 2", erring.Ask("~TRIG 2"));
    EXPECT_EQ("RA 00000 ACT:POS 3", erring.AskUntil("ACT:POS?", "RA 00000 ACT:POS 3"));
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 POS 5", master.Ask("POS 5"));
    EXPECT_TRUE(program.WaitForErrorTextAfter("changes state from switching to idle", from))
        << program.ErrorOutput().substr(from);
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 5", member->Ask("ACT:POS?")) << member->id;
    for (auto& member : cluster.members)
        EXPECT_EQ(std::string::npos, member->host.Program().ErrorOutput().find("PANIC")) << member->id;
    for (auto& member : cluster.members)
        EXPECT_EQ(0, member->host.Stop()) << member->id;
}
}  // namespace
