#pragma once

#include <cstdint>

#include "SigBase.h"

// A change of the network (a node joined or left, this module got or lost its node number), or a
// request to a transport to drop a controller's connection. Passed between the transports, the
// dispatcher and the command handler.
//
// Threads: owned by one process at a time.
class NetworkSig : public SigBase
{
    TYPED_OBJECT(NetworkSig)

public:
    enum NodeType : int32_t
    {
        MASTER = 0,
        SLAVE = 1,
        CONTROLLER = 2,
    };
    enum Event : int32_t
    {
        NEW_NODE = 0,
        REMOVED_NODE = 1,
        DROP = 2,
        NEW_LOCAL_NODE = 3,
        REMOVED_LOCAL_NODE = 4,
        NO_EVENT = 5,
    };

    NetworkSig();
    ~NetworkSig() override;

    int32_t getSource() const { return source; }
    void setSource(int32_t value) { source = value; }
    uint8_t getNode() const { return node; }
    void setNode(uint8_t value) { node = value; }
    int32_t getNodeType() const { return nodeType; }
    void setNodeType(int32_t value) { nodeType = value; }
    int32_t getEvent() const { return event; }
    void setEvent(int32_t value) { event = value; }
    uint16_t getAttributes() const { return attributes; }
    void setAttributes(uint16_t value) { attributes = value; }

private:
    int32_t source = 255;
    uint8_t node = 255;
    int32_t nodeType = 3;
    int32_t event = 5;
    uint16_t attributes = 0;
};
