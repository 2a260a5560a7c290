#pragma once

#include "ClusterMember.h"
#include "ControllerShell.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "WaitUntil.h"

#include <memory>
#include <string>
#include <vector>

// Two programs on one hub of the caller's own whose fraction collectors can form a cluster, each with a
// controller on its collector core's IN unit and the collector block's trace on the console. Setting up
// A's collector as a client of B's "FC_Cluster" makes A the master (member 1, active) and B its in-active
// slave number 2. Used on the caller's thread.
namespace CollectorClusterMembers
{
inline constexpr int COLLECTOR_BLOCK = 4;
inline constexpr int MEMBERS = 2;

// One program of the cluster; its controller is opened once the program runs.
struct Member : ClusterMember
{
    Member(const std::string& pipe, const std::string& name, unsigned address, int index)
        : ClusterMember(RunningHost::FIRST_CORE_TYPE, "DEAAB0022" + std::to_string(6 + index),
                        name + static_cast<char>('A' + index), address, {"/PIPE", pipe})
    {
        if (!host.Ready())
            return;
        host.Program().Type("bshell " + std::to_string(COLLECTOR_BLOCK));
        host.Program().Type("ton");
        OpenUnit();
    }
    // What "FracCol_Cluster()" prints in the collector's block.
    std::string Dump() { return ShellText(host.Program(), "call FracCol_Cluster()"); }
};

struct CollectorCluster : OwnHub
{
    // The programs take the addresses from firstAddress on.
    CollectorCluster(const std::string& name, unsigned firstAddress) : OwnHub(name)
    {
        for (int index = 0; index < MEMBERS; ++index)
            members.push_back(std::make_unique<Member>(pipe, name, firstAddress + static_cast<unsigned>(index), index));
    }
    bool Opened() const { return members[0]->Opened() && members[1]->Opened(); }
    Member& Master() { return *members[0]; }
    Member& Slave() { return *members[1]; }

    // Each broker has learnt the other's collector core: both are on the bus with their own numbers, so
    // that a set-up reaches the other side.
    bool KnowEachOther()
    {
        for (int index = 0; index < MEMBERS; ++index)
        {
            ChildProcess& program = members[static_cast<size_t>(index)]->host.Program();
            const std::string other = ", id = " + members[static_cast<size_t>(1 - index)]->id;
            if (!WaitUntil([&] { return ShellText(program, "call RemoteModules()").find(other) != std::string::npos; }))
                return false;
        }
        return true;
    }
    // The set-up of A's collector as the client of B's "FC_Cluster" as member number.
    std::string SetUpLine(int number) const
    {
        return "REMOTECLIENT:SETUP \"FC_Cluster\",\"" + members[1]->id + "\"," + std::to_string(number);
    }
    // Sets the cluster up as slave 2; done once the master's dump names the slave and the slave's dump
    // shows it as slave. The dumps are left in masterDump and slaveDump.
    bool Form(std::string& masterDump, std::string& slaveDump)
    {
        const std::string setup = SetUpLine(2);
        if (Master().Ask(setup) != "RA 00000 " + setup)
            return false;
        return WaitUntil([&] {
                   masterDump = Master().Dump();
                   return masterDump.find("used as slave of FC_Cluster,  #2  in-active") != std::string::npos;
               }) &&
               WaitUntil([&] {
                   slaveDump = Slave().Dump();
                   return slaveDump.find("FC-Cluster: being SLAVE  #2, in-active\n") != std::string::npos;
               });
    }

    std::vector<std::unique_ptr<Member>> members;
};
}  // namespace CollectorClusterMembers
