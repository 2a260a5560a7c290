#include "VeltoRouterDataSig.h"

#include <algorithm>
#include <cstring>

#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(VeltoRouterDataSig, VeltoSig, SignalType::KIND_SIGNAL, "VeltoRouterDataSig")

VeltoRouterDataSig::VeltoRouterDataSig() : position(0) {}

VeltoRouterDataSig::VeltoRouterDataSig(uint32_t channel, uint32_t node, uint32_t destination, const uint8_t* payload,
                                       uint16_t length)
    : position(0)
{
    SetChannel(channel);
    SetNode(node);
    SetDestination(destination);
    SetLength(length);
    buffer.reset(new uint8_t[length > 0 ? length : 1]());
    if (payload != nullptr && length > 0)
        std::memcpy(buffer.get(), payload, length);
}

VeltoRouterDataSig::~VeltoRouterDataSig() = default;

std::string VeltoRouterDataSig::ToString() const
{
    std::string text = VeltoSig::ToString() + "  ";
    const uint32_t shown = buffer ? std::min<uint32_t>(GetLength(), 7) : 0;
    for (uint32_t i = 0; i < shown; ++i)
        text += TraceFormat("%02X ", buffer[i]);
    text += "  ";
    for (uint32_t i = 0; i < shown; ++i)
    {
        const auto character = static_cast<signed char>(buffer[i]);
        text += character >= 0x20 && character <= 0x7E ? static_cast<char>(character) : '.';
    }
    return text;
}

uint8_t VeltoRouterDataSig::GetOutboundData(uint8_t* destination, uint32_t count)
{
    if (!buffer || position >= GetLength())
        return 0;
    const uint32_t n = std::min<uint32_t>(count, GetLength() - position);
    std::memcpy(destination, buffer.get() + position, n);
    position = static_cast<uint16_t>(position + n);
    return static_cast<uint8_t>(n);
}

uint8_t VeltoRouterDataSig::PutInboundData(const uint8_t* source, uint32_t count)
{
    if (!buffer)
        buffer.reset(new uint8_t[GetLength() > 0 ? GetLength() : 1]());
    if (position >= GetLength())
        return 0;
    const uint32_t n = std::min<uint32_t>(count, GetLength() - position);
    std::memcpy(buffer.get() + position, source, n);
    position = static_cast<uint16_t>(position + n);
    return static_cast<uint8_t>(n);
}

VeltoSig* VeltoRouterDataSig::Duplicate() const
{
    return new VeltoRouterDataSig(GetChannel(), GetNode(), GetDestination(), buffer.get(), GetLength());
}

void VeltoRouterDataSig::SetBuffer(uint8_t* bytes)
{
    buffer.reset(bytes);
}
