#pragma once

#include "ControllerShell.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// Two programs on one hub of the caller's own whose fraction collectors can form a cluster, each with a
// controller on its collector core's IN unit and the collector block's trace on the console. Setting up
// A's collector as a client of B's "FC_Cluster" makes A the master (member 1, active) and B its in-active
// slave number 2. Used on the caller's thread.
namespace CollectorClusterMembers
{
inline constexpr int COLLECTOR_BLOCK = 4;
inline constexpr int MEMBERS = 2;

// One program of the cluster; its controller is opened once the program runs.
struct Member
{
    Member(const std::string& pipe, const std::string& name, unsigned address, int index)
        : serial("DEAAB0022" + std::to_string(6 + index)), id(std::string(RunningHost::FIRST_CORE_TYPE) + ":" + serial),
          root(name + static_cast<char>('A' + index)), host(root, address, {"/PIPE", pipe}, serial)
    {
        if (!host.Ready())
            return;
        host.Program().Type("bshell " + std::to_string(COLLECTOR_BLOCK));
        host.Program().Type("ton");
        controller = std::make_unique<HostController>(host);
        unit = controller->Open(RunningHost::FIRST_CORE_TYPE, "IN");
    }
    bool Opened() const { return controller != nullptr && unit != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller->Ask(unit, line); }
    // What "FracCol_Cluster()" prints in the collector's block.
    std::string Dump() { return ShellText(host.Program(), "call FracCol_Cluster()"); }

    std::string serial;
    // The collector core's id on the bus ("<type>:<serial>").
    std::string id;
    TestFolder root;
    RunningHost host;
    std::unique_ptr<HostController> controller;
    uint16_t unit = HostController::REFUSED;
};

struct CollectorCluster
{
    // The programs take the addresses from firstAddress on.
    CollectorCluster(const std::string& name, unsigned firstAddress)
        : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe))
    {
        for (int index = 0; index < MEMBERS; ++index)
            members.push_back(std::make_unique<Member>(pipe, name, firstAddress + static_cast<unsigned>(index), index));
    }
    ~CollectorCluster()
    {
        members.clear();
        StopHub(hub);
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

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    std::vector<std::unique_ptr<Member>> members;
};
}  // namespace CollectorClusterMembers
