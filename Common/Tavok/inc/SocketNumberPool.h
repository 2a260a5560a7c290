#pragma once

#include <bitset>
#include <cstdint>

// The socket numbers in use: block 31 (0xF800 to 0xFFFB) for the sockets of controllers connected to
// this module, the block of the module's own bus node for the sockets it holds for controllers of other
// modules. Numbers are handed out in cyclic order, so a freed number comes back only after all others.
// The four highest local numbers are the special socket words and are never handed out.
//
// Threads: used by the command handler's process only.
class SocketNumberPool
{
public:
    static constexpr uint16_t NONE = 0xFFFC;
    static constexpr uint8_t LOCAL_BLOCK = 31;

    explicit SocketNumberPool(uint8_t ownNode);

    uint16_t allocLocal();
    uint16_t allocRemote();
    void free(uint16_t number);
    // Takes a new own node; the remote numbers in use are dropped when the node changes. Node 31 is
    // refused (its numbers are the local block): false, and the pool stays as it was.
    bool setOwnNode(uint8_t node);
    uint8_t getOwnNode() const { return ownNode; }
    int localCount() const { return static_cast<int>(localUsed.count()); }
    int remoteCount() const { return static_cast<int>(remoteUsed.count()); }

private:
    static constexpr uint16_t BLOCK_SIZE = 2048;
    using Bits = std::bitset<BLOCK_SIZE>;

    static uint16_t alloc(Bits& used, uint16_t& next, uint8_t block);

    uint8_t ownNode;
    Bits localUsed;
    Bits remoteUsed;
    uint16_t localNext = 0;
    uint16_t remoteNext = 0;
};
