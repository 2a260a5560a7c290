#pragma once

#include <cstdint>
#include <map>

class TraceScope;

// The slave boards of a tag driver proxy: per block the process that answers the block's tag messages
// and the number of the block's tags registered there. The first registration of a block announces
// the proxy to the slave (CanSlaveAppRegSig of the proxy's group); the block stays until its last tag
// is unregistered. Lines "<prefix>, registered block <n>" and "<prefix>, unregistered block <n>".
//
// Used by the proxy's thread only.
class TagSlaveMap
{
public:
    static constexpr int32_t COMMAND_REGISTER = 0;
    static constexpr int32_t COMMAND_UNREGISTER = 1;
    static constexpr int32_t NO_SLAVE = -1;

    TagSlaveMap(int32_t proxyPid, uint8_t group, TraceScope& scope, const char* prefix);

    // A registration (command 0) or unregistration (1) of one tag of block; others change nothing.
    void Apply(int32_t block, int32_t slavePid, int32_t command);
    // The slave of block, NO_SLAVE when the block is not registered.
    int32_t SlaveOf(int32_t block) const;

private:
    struct Slave
    {
        int32_t pid;
        uint16_t count;
    };

    int32_t proxyPid;
    uint8_t group;
    TraceScope& scope;
    const char* prefix;
    std::map<int32_t, Slave> slaves;
};
