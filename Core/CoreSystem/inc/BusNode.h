#pragma once

#include <cstdint>

// The bus node of a dynamic core as the core drives it: its network-management process, its start in
// normal or hosted mode, the device attributes it announces and the start of its part in the bus.
// Made, driven and destroyed on the thread of the core's manager.
class BusNode
{
public:
    virtual ~BusNode() = default;

    // The node's network-management process.
    virtual int32_t GetPid() const = 0;
    // Sets the process up (hosted: the core hosts a bus slave) and starts it; true when it runs.
    virtual bool Start(bool hosted) = 0;
    // Lets the node take part in the bus.
    virtual void SendStart() = 0;
    // ORs attribute bits into what the node announces.
    virtual void DeclareDeviceAttribute(uint16_t bits) = 0;
};
