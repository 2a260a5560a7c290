#include "TavokSig.h"

#include <algorithm>
#include <cstring>

#include "SignalType.h"
#include "Trace.h"
#include "TraceScope.h"

TYPED_OBJECT_DEFINE(TavokSig, SigBase, SignalType::KIND_SIGNAL, "TavokSig",
                    &newTypedObject<TavokSig>)

namespace
{
TraceScope tavokSigScope("TavokSig");

// The mask of scrambled sockets; every peer of the module uses the same byte.
constexpr uint8_t SCRAMBLE_MASK = 0x5A;

void putBigEndian(uint8_t* where, uint16_t value)
{
    where[0] = static_cast<uint8_t>(value >> 8);
    where[1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t getBigEndian(const uint8_t* where)
{
    return static_cast<uint16_t>((where[0] << 8) | where[1]);
}
} // namespace

TavokSig::TavokSig() = default;

TavokSig::~TavokSig()
{
    freeData();
}

void TavokSig::freeData()
{
    if (owns)
        delete[] data;
    data = nullptr;
}

void TavokSig::setData(uint8_t* newData, uint16_t newLength, bool ownsNew)
{
    freeData();
    data = newData;
    length = newLength;
    owns = ownsNew;
    putBigEndian(head, static_cast<uint16_t>(length + HEAD_SIZE));
}

void TavokSig::takeData(uint8_t*& outData, uint16_t& outLength)
{
    outData = data;
    outLength = length;
    data = nullptr;
    length = 0;
    putBigEndian(head, HEAD_SIZE);
}

std::string TavokSig::dataAsString() const
{
    if (data == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(data), length);
}

uint16_t TavokSig::beginReceive(const uint8_t firstTwo[2])
{
    const uint16_t frameLength = getBigEndian(firstTwo);
    freeData();
    length = static_cast<uint16_t>(frameLength - HEAD_SIZE);
    data = new uint8_t[length];
    owns = true;
    position = 0;
    return frameLength;
}

uint16_t TavokSig::remaining() const
{
    const uint32_t total = static_cast<uint32_t>(length) + HEAD_SIZE;
    return position >= total ? 0 : static_cast<uint16_t>(total - position);
}

void TavokSig::copyToSignal(const uint8_t* source, uint16_t count)
{
    if (count > remaining())
    {
        TRACE_STREAM(tavokSigScope, 1, "WARNING: " << "Tavok, copy to signal, buffer overflow");
        return;
    }
    while (position < HEAD_SIZE && count > 0)
    {
        const uint16_t k = std::min<uint16_t>(static_cast<uint16_t>(HEAD_SIZE - position), count);
        std::memcpy(head + position, source, k);
        position = static_cast<uint16_t>(position + k);
        source += k;
        count = static_cast<uint16_t>(count - k);
    }
    if (count > 0)
    {
        std::memcpy(data + (position - HEAD_SIZE), source, count);
        position = static_cast<uint16_t>(position + count);
    }
    if (static_cast<uint32_t>(position) == static_cast<uint32_t>(length) + HEAD_SIZE)
        sid = (sid & 0xFFFFu) | (static_cast<uint32_t>(getBigEndian(head + 2)) << 16);
}

uint16_t TavokSig::beginTransmit()
{
    position = 0;
    return getFrameLength();
}

void TavokSig::copyFromSignal(uint8_t* destination, uint16_t count)
{
    if (count > remaining())
    {
        TRACE_STREAM(tavokSigScope, 1, "WARNING: " << "Tavok, copy from signal, buffer overflow");
        return;
    }
    while (position < HEAD_SIZE && count > 0)
    {
        const uint16_t k = std::min<uint16_t>(static_cast<uint16_t>(HEAD_SIZE - position), count);
        std::memcpy(destination, head + position, k);
        position = static_cast<uint16_t>(position + k);
        destination += k;
        count = static_cast<uint16_t>(count - k);
    }
    if (count > 0)
    {
        std::memcpy(destination, data + (position - HEAD_SIZE), count);
        position = static_cast<uint16_t>(position + count);
    }
}

uint16_t TavokSig::getFrameLength() const
{
    return getBigEndian(head);
}

void TavokSig::setSid(uint32_t value)
{
    sid = value;
    putBigEndian(head + 2, static_cast<uint16_t>(value >> 16));
}

void TavokSig::setSocket(uint16_t socket)
{
    sid = (sid & 0xFFFFu) | (static_cast<uint32_t>(socket) << 16);
    putBigEndian(head + 2, socket);
}

void TavokSig::setSource(uint8_t source)
{
    sid = (sid & 0xFFFFFF00u) | source;
}

void TavokSig::setNode(uint8_t node)
{
    sid = (sid & 0xFFFF00FFu) | (static_cast<uint32_t>(node) << 8);
}

void TavokSig::scrambleData()
{
    if (data == nullptr)
        return;
    for (uint16_t i = 0; i < length; ++i)
        data[i] ^= SCRAMBLE_MASK;
}
