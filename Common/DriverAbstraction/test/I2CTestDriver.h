#pragma once

#include "I2CDriver.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

// An I2C driver whose transfers are recorded instead of queued: a read fills the first fillLength bytes
// of the buffer (all that were asked for when fillLength is negative) with 0xA0, 0xA1, ... and answers
// readLength bytes (the requested length when readLength is negative).
class I2CTestDriver : public I2CDriver
{
public:
    struct Transfer
    {
        bool write;
        uint32_t unit;
        uint32_t word;
        std::vector<uint8_t> bytes;  // the bytes written, or the bytes a read found in the buffer
        bool wait;
    };

    int32_t Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        record({false, unit, word, std::vector<uint8_t>(bytes, bytes + *length), wait});
        const uint32_t filled = fillLength >= 0 ? std::min(*length, static_cast<uint32_t>(fillLength)) : *length;
        for (uint32_t index = 0; index < filled; ++index)
            bytes[index] = static_cast<uint8_t>(0xA0 + index);
        if (readLength >= 0)
            *length = static_cast<uint32_t>(readLength);
        return 1;
    }
    int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        record({true, unit, word, std::vector<uint8_t>(bytes, bytes + *length), wait});
        return 1;
    }

    std::vector<Transfer> Transfers()
    {
        std::lock_guard<std::mutex> guard(lock);
        return transfers;
    }

    int32_t readLength = -1;
    int32_t fillLength = -1;

private:
    void record(Transfer transfer)
    {
        std::lock_guard<std::mutex> guard(lock);
        transfers.push_back(std::move(transfer));
    }

    std::mutex lock;
    std::vector<Transfer> transfers;
};
