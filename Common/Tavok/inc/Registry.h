#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TavokSocket;

// The dispatcher's sockets by socket id: one table per source kind, one slot per node, each slot a map
// from socket number to socket. A socket may be entered under two ids (external and internal).
//
// Threads: used by the dispatcher's process only.
class Registry
{
public:
    static constexpr int SOURCE_COUNT = 5;

    Registry();
    // Deletes every registered socket once.
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // False for an invalid id and for a socket number already registered in the slot (the entry that is
    // there stays).
    bool registerSocket(uint32_t sid, TavokSocket* socket);
    bool find(uint32_t sid, TavokSocket*& socket) const;
    bool unregisterSocket(uint32_t sid, TavokSocket*& socket);
    std::string list() const;

    static bool isValid(uint32_t sid);

private:
    using SocketMap = std::map<uint16_t, TavokSocket*>;

    static int slotIndex(uint32_t sid);

    // Slots of all sources one after the other, CAN first.
    std::unique_ptr<SocketMap> slots[32 + 8 + 1 + 32 + 1];
};
