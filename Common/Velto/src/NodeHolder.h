#pragma once

#include <cstdint>
#include <string>

// What a node-table entry knows of the node that holds its number: the unique id of its alive messages
// (when alive) and the type and serial of its identity message (when identified). A node's unique id is
// made from its type and serial, so that the two tell whether they come from one node. The life list
// and the router's table both decide by it whose messages an entry takes: a number passes from node to
// node, and messages of its former holder can still arrive among the new holder's.
class NodeHolder
{
public:
    // The status bits both tables give an alive and an identified entry.
    static constexpr uint8_t ALIVE = 0x02;
    static constexpr uint8_t IDENTIFIED = 0x04;

    NodeHolder(uint8_t status, uint32_t uniqueId, const std::string& type, const std::string& serial)
        : alive((status & ALIVE) != 0), uniqueId(uniqueId), identified((status & IDENTIFIED) != 0), type(type),
          serial(serial)
    {
    }

    // Whether the entry knows a node other than the one whose alive message carries aliveUniqueId: by
    // the unique id of the alive messages it has, or else by an identity that came before them. Such an
    // entry is freed on that alive message, so that the new holder is taken with its own identity.
    bool HeldByOther(uint32_t aliveUniqueId) const;
    // Whether an identity message naming newType and newSerial names the entry: when it has no identity
    // yet, or when the one it has is not that of the node whose alive messages it has while the
    // message's is. So a former holder's identity that comes after the new holder's alive message
    // gives way to the holder's own, which follows its alive message.
    bool TakesIdentity(const std::string& newType, const std::string& newSerial) const;

private:
    bool alive;
    uint32_t uniqueId;
    bool identified;
    const std::string& type;
    const std::string& serial;
};
