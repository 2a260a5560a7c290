#pragma once

#include <array>
#include <cstdint>

// The 8-byte message in which syncs, sync clears and counter changes travel to every node of the bus
// (channel 1): a sync word (stamp in bits 20-31, sync number in bits 0-16 and 19, capture flag in bit
// 17), the function and the counter number, each big endian. Only the low 12 bits of a stamp and the
// low 20 bits of a sync number are written; a reader takes the number as word AND 0x9FFFF.
class SyncBusMessage
{
public:
    enum Function : uint16_t
    {
        SYNC = 0,
        CLR = 1,
        INC = 2,
        DEC = 3,
        INC_RELOAD = 4,
        DEC_RELOAD = 5,
    };
    static constexpr uint32_t CHANNEL = 1;
    static constexpr uint16_t DEST_ALL = 128;
    static constexpr uint16_t LENGTH = 8;

    static SyncBusMessage sync(int32_t sync, int32_t stamp);
    static SyncBusMessage clear(int32_t sync);
    // A counter change whose sync word is already what travels (see ValueChange).
    static SyncBusMessage counter(uint16_t function, int32_t syncWord, int32_t counter);
    // false (and nothing read) for fewer than 8 bytes.
    static bool decode(const uint8_t* bytes, uint16_t length, SyncBusMessage& message);

    std::array<uint8_t, LENGTH> encode() const;

    int32_t syncNumber() const { return static_cast<int32_t>(word & 0x9FFFFu); }
    int32_t stamp() const { return static_cast<int32_t>(word >> 20); }
    bool capture() const { return (word & (1u << 17)) != 0; }
    uint16_t function() const { return functionCode; }
    uint16_t counterNumber() const { return counterId; }
    uint32_t syncWord() const { return word; }

private:
    SyncBusMessage(uint32_t word, uint16_t function, uint16_t counter)
        : word(word), functionCode(function), counterId(counter)
    {
    }

    uint32_t word;
    uint16_t functionCode;
    uint16_t counterId;
};
