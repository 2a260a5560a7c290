#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// A position cluster of the universal valves of three programs on one hub: the first one's valve is the
// master, its partner list names the other two; a controller on port 9100 of each program reads and
// drives its valve, and the master's switches move all three.
namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";
constexpr int MEMBERS = 3;
const std::string STARTED = std::string("INIT: (6) send to ") + SLAVE_TYPE + "_";

// One program of the cluster with the controller on its valve core's IN unit.
struct Member
{
    Member(const std::string& pipe, const std::string& test, int index)
        : serial("DEAAB0022" + std::to_string(index)), key(std::string(SLAVE_TYPE) + ":" + serial),
          root(test + std::to_string(index)),
          host(root, 221 + static_cast<unsigned>(index), {"/PIPE", pipe, "/SLAVE", key}, serial)
    {
        if (!host.Ready() || !host.Program().WaitForErrorText(STARTED))
            return;
        controller = std::make_unique<HostController>(host);
        unit = controller->OpenOnceKnown(SLAVE_TYPE, "IN");
    }
    bool Opened() const { return controller != nullptr && unit != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller->Ask(unit, line); }
    std::string AskUntil(const std::string& line, const std::string& wanted)
    {
        return ::AskUntil(*controller, host.Program(), unit, line, wanted, 30000);
    }
    // The valve's trace lines of the cluster on the console.
    bool TraceCluster()
    {
        for (const char* line : {"bshell 6", "ton", "set PositionClusterClient stream",
                                 "set PositionClusterServer stream", "set RotaryValveModePositionCluster stream"})
            host.Program().Type(line);
        return host.Program().WaitForErrorText("COMMAND TraceServer: set RotaryValveModePositionCluster stream");
    }

    std::string serial;
    std::string key;
    TestFolder root;
    RunningHost host;
    std::unique_ptr<HostController> controller;
    uint16_t unit = HostController::REFUSED;
};

struct Cluster
{
    explicit Cluster(const std::string& test) : pipe(test + "-" + std::to_string(::getpid())), hub(StartHub(pipe))
    {
        for (int index = 0; index < MEMBERS; ++index)
            members.push_back(std::make_unique<Member>(pipe, test, index));
    }
    ~Cluster()
    {
        members.clear();
        StopHub(hub);
    }
    bool Opened() const
    {
        for (const auto& member : members)
            if (!member->Opened())
                return false;
        return true;
    }
    Member& Master() { return *members[0]; }
    // The keys of the members other than the one of the index, in ascending order, joined by ";".
    std::string Others(int index) const
    {
        std::string keys;
        for (int other = 0; other < MEMBERS; ++other)
            if (other != index)
                keys += (keys.empty() ? "" : ";") + members[other]->key;
        return keys;
    }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    std::vector<std::unique_ptr<Member>> members;
};

TEST(PelkoHostPositionClusterTest, TheMastersSwitchMovesEveryMemberAndALeavingMemberStopsTheCluster)
{
    Cluster cluster("PelkoHostPositionCluster");
    ASSERT_TRUE(cluster.Opened());
    Member& master = cluster.Master();
    for (auto& member : cluster.members)
        ASSERT_TRUE(member->TraceCluster()) << member->host.Program().ErrorOutput();
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 1", member->AskUntil("ACT:POS?", "RA 00000 ACT:POS 1"));

    // Every program offers its valve, and each one sees the others.
    for (int index = 0; index < MEMBERS; ++index)
    {
        const std::string others = cluster.Others(index);
        EXPECT_EQ("RA 00000 PVPM \"" + others + "\"",
                  cluster.members[index]->AskUntil("PVPM?", "RA 00000 PVPM \"" + others + "\""));
    }
    const std::string partners = "DVPM \"" + cluster.Others(0) + "\"";
    EXPECT_EQ("RA 00000 " + partners, master.Ask(partners));
    EXPECT_EQ("RA 00000 LVPM \"" + cluster.Others(0) + "\"",
              master.AskUntil("LVPM?", "RA 00000 LVPM \"" + cluster.Others(0) + "\""));
    for (auto& member : cluster.members)
        EXPECT_TRUE(member->host.Program().WaitForErrorText(
            "ValvePathServer receives PositionClusterServerSignal with TYPE_LOCK and reply OK"))
            << member->key;
    EXPECT_TRUE(master.host.Program().WaitForErrorText("checkSwitchingPartners changes state from switching to idle"))
        << master.host.Program().ErrorOutput();

    // One switch of the master moves all three; the command completes once every member is there.
    EXPECT_EQ("RA 00000 POS 3", master.Ask("POS 3"));
    for (auto& member : cluster.members)
        EXPECT_EQ("RA 00000 ACT:POS 3", member->AskUntil("ACT:POS?", "RA 00000 ACT:POS 3")) << member->key;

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
        EXPECT_EQ("RA 00000 ACT:POS 3", cluster.members[index]->Ask("ACT:POS?")) << cluster.members[index]->key;
    EXPECT_EQ(std::string::npos, master.host.Program().ErrorOutput().find("sends position 4 - 1"));
    for (auto& member : cluster.members)
        EXPECT_EQ(std::string::npos, member->host.Program().ErrorOutput().find("PANIC")) << member->key;
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(0, cluster.members[index]->host.Stop()) << cluster.members[index]->key;
}
}  // namespace
