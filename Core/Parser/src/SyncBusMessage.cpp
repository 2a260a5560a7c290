#include "SyncBusMessage.h"

namespace
{
uint32_t wordOf(int32_t sync, int32_t stamp)
{
    return (static_cast<uint32_t>(stamp) << 20) | (static_cast<uint32_t>(sync) & 0xFFFFFu);
}
}  // namespace

SyncBusMessage SyncBusMessage::sync(int32_t sync, int32_t stamp)
{
    return SyncBusMessage(wordOf(sync, stamp), SYNC, 0);
}

SyncBusMessage SyncBusMessage::clear(int32_t sync)
{
    return SyncBusMessage(wordOf(sync, 0), CLR, 0);
}

SyncBusMessage SyncBusMessage::counter(uint16_t function, int32_t syncWord, int32_t counter)
{
    return SyncBusMessage(wordOf(syncWord, 0), function, static_cast<uint16_t>(counter));
}

bool SyncBusMessage::decode(const uint8_t* bytes, uint16_t length, SyncBusMessage& message)
{
    if (bytes == nullptr || length < LENGTH)
        return false;
    const uint32_t word = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                          (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    message = SyncBusMessage(word, static_cast<uint16_t>((bytes[4] << 8) | bytes[5]),
                             static_cast<uint16_t>((bytes[6] << 8) | bytes[7]));
    return true;
}

std::array<uint8_t, SyncBusMessage::LENGTH> SyncBusMessage::encode() const
{
    return {static_cast<uint8_t>(word >> 24),         static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 8),          static_cast<uint8_t>(word),
            static_cast<uint8_t>(functionCode >> 8), static_cast<uint8_t>(functionCode),
            static_cast<uint8_t>(counterId >> 8),    static_cast<uint8_t>(counterId)};
}
