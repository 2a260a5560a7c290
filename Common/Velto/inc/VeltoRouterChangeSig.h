#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The router's notice to local participants and to the transmit and receive processes: a node was added, removed or lost, the bus was lost, the local network opened or closed (with a reason).
//
// Threads: owned by one process at a time.
class VeltoRouterChangeSig : public SigBase
{
    TYPED_OBJECT(VeltoRouterChangeSig)

public:
    VeltoRouterChangeSig();
    VeltoRouterChangeSig(uint32_t kind, uint32_t node, uint32_t reason);

    static constexpr uint32_t NODE_ADDED = 0;
    static constexpr uint32_t NODE_REMOVED = 1;
    static constexpr uint32_t NODE_LOST = 2;
    static constexpr uint32_t BUS_LOST = 4;
    static constexpr uint32_t NETWORK_OPEN = 5;
    static constexpr uint32_t NETWORK_CLOSED = 6;

    // Reasons of NETWORK_OPEN and NETWORK_CLOSED.
    static constexpr uint32_t REASON_NODE_REGISTERED = 1;
    static constexpr uint32_t REASON_NODE_DEREGISTERED = 2;
    static constexpr uint32_t REASON_SLAVE_REGISTERED = 3;
    static constexpr uint32_t REASON_SLAVE_DEREGISTERED = 4;
    static constexpr uint32_t REASON_BUS_ONLINE = 5;
    static constexpr uint32_t REASON_BUS_OFFLINE = 6;
    static constexpr uint32_t REASON_BUS_LEFT_ONLINE = 7;
    ~VeltoRouterChangeSig() override;

    uint32_t GetKind() const { return kind; }
    uint32_t GetNode() const { return node; }
    uint32_t GetReason() const { return reason; }

private:
    uint32_t kind;
    uint32_t node;
    uint32_t reason;
};
