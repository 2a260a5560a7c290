/*
 * Carries a payload between nodes, with the bytes in a buffer and their count in the length field
 * of the base class. Reading, writing, copying and printing all take that length as the bound, so
 * it has to match what the buffer holds.
 */
#include "VeltoRouterDataSig.h"

#include <algorithm>

#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(VeltoRouterDataSig, VeltoSig, SignalType::KIND_SIGNAL, "VeltoRouterDataSig")

VeltoRouterDataSig::VeltoRouterDataSig() = default;

VeltoRouterDataSig::VeltoRouterDataSig(uint32_t channel, uint32_t node, uint32_t destination, const uint8_t* payload,
                                       uint16_t length)
    : buffer(payload, length)
{
    SetChannel(channel);
    SetNode(node);
    SetDestination(destination);
    SetLength(length);
}

VeltoRouterDataSig::~VeltoRouterDataSig() = default;

std::string VeltoRouterDataSig::ToString() const
{
    std::string text = VeltoSig::ToString() + "  ";
    // At most seven bytes are printed, and none without a buffer: a length of 12 shows 7, a length
    // of 3 shows 3.
    const uint32_t shown = buffer.Get() != nullptr ? std::min<uint32_t>(GetLength(), 7) : 0;
    for (uint32_t i = 0; i < shown; ++i)
        text += TraceFormat("%02X ", buffer.Get()[i]);
    text += "  ";
    for (uint32_t i = 0; i < shown; ++i)
    {
        // As signed values, bytes from 0x80 up are negative and fail the lower bound: 0x41 prints
        // as A, 0xE4 becomes -28 and prints as a dot.
        const auto character = static_cast<signed char>(buffer.Get()[i]);
        text += character >= 0x20 && character <= 0x7E ? static_cast<char>(character) : '.';
    }
    return text;
}

uint8_t VeltoRouterDataSig::GetOutboundData(uint8_t* destination, uint32_t count)
{
    return buffer.Read(destination, count, GetLength());
}

uint8_t VeltoRouterDataSig::PutInboundData(const uint8_t* source, uint32_t count)
{
    return buffer.Write(source, count, GetLength());
}

VeltoSig* VeltoRouterDataSig::Duplicate() const
{
    return new VeltoRouterDataSig(GetChannel(), GetNode(), GetDestination(), buffer.Get(), GetLength());
}

void VeltoRouterDataSig::SetBuffer(uint8_t* bytes)
{
    buffer.Reset(bytes);
}
