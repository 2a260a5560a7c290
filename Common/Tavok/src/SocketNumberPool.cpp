#include "SocketNumberPool.h"

#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope poolScope("TavokSckPool");

uint16_t advanced(uint16_t n)
{
    return static_cast<uint16_t>((n + 1) % 2048);
}
} // namespace

SocketNumberPool::SocketNumberPool(uint8_t node) : ownNode(node == LOCAL_BLOCK ? 0 : node)
{
    for (uint16_t special = NONE; special != 0; ++special)
        localUsed.set(special - LOCAL_BLOCK * BLOCK_SIZE);
}

uint16_t SocketNumberPool::alloc(Bits& used, uint16_t& next, uint8_t block)
{
    const uint16_t start = next;
    while (used.test(next))
    {
        next = advanced(next);
        if (next == start)
            return NONE;
    }
    const uint16_t n = next;
    used.set(n);
    next = advanced(n);
    return static_cast<uint16_t>(block * BLOCK_SIZE + n);
}

uint16_t SocketNumberPool::allocLocal()
{
    return alloc(localUsed, localNext, LOCAL_BLOCK);
}

uint16_t SocketNumberPool::allocRemote()
{
    return alloc(remoteUsed, remoteNext, ownNode);
}

void SocketNumberPool::free(uint16_t number)
{
    if (number >= NONE)
        return;
    const uint16_t block = number / BLOCK_SIZE;
    if (block == LOCAL_BLOCK)
        localUsed.reset(number % BLOCK_SIZE);
    else if (block == ownNode)
        remoteUsed.reset(number % BLOCK_SIZE);
}

bool SocketNumberPool::setOwnNode(uint8_t node)
{
    if (node >= LOCAL_BLOCK)
    {
        TRACE_STREAM(poolScope, 1, "WARNING: " << "TavokSckPool, node " << static_cast<unsigned>(node)
                                               << " refused, its socket numbers are the local ones");
        return false;
    }
    if (node == ownNode)
        return true;
    ownNode = node;
    remoteUsed.reset();
    remoteNext = 0;
    return true;
}
