#include "NmtMessages.h"

#include <cstring>

#include "OSUtilClock.h"
#include "SignalType.h"
#include "Trace.h"

#define NMT_MESSAGE_DEFINE(Class)                                                   \
    TYPED_OBJECT_DEFINE(Class, NmtMessageSig, SignalType::KIND_SIGNAL, #Class)      \
    VeltoSig* Class::Duplicate() const { return new Class(*this); }

NMT_MESSAGE_DEFINE(AliveMessageSig)
NMT_MESSAGE_DEFINE(NMTReservedSig)
NMT_MESSAGE_DEFINE(NodeNumberReqSig)
NMT_MESSAGE_DEFINE(NodeNumberAssignSig)
NMT_MESSAGE_DEFINE(NodeNumberWarningSig)
NMT_MESSAGE_DEFINE(ListFullWarningSig)
NMT_MESSAGE_DEFINE(IdentityStringQuerySig)
NMT_MESSAGE_DEFINE(IdentityStringAnswerSig)
NMT_MESSAGE_DEFINE(RelationBuildingQuerySig)
NMT_MESSAGE_DEFINE(RelationBuildingAnswerSig)
NMT_MESSAGE_DEFINE(NumberSharingQuerySig)
NMT_MESSAGE_DEFINE(NumberSharingAnswerSig)
NMT_MESSAGE_DEFINE(NMTIgnoreSig)
NMT_MESSAGE_DEFINE(BibopMessageSig)
NMT_MESSAGE_DEFINE(NodeControlSig)

namespace
{
unsigned long Long(uint32_t value)
{
    return static_cast<unsigned long>(value);
}
} // namespace

AliveMessageSig::AliveMessageSig() : NmtMessageSig(0, 8)
{
    MakeDirected(0);
}

AliveMessageSig::AliveMessageSig(uint32_t uniqueId, uint16_t attributes, uint32_t node, uint8_t extension)
    : NmtMessageSig(0, 8)
{
    MakeDirected(node);
    SetIdentity(uniqueId, attributes, node);
    SetByte(7, extension);
}

void AliveMessageSig::SetReceivedNode(uint32_t node)
{
    MakeDirected(node);
}

std::string AliveMessageSig::ToString() const
{
    return TraceFormat("NMT  %2lu  *  AM   %08lX  %04X", Long(GetNode()), Long(GetUniqueId()), GetAttributes());
}

NMTReservedSig::NMTReservedSig() : NmtMessageSig(VELTO_NMT_RES, 0) {}

std::string NMTReservedSig::ToString() const
{
    return VeltoSig::ToString();
}

NodeNumberReqSig::NodeNumberReqSig() : NmtMessageSig(VELTO_NMT_NNR, 7), requestUs(0)
{
    requestMs = OSUtil::GetMsTicks(&requestUs);
}

NodeNumberReqSig::NodeNumberReqSig(uint32_t uniqueId, uint16_t attributes) : NodeNumberReqSig()
{
    SetIdentity(uniqueId, attributes, 0);
}

std::string NodeNumberReqSig::ToString() const
{
    return IdText("NNR", TraceFormat("  %04X", GetAttributes()));
}

NodeNumberAssignSig::NodeNumberAssignSig() : NmtMessageSig(VELTO_NMT_NNA, 7) {}

NodeNumberAssignSig::NodeNumberAssignSig(uint32_t uniqueId, uint16_t attributes, uint32_t node)
    : NmtMessageSig(VELTO_NMT_NNA, 7)
{
    SetIdentity(uniqueId, attributes, node);
}

std::string NodeNumberAssignSig::ToString() const
{
    return IdText("NNA", TraceFormat("  %04X  %2u", GetAttributes(), GetNodeNumber()));
}

NodeNumberWarningSig::NodeNumberWarningSig() : NmtMessageSig(VELTO_NMT_NNW, 7) {}

NodeNumberWarningSig::NodeNumberWarningSig(uint32_t uniqueId, uint16_t attributes, uint32_t node)
    : NmtMessageSig(VELTO_NMT_NNW, 7)
{
    SetIdentity(uniqueId, attributes, node);
}

std::string NodeNumberWarningSig::ToString() const
{
    return IdText("NNW", TraceFormat("  %04X  %2u", GetAttributes(), GetNodeNumber()));
}

ListFullWarningSig::ListFullWarningSig() : NmtMessageSig(VELTO_NMT_LFW, 7) {}

ListFullWarningSig::ListFullWarningSig(uint32_t uniqueId, uint16_t attributes) : NmtMessageSig(VELTO_NMT_LFW, 7)
{
    SetIdentity(uniqueId, attributes, VELTO_NODE_COUNT);
}

std::string ListFullWarningSig::ToString() const
{
    return IdText("LFW", TraceFormat("  %04X  %2u", GetAttributes(), GetNodeNumber()));
}

IdentityStringQuerySig::IdentityStringQuerySig() : NmtMessageSig(VELTO_NMT_ISQ, 5) {}

IdentityStringQuerySig::IdentityStringQuerySig(uint32_t uniqueId, uint8_t index) : NmtMessageSig(VELTO_NMT_ISQ, 5)
{
    SetValue32(0, uniqueId);
    SetByte(4, index);
}

std::string IdentityStringQuerySig::ToString() const
{
    return IdText("ISQ", TraceFormat("  %2u", GetIndex()));
}

IdentityStringAnswerSig::IdentityStringAnswerSig() : NmtMessageSig(VELTO_NMT_ISA, 8) {}

IdentityStringAnswerSig::IdentityStringAnswerSig(uint32_t uniqueId, uint8_t index, const std::string& text)
    : NmtMessageSig(VELTO_NMT_ISA, 8)
{
    SetValue32(0, uniqueId);
    SetByte(4, index);
    for (size_t i = 0; i < 3 && i < text.size(); ++i)
        SetByte(5 + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
}

std::string IdentityStringAnswerSig::GetCharacters() const
{
    std::string text;
    for (uint32_t i = 5; i < 8 && GetByte(i) != 0; ++i)
        text += static_cast<char>(GetByte(i));
    return text;
}

std::string IdentityStringAnswerSig::ToString() const
{
    return IdText("ISA", TraceFormat("  %2u  %s", GetIndex(), GetCharacters().c_str()));
}

RelationBuildingQuerySig::RelationBuildingQuerySig() : NmtMessageSig(VELTO_NMT_RBQ, 8) {}

RelationBuildingQuerySig::RelationBuildingQuerySig(uint32_t uniqueId, uint32_t value)
    : NmtMessageSig(VELTO_NMT_RBQ, 8)
{
    SetValue32(0, uniqueId);
    SetValue32(4, value);
}

std::string RelationBuildingQuerySig::ToString() const
{
    return IdText("RBQ", TraceFormat("  %08lX", Long(GetValue())));
}

RelationBuildingAnswerSig::RelationBuildingAnswerSig() : NmtMessageSig(VELTO_NMT_RBA, 8) {}

RelationBuildingAnswerSig::RelationBuildingAnswerSig(uint32_t uniqueId, uint32_t value)
    : NmtMessageSig(VELTO_NMT_RBA, 8)
{
    SetValue32(0, uniqueId);
    SetValue32(4, value);
}

std::string RelationBuildingAnswerSig::ToString() const
{
    return IdText("RBA", TraceFormat("  %08lX", Long(GetValue())));
}

NumberSharingQuerySig::NumberSharingQuerySig() : NmtMessageSig(VELTO_NMT_NSQ, 5) {}

NumberSharingQuerySig::NumberSharingQuerySig(uint32_t uniqueId, uint8_t value) : NmtMessageSig(VELTO_NMT_NSQ, 5)
{
    SetValue32(0, uniqueId);
    SetByte(4, value);
}

std::string NumberSharingQuerySig::ToString() const
{
    return IdText("NSQ", TraceFormat("  %2u", GetValue()));
}

NumberSharingAnswerSig::NumberSharingAnswerSig() : NmtMessageSig(VELTO_NMT_NSA, 5) {}

NumberSharingAnswerSig::NumberSharingAnswerSig(uint32_t uniqueId, uint8_t value) : NmtMessageSig(VELTO_NMT_NSA, 5)
{
    SetValue32(0, uniqueId);
    SetByte(4, value);
}

std::string NumberSharingAnswerSig::ToString() const
{
    return IdText("NSA", TraceFormat("  %2u", GetValue()));
}

NMTIgnoreSig::NMTIgnoreSig() : NmtMessageSig(11, 0) {}

NMTIgnoreSig::NMTIgnoreSig(uint32_t code) : NmtMessageSig(code, 0) {}

std::string NMTIgnoreSig::ToString() const
{
    return VeltoSig::ToString();
}

BibopMessageSig::BibopMessageSig() : NmtMessageSig(VELTO_NMT_ULD, 8) {}

BibopMessageSig::BibopMessageSig(uint32_t code, const uint8_t* bytes8) : NmtMessageSig(code, 8)
{
    for (uint32_t i = 0; i < 8; ++i)
        SetByte(i, bytes8[i]);
}

std::string BibopMessageSig::ToString() const
{
    if (GetNode() == VELTO_NMT_ULD)
        return TraceFormat("NMT   *  *  ULD  %02X", GetByte(0));
    return TraceFormat("NMT   *  *  DLD  %02x", GetByte(0));
}

NodeControlSig::NodeControlSig() : NmtMessageSig(VELTO_NMT_CTL, 8) {}

NodeControlSig::NodeControlSig(uint8_t byte0, uint8_t destination, uint16_t control, uint32_t parameter)
    : NmtMessageSig(VELTO_NMT_CTL, 8)
{
    SetByte(0, byte0);
    SetByte(1, destination);
    SetByte(2, control >> 8);
    SetByte(3, control);
    SetValue32(4, parameter);
}

std::string NodeControlSig::ToString() const
{
    return TraceFormat("NMT   *  *  NCM  %2u  %2u  %04X  %08lX", GetByte(0), GetTargetNode(), GetControlCode(),
                       Long(GetParameter()));
}
