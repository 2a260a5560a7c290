#pragma once

#include "ClusterMember.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"

#include <memory>
#include <string>
#include <vector>

// Three programs on one hub of the test's own, each with a hosted universal valve, each with a
// controller on its valve core's IN unit: the valves of a position cluster. Used on the test's thread.
namespace ValveClusterMembers
{
inline constexpr char SLAVE_TYPE[] = "P5108K";
inline constexpr int MEMBERS = 3;

// One program of the cluster with the controller on its valve core's IN unit, opened once the hosted core
// has started (the programs start side by side).
struct Member : ClusterMember
{
    Member(const std::string& pipe, const std::string& test, int index)
        : ClusterMember(SLAVE_TYPE, Serial(index), test + std::to_string(index), 221 + static_cast<unsigned>(index),
                        {"/PIPE", pipe, "/SLAVE", std::string(SLAVE_TYPE) + ":" + Serial(index)})
    {
    }
    void Open()
    {
        if (host.Ready() && host.Program().WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, serial)))
            OpenUnit();
    }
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
        return TraceSettingsInForce(host.Program(), "RotaryValveModePositionCluster");
    }

private:
    static std::string Serial(int index) { return "DEAAB0022" + std::to_string(index); }
};

struct ValveCluster : OwnHub
{
    explicit ValveCluster(const std::string& test) : OwnHub(test), test(test)
    {
        for (int index = 0; index < MEMBERS; ++index)
            members.push_back(std::make_unique<Member>(pipe, test, index));
        for (const auto& member : members)
            member->Open();
    }
    bool Opened() const
    {
        for (const auto& member : members)
            if (!member->Opened())
                return false;
        return true;
    }
    Member& Master() { return *members[0]; }
    // Forms the cluster: once every program sees the others' valves, the master's partner list names
    // them; done once every member's valve is locked for the cluster and the master's client has ended
    // its first switch (to the master's own position).
    bool Form()
    {
        for (int index = 0; index < MEMBERS; ++index)
        {
            const std::string seen = "RA 00000 PVPM \"" + Others(index) + "\"";
            if (members[index]->AskUntil("PVPM?", seen) != seen)
                return false;
        }
        const std::string partners = "DVPM \"" + Others(0) + "\"";
        if (Master().Ask(partners) != "RA 00000 " + partners)
            return false;
        for (const auto& member : members)
            if (!member->host.Program().WaitForErrorText("ValvePathServer receives PositionClusterServerSignal with "
                                                         "TYPE_LOCK and reply OK"))
                return false;
        return Master().host.Program().WaitForErrorText("checkSwitchingPartners changes state from switching to idle");
    }
    // The ids of the members other than the one of the index, in ascending order, joined by ";".
    std::string Others(int index) const
    {
        std::string ids;
        for (int other = 0; other < MEMBERS; ++other)
            if (other != index)
                ids += (ids.empty() ? "" : ";") + members[other]->id;
        return ids;
    }

    // The member's program started anew (its old one has ended).
    Member& Restart(int index)
    {
        members[static_cast<size_t>(index)].reset();
        members[static_cast<size_t>(index)] = std::make_unique<Member>(pipe, test, index);
        members[static_cast<size_t>(index)]->Open();
        return *members[static_cast<size_t>(index)];
    }

    std::string test;
    std::vector<std::unique_ptr<Member>> members;
};
}  // namespace ValveClusterMembers
