#include "Registry.h"

#include <set>

#include "SidText.h"
#include "TavokSocket.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope registryScope("TavokDspReg");

// Slots per source: CAN, LAN, SER, DAV, LOC.
constexpr int SLOT_COUNTS[Registry::SOURCE_COUNT] = {32, 8, 1, 32, 1};
constexpr int SLOT_STARTS[Registry::SOURCE_COUNT] = {0, 32, 40, 41, 73};

#define REGISTRY_WARNING(level, text, sid) \
    TRACE_STREAM(registryScope, level, "WARNING: " << text << ", Sid 0x" << sidText(sid))
} // namespace

Registry::Registry() = default;

Registry::~Registry()
{
    std::set<TavokSocket*> sockets;
    for (const std::unique_ptr<SocketMap>& slot : slots)
    {
        if (slot)
            for (const auto& entry : *slot)
                sockets.insert(entry.second);
    }
    for (TavokSocket* socket : sockets)
        delete socket;
}

bool Registry::isValid(uint32_t sid)
{
    const uint32_t source = sid & 0xFF;
    const uint32_t node = (sid >> 8) & 0xFF;
    return source < SOURCE_COUNT && node < static_cast<uint32_t>(SLOT_COUNTS[source]);
}

int Registry::slotIndex(uint32_t sid)
{
    return SLOT_STARTS[sid & 0xFF] + static_cast<int>((sid >> 8) & 0xFF);
}

bool Registry::registerSocket(uint32_t sid, TavokSocket* socket)
{
    if (!isValid(sid))
    {
        REGISTRY_WARNING(1, "TavokDspReg, register socket, invalid socket id", sid);
        return false;
    }
    std::unique_ptr<SocketMap>& slot = slots[slotIndex(sid)];
    if (!slot)
        slot = std::make_unique<SocketMap>();
    if (!slot->emplace(static_cast<uint16_t>(sid >> 16), socket).second)
    {
        REGISTRY_WARNING(1, "TavokDspReg, register socket, socket number already registered", sid);
        return false;
    }
    return true;
}

bool Registry::find(uint32_t sid, TavokSocket*& socket) const
{
    socket = nullptr;
    if (!isValid(sid))
    {
        REGISTRY_WARNING(1, "TavokDspReg, invalid socket id", sid);
        return false;
    }
    const std::unique_ptr<SocketMap>& slot = slots[slotIndex(sid)];
    if (!slot)
    {
        REGISTRY_WARNING(2, "TavokDspReg, node not found", sid);
        return false;
    }
    const auto entry = slot->find(static_cast<uint16_t>(sid >> 16));
    if (entry == slot->end())
    {
        REGISTRY_WARNING(2, "TavokDspReg, socket number not found", sid);
        return false;
    }
    socket = entry->second;
    return true;
}

bool Registry::unregisterSocket(uint32_t sid, TavokSocket*& socket)
{
    socket = nullptr;
    if (!isValid(sid))
    {
        REGISTRY_WARNING(1, "TavokDspReg, unregister socket, invalid socket id", sid);
        return false;
    }
    std::unique_ptr<SocketMap>& slot = slots[slotIndex(sid)];
    if (!slot)
    {
        REGISTRY_WARNING(1, "TavokDspReg, unregister socket, node not found", sid);
        return false;
    }
    const auto entry = slot->find(static_cast<uint16_t>(sid >> 16));
    if (entry == slot->end())
    {
        REGISTRY_WARNING(1, "TavokDspReg, unregister socket, socket number not found", sid);
        return false;
    }
    socket = entry->second;
    slot->erase(entry);
    if (slot->empty())
        slot.reset();
    return true;
}

std::string Registry::list() const
{
    std::string text;
    for (int source = 0; source < SOURCE_COUNT; ++source)
    {
        for (int node = 0; node < SLOT_COUNTS[source]; ++node)
        {
            const std::unique_ptr<SocketMap>& slot = slots[SLOT_STARTS[source] + node];
            if (!slot)
                continue;
            text += "\n(Src " + std::to_string(source) + ", Node " + std::to_string(node) + ")";
            for (const auto& entry : *slot)
                text += "\n" + entry.second->describe();
            text += "\n";
        }
    }
    return text;
}
