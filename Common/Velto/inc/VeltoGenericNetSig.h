#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A node event as a generic client receives it: connected (own node got its number), disconnected,
// new node or node gone, with the node's number, device attributes, identity and the reason.
//
// Threads: owned by one process at a time.
class VeltoGenericNetSig : public SigBase
{
    TYPED_OBJECT(VeltoGenericNetSig)

public:
    static constexpr uint32_t KIND_CONNECTED = 0;
    static constexpr uint32_t KIND_DISCONNECTED = 1;
    static constexpr uint32_t KIND_NEW_NODE = 2;
    static constexpr uint32_t KIND_NODE_GONE = 3;
    static constexpr uint32_t KIND_UNKNOWN = 4;

    VeltoGenericNetSig();
    // A kind above 3 is kept as 4.
    VeltoGenericNetSig(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                       const std::string& serial, uint32_t reason);
    ~VeltoGenericNetSig() override;

    uint32_t GetKind() const { return kind; }
    uint16_t GetNodeNumber() const { return node; }
    uint32_t GetAttributes() const { return attributes; }
    const std::string& GetTypeText() const { return type; }
    const std::string& GetSerialText() const { return serial; }
    uint16_t GetReason() const { return static_cast<uint16_t>(reason); }
    bool HasAttribute20() const { return (attributes & 0x20) != 0; }
    bool HasAttribute10() const { return (attributes & 0x10) != 0; }
    bool HasAttribute04() const { return (attributes & 0x04) != 0; }
    bool HasAttribute02() const { return (attributes & 0x02) != 0; }

private:
    uint16_t node;
    uint32_t attributes;
    std::string type;
    std::string serial;
    uint32_t kind;
    int32_t reason;
};
