/*
 * Holds one request as a plain record: the kind tells the receiver what is asked, the other fields
 * describe the node concerned, and no setter changes them after construction.
 */
#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Local nodes and hosted slaves register, connect, disconnect and deregister with the router.
//
// Threads: owned by one process at a time.
class NmtRegSig : public SigBase
{
    TYPED_OBJECT(NmtRegSig)

public:
    NmtRegSig();
    NmtRegSig(uint32_t kind, uint32_t node, uint16_t attributes, const std::string& type, const std::string& serial,
              uint8_t hostsSlaves);

    // The slave kinds follow the order of the node kinds, four higher: NODE_CONNECT is 2,
    // SLAVE_CONNECT 6.
    static constexpr uint32_t NODE_REGISTER = 0;
    static constexpr uint32_t NODE_DEREGISTER = 1;
    static constexpr uint32_t NODE_CONNECT = 2;
    static constexpr uint32_t NODE_DISCONNECT = 3;
    static constexpr uint32_t SLAVE_REGISTER = 4;
    static constexpr uint32_t SLAVE_DEREGISTER = 5;
    static constexpr uint32_t SLAVE_CONNECT = 6;
    static constexpr uint32_t SLAVE_DISCONNECT = 7;
    ~NmtRegSig() override;

    uint32_t GetKind() const { return kind; }
    uint32_t GetNode() const { return node; }
    uint16_t GetAttributes() const { return attributes; }
    // The reference points into this signal, so copy the text if it must outlive the signal.
    const std::string& GetTypeText() const { return type; }
    const std::string& GetSerialText() const { return serial; }
    // Any non-zero byte counts as true.
    bool HostsSlaves() const { return hostsSlaves != 0; }

private:
    uint32_t kind;
    uint32_t node;
    uint16_t attributes;
    std::string type;
    std::string serial;
    uint8_t hostsSlaves;
};
