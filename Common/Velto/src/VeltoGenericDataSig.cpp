#include "VeltoGenericDataSig.h"

#include <cstring>

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoGenericDataSig, VeltoClientDataSig, SignalType::KIND_SIGNAL, "VeltoGenericDataSig")

VeltoGenericDataSig::VeltoGenericDataSig() = default;

VeltoGenericDataSig::~VeltoGenericDataSig() = default;

void VeltoGenericDataSig::CopyInboundData(const uint8_t* bytes)
{
    if (!buffer)
        buffer.reset(new uint8_t[length > 0 ? length : 1]());
    if (length > 0)
        std::memcpy(buffer.get(), bytes, length);
}

void VeltoGenericDataSig::CopyOutboundData(uint8_t* bytes)
{
    if (!buffer)
    {
        PANIC("CopyOutboundData: no buffer");
        return;
    }
    if (length > 0)
        std::memcpy(bytes, buffer.get(), length);
}

void VeltoGenericDataSig::SetData(uint8_t* bytes, uint16_t count)
{
    buffer.reset(bytes);
    length = count;
}

void VeltoGenericDataSig::TakeData(uint8_t*& bytes, uint16_t& count)
{
    bytes = buffer.release();
    count = length;
}
