#pragma once

#include <cstdint>

// What the bus shows of another node under this node's identity. A node of the identity that answers
// this one sends its alive message (this node's unique id) and its identity message (this node's type
// and serial) under its number, one after the other; a copy of one of this node's own messages that
// comes back (an echo, a corrupted copy of recorded traffic) is a single message under whatever number
// it carries. So a claim stands once both messages have come under one number within a response window.
// The claiming node is gone once neither message has come for as long as the life list waits for any
// silent node.
//
// Threads: the network management's, as its life list.
class IdentityClaim
{
public:
    // An alive message with this node's unique id under node, at now (milliseconds).
    void Alive(uint32_t node, uint32_t now);
    // An identity message with this node's type and serial under node, at now.
    void Identity(uint32_t node, uint32_t now);
    // Whether node has sent both within the response window before now.
    bool Stands(uint32_t node, uint32_t now) const;
    // Whether neither message has come for silence milliseconds before now (nor ever).
    bool SilentFor(uint32_t silence, uint32_t now) const;
    void Clear();

private:
    struct Heard
    {
        uint32_t node;
        uint32_t at;
        bool Recent(uint32_t wanted, uint32_t now) const;
    };
    static constexpr uint32_t NONE = UINT32_MAX;

    Heard alive{NONE, 0};
    Heard identity{NONE, 0};
    bool heard = false;
    uint32_t lastHeard = 0;
};
