#pragma once

#include <cstdint>
#include <string>

#include "NmtMessageSig.h"

// The network-management messages of channel 0, one class per message (layouts in NmtMessageSig.h):
// each builds its message from the values of its data bytes, reads them back, clones itself and
// writes its trace text. The default constructors serve reception.
//
// Threads: each message is owned by one process at a time, as every transfer.

// Declares the typing, the clone and the text form of one message class.
#define NMT_MESSAGE_MEMBERS(Class)                      \
    TYPED_OBJECT(Class)                                 \
    VeltoSig* Duplicate() const override;               \
    std::string ToString() const override;

// AM: unique id, attributes, the sender's number (byte 5) and the extension (byte 7). The receiver
// takes the sender's number from the descriptor (GetNode).
class AliveMessageSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(AliveMessageSig)
    // Extension with the compatible-protocol bit that every node of this firmware sends.
    static constexpr uint8_t EXTENSION = 0xC0;
    static constexpr uint8_t COMPATIBLE = 0x80;

    AliveMessageSig();
    AliveMessageSig(uint32_t uniqueId, uint16_t attributes, uint32_t node, uint8_t extension);
    // The sender's number as received in the descriptor.
    void SetReceivedNode(uint32_t node);
    uint8_t GetNodeNumber() const { return GetByte(5); }
    uint8_t GetExtension() const { return GetByte(7); }
};

// RES: no payload.
class NMTReservedSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NMTReservedSig)
    NMTReservedSig();
};

// NNR: a node asks for a number. It carries the time it was built (sent) or received.
class NodeNumberReqSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NodeNumberReqSig)
    NodeNumberReqSig();
    NodeNumberReqSig(uint32_t uniqueId, uint16_t attributes);
    uint32_t GetRequestMs() const { return requestMs; }
    uint32_t GetRequestUs() const { return requestUs; }
    // Whether this request was made after the time given (milliseconds first, then microseconds).
    bool IsLaterThan(uint32_t ms, uint32_t us) const { return requestMs != ms ? requestMs > ms : requestUs > us; }

private:
    uint32_t requestMs;
    uint32_t requestUs;
};

// NNA, NNW and LFW: the manager's answers to a request, with the number in byte 5.
class NodeNumberAssignSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NodeNumberAssignSig)
    NodeNumberAssignSig();
    NodeNumberAssignSig(uint32_t uniqueId, uint16_t attributes, uint32_t node);
    uint8_t GetNodeNumber() const { return GetByte(5); }
};

class NodeNumberWarningSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NodeNumberWarningSig)
    NodeNumberWarningSig();
    NodeNumberWarningSig(uint32_t uniqueId, uint16_t attributes, uint32_t node);
    uint8_t GetNodeNumber() const { return GetByte(5); }
};

class ListFullWarningSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(ListFullWarningSig)
    ListFullWarningSig();
    ListFullWarningSig(uint32_t uniqueId, uint16_t attributes);
    uint8_t GetNodeNumber() const { return GetByte(5); }
};

// ISQ and ISA: a slave's identity text, three characters per index.
class IdentityStringQuerySig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(IdentityStringQuerySig)
    IdentityStringQuerySig();
    IdentityStringQuerySig(uint32_t uniqueId, uint8_t index);
    uint8_t GetIndex() const { return GetByte(4); }
};

class IdentityStringAnswerSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(IdentityStringAnswerSig)
    IdentityStringAnswerSig();
    // Up to three characters of text.
    IdentityStringAnswerSig(uint32_t uniqueId, uint8_t index, const std::string& text);
    uint8_t GetIndex() const { return GetByte(4); }
    // The characters of bytes 5-7 up to the first 0.
    std::string GetCharacters() const;
};

// RBQ and RBA: a unique id and a 32-bit value.
class RelationBuildingQuerySig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(RelationBuildingQuerySig)
    RelationBuildingQuerySig();
    RelationBuildingQuerySig(uint32_t uniqueId, uint32_t value);
    uint32_t GetValue() const { return GetValue32(4); }
};

class RelationBuildingAnswerSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(RelationBuildingAnswerSig)
    RelationBuildingAnswerSig();
    RelationBuildingAnswerSig(uint32_t uniqueId, uint32_t value);
    uint32_t GetValue() const { return GetValue32(4); }
};

// NSQ and NSA: a unique id and one byte.
class NumberSharingQuerySig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NumberSharingQuerySig)
    NumberSharingQuerySig();
    NumberSharingQuerySig(uint32_t uniqueId, uint8_t value);
    uint8_t GetValue() const { return GetByte(4); }
};

class NumberSharingAnswerSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NumberSharingAnswerSig)
    NumberSharingAnswerSig();
    NumberSharingAnswerSig(uint32_t uniqueId, uint8_t value);
    uint8_t GetValue() const { return GetByte(4); }
};

// A code that network management does not use (11, 12, 13 and codes above 15); the code is kept.
class NMTIgnoreSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NMTIgnoreSig)
    NMTIgnoreSig();
    explicit NMTIgnoreSig(uint32_t code);
};

// DLD (13, sent) and ULD (14, received): a Bibop byte and seven data bytes.
class BibopMessageSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(BibopMessageSig)
    BibopMessageSig();
    BibopMessageSig(uint32_t code, const uint8_t* bytes8);
};

// NCM: byte 0 (always 128), the destination node (128 all), a 16-bit control code and a 32-bit parameter.
class NodeControlSig : public NmtMessageSig
{
    NMT_MESSAGE_MEMBERS(NodeControlSig)
    static constexpr uint16_t CONTROL_KILL = 2;
    static constexpr uint16_t CONTROL_LIFE_KEEPING = 4;
    static constexpr uint16_t CONTROL_RESTART = 5;

    NodeControlSig();
    NodeControlSig(uint8_t byte0, uint8_t destination, uint16_t control, uint32_t parameter);
    uint8_t GetTargetNode() const { return GetByte(1); }
    uint16_t GetControlCode() const { return static_cast<uint16_t>(GetByte(2) << 8 | GetByte(3)); }
    uint32_t GetParameter() const { return GetValue32(4); }
};

#undef NMT_MESSAGE_MEMBERS
