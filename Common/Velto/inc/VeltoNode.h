#pragma once

#include <cstdint>
#include <memory>

class VeltoNmtProc;

// The bus object of one firmware block that takes part in network management: it creates the block's
// network-management process "VeltoNmtProcess" (stack 8192, priority 18, suspended), which the block's
// core registers under the name "VeltoNode".
//
// Threads: made, started and destroyed on the core's thread.
class VeltoNode
{
public:
    VeltoNode();
    // Kills the process, then frees its object.
    ~VeltoNode();
    VeltoNode(const VeltoNode&) = delete;
    VeltoNode& operator=(const VeltoNode&) = delete;

    int32_t GetPid() const { return pid; }
    // Hands the router of the bus object and whether the block hosts slaves to network management and
    // starts it.
    bool Start(bool hostsSlaves);
    // Lets network management register with the router and ask for a node number.
    void SendStart();
    void DeclareDeviceAttribute(uint16_t bits);

private:
    std::unique_ptr<VeltoNmtProc> process;
    int32_t pid;
};
