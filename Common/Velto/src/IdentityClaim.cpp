#include "IdentityClaim.h"

#include "VeltoTiming.h"

void IdentityClaim::Alive(uint32_t node, uint32_t now)
{
    alive = {node, now};
    heard = true;
    lastHeard = now;
}

void IdentityClaim::Identity(uint32_t node, uint32_t now)
{
    identity = {node, now};
    heard = true;
    lastHeard = now;
}

bool IdentityClaim::Heard::Recent(uint32_t wanted, uint32_t now) const
{
    return node == wanted && VeltoTiming::Elapsed(now, at) < VeltoTiming::Window();
}

bool IdentityClaim::Stands(uint32_t node, uint32_t now) const
{
    return alive.Recent(node, now) && identity.Recent(node, now);
}

bool IdentityClaim::SilentFor(uint32_t silence, uint32_t now) const
{
    return !heard || VeltoTiming::Elapsed(now, lastHeard) >= silence;
}

void IdentityClaim::Clear()
{
    *this = IdentityClaim();
}
