/*
 * Defines the two signals of the channel router and turns an AnaChannelSignal into its payload
 * bytes and back, high byte first whatever the byte order of the processor.
 */
#include "AnaChannelSignal.h"

#include "SignalType.h"

namespace
{
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(AnaChannelSignal, SigBase, SignalType::KIND_SIGNAL, "AnaChannelSignal", &make<AnaChannelSignal>)
TYPED_OBJECT_DEFINE(QTNCanSignal, SigBase, SignalType::KIND_SIGNAL, "QTNCanSignal", &make<QTNCanSignal>)

AnaChannelSignal::AnaChannelSignal() = default;
AnaChannelSignal::AnaChannelSignal(uint16_t type, int32_t value, uint16_t extra)
    : messageType(type), value(value), extra(extra)
{
}
AnaChannelSignal::~AnaChannelSignal() = default;

void AnaChannelSignal::encode(uint8_t* payload) const
{
    // Shifted as unsigned so that negative values keep their bit pattern: -2 is sent as FF FF FF
    // FE.
    const auto word = static_cast<uint32_t>(value);
    payload[0] = static_cast<uint8_t>(messageType >> 8);
    payload[1] = static_cast<uint8_t>(messageType);
    payload[2] = static_cast<uint8_t>(word >> 24);
    payload[3] = static_cast<uint8_t>(word >> 16);
    payload[4] = static_cast<uint8_t>(word >> 8);
    payload[5] = static_cast<uint8_t>(word);
    payload[6] = static_cast<uint8_t>(extra >> 8);
    payload[7] = static_cast<uint8_t>(extra);
}

// A null or short payload answers false and leaves the fields as they were; bytes beyond
// PAYLOAD_SIZE are ignored.
bool AnaChannelSignal::decode(const uint8_t* payload, size_t length)
{
    if (payload == nullptr || length < PAYLOAD_SIZE)
        return false;
    messageType = static_cast<uint16_t>((payload[0] << 8) | payload[1]);
    // The top byte is widened to unsigned first, since shifting a byte of 0x80 or more by 24 would
    // overflow an int.
    value = static_cast<int32_t>((static_cast<uint32_t>(payload[2]) << 24) | (static_cast<uint32_t>(payload[3]) << 16) |
                                 (static_cast<uint32_t>(payload[4]) << 8) | payload[5]);
    extra = static_cast<uint16_t>((payload[6] << 8) | payload[7]);
    return true;
}

QTNCanSignal::QTNCanSignal(int32_t kind) : kind(kind) {}
QTNCanSignal::~QTNCanSignal() = default;
