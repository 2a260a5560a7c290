#include "NmtMessageSig.h"

#include <algorithm>
#include <cstring>

#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(NmtMessageSig, VeltoSig, SignalType::KIND_SIGNAL, "NmtMessageSig")

NmtMessageSig::NmtMessageSig(uint32_t code, uint16_t length) : bytes{}
{
    SetChannel(VELTO_CH_NMT);
    SetNode(code);
    SetDestination(VELTO_NO_DESTINATION);
    SetLength(length);
    VeltoMsgBuild(OwnMessage(), VELTO_CH_NMT, false, code, VELTO_NO_DESTINATION);
}

NmtMessageSig::~NmtMessageSig() = default;

void NmtMessageSig::MakeDirected(uint32_t node)
{
    SetNode(node);
    VeltoMsgBuild(OwnMessage(), VELTO_CH_NMT, true, node, VELTO_NO_DESTINATION);
}

void NmtMessageSig::SetUpInbound(const VeltoMessage&) {}

bool NmtMessageSig::SetUpOutbound()
{
    return true;
}

uint8_t NmtMessageSig::GetOutboundData(uint8_t* destination, uint32_t count)
{
    const uint32_t n = std::min<uint32_t>(count, sizeof(bytes));
    std::memcpy(destination, bytes, n);
    return static_cast<uint8_t>(n);
}

uint8_t NmtMessageSig::PutInboundData(const uint8_t* source, uint32_t count)
{
    const uint32_t n = std::min<uint32_t>(count, sizeof(bytes));
    std::memcpy(bytes, source, n);
    return static_cast<uint8_t>(n);
}

uint32_t NmtMessageSig::GetValue32(uint32_t index) const
{
    return static_cast<uint32_t>(bytes[index] << 24 | bytes[index + 1] << 16 | bytes[index + 2] << 8 | bytes[index + 3]);
}

void NmtMessageSig::SetValue32(uint32_t index, uint32_t value)
{
    for (uint32_t i = 0; i < 4; ++i)
        bytes[index + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void NmtMessageSig::SetIdentity(uint32_t uniqueId, uint16_t attributes, uint32_t byte5)
{
    SetValue32(0, uniqueId);
    bytes[4] = static_cast<uint8_t>(attributes);
    bytes[5] = static_cast<uint8_t>(byte5);
    bytes[6] = static_cast<uint8_t>(attributes >> 8);
}

std::string NmtMessageSig::IdText(const char* name, const std::string& more) const
{
    return TraceFormat("NMT   *  *  %s  %08lX", name, static_cast<unsigned long>(GetUniqueId())) + more;
}
