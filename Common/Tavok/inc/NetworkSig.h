#pragma once

#include <cstdint>

#include "SigBase.h"

// A change of the network (a node that joins or leaves, the own node number given or taken), or a
// request to a transport to drop a controller's connection. The transports make it for the dispatcher,
// which passes it to the command handler; the command handler sends the drop request to a transport.
//
// Threads: owned by one process at a time.
class NetworkSig : public SigBase
{
    TYPED_OBJECT(NetworkSig)

public:
    enum Event : int32_t
    {
        NEW_NODE = 0,
        REMOVED_NODE = 1,
        DROP_CONNECTION = 2,
        NEW_LOCAL_NODE = 3,
        REMOVED_LOCAL_NODE = 4,
        NO_EVENT = 5,
    };
    enum NodeType : int32_t
    {
        MASTER = 0,
        SLAVE = 1,
        CONTROLLER = 2,
        INVALID_NODE_TYPE = 3,
    };

    NetworkSig();
    NetworkSig(int32_t source, uint8_t node, int32_t nodeType, int32_t event, uint16_t attributes = 0);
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
    int32_t nodeType = INVALID_NODE_TYPE;
    int32_t event = NO_EVENT;
    uint16_t attributes = 0;
};
