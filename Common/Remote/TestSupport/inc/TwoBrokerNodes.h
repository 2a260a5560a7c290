#pragma once

#include "RemoteBrokerHarness.h"

#include <string>

// Two brokers on the stand-in buses of nodes 2 and 7 that carry messages between them, each knowing
// the other, started and stopped with the object.
struct TwoBrokerNodes
{
    static constexpr uint16_t NODE_A = 2;
    static constexpr uint16_t NODE_B = 7;
    static inline const std::string ID_A = "P5160K:DEAAB00001";
    static inline const std::string ID_B = "P5160K:DEAAB00002";

    TwoBrokerNodes() : a("BusA", NODE_A, ID_A), b("BusB", NODE_B, ID_B)
    {
        a.bus.link(b.pid(), NODE_B);
        b.bus.link(a.pid(), NODE_A);
        a.NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, NODE_A, "P5160K", "DEAAB00001");
        b.NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, NODE_B, "P5160K", "DEAAB00002");
        a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
        b.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_A, "P5160K", "DEAAB00001");
    }
    BrokerNode a;
    BrokerNode b;
};
