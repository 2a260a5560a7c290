// The non-volatile block of a diagnostic buffer of N entries, "Diag" and the buffer's name: the slot that
// the next entry overwrites (signed 32-bit little-endian, N-1 at first), the seconds of the last entry
// (unsigned 32-bit little-endian), then the N slots, each holding one entry line cut to the slot length
// and ended by a zero byte when shorter. The slots from the next one on, round, are the oldest to the
// newest. One block for the whole buffer, so that its file is there from the first entry on.
#include "DiagStorage.h"

#include "DiagNvramBlocks.h"
#include "ServiceSlot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int TS_SECONDS = 0;
constexpr int TS_MILLISECONDS = 2;
constexpr uint32_t MIN_SLOT = 4;
constexpr uint32_t MAX_SLOT = 255;
// Offsets in the block.
constexpr size_t NEXT_SLOT = 0;
constexpr size_t LAST_TIME = 4;
constexpr size_t SLOTS = 8;

void putWord(uint8_t* bytes, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<uint8_t>(value >> (8 * index));
}

uint32_t getWord(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int index = 3; index >= 0; --index)
        value = (value << 8) | bytes[index];
    return value;
}

class DiagNvramStorage final : public DiagStorage
{
public:
    DiagNvramStorage(DiagNvramBlocks& blocks, const std::string& name, size_t entries, int timeStampMode, int entrySize)
        : blocks(blocks), entries(static_cast<uint32_t>(entries)), timeStampMode(timeStampMode),
          slotLength(std::clamp<uint32_t>(static_cast<uint32_t>(std::max(entrySize, 0)) + 1, MIN_SLOT, MAX_SLOT)),
          image(SLOTS + this->entries * slotLength, 0)
    {
        putWord(&image[NEXT_SLOT], this->entries - 1);
        handle = blocks.allocate("Diag" + name, static_cast<uint32_t>(image.size()), image.data());
    }

    bool usable() const { return handle >= 0; }
    bool ready() override { return blocks.accessible(); }

    std::deque<std::string> load() override
    {
        std::deque<std::string> texts;
        if (!blocks.read(handle, image.data(), static_cast<uint32_t>(image.size())))
            return texts;
        next = getWord(&image[NEXT_SLOT]);
        // A slot number from a buffer of another size starts the order afresh.
        if (next >= entries)
            next = entries - 1;
        for (uint32_t step = 0; step < entries; ++step)
        {
            const auto* slot = reinterpret_cast<const char*>(&image[SLOTS + ((next + step) % entries) * slotLength]);
            const std::string line(slot, strnlen(slot, slotLength));
            if (!line.empty())
                texts.push_back(textOfLine(line));
        }
        return texts;
    }

    void store(const std::string& text, uint32_t seconds, uint32_t milliseconds) override
    {
        const std::string line = lineOf(text, seconds, milliseconds);
        uint8_t* slot = &image[SLOTS + next * slotLength];
        std::memset(slot, 0, slotLength);
        std::memcpy(slot, line.data(), std::min<size_t>(line.size(), slotLength));
        next = (next + 1) % entries;
        putWord(&image[NEXT_SLOT], next);
        putWord(&image[LAST_TIME], seconds);
        // A block the memory refuses keeps its old bytes; the entry stays in RAM.
        (void)blocks.write(handle, image.data(), static_cast<uint32_t>(image.size()));
    }

private:
    // The entry line of the time-stamp mode.
    std::string lineOf(const std::string& text, uint32_t seconds, uint32_t milliseconds) const
    {
        char stamp[32] = "";
        if (timeStampMode == TS_SECONDS)
            std::snprintf(stamp, sizeof stamp, "%u, ", seconds);
        else if (timeStampMode == TS_MILLISECONDS)
            std::snprintf(stamp, sizeof stamp, "%u, %03u, ", seconds, milliseconds);
        return stamp + text;
    }
    // The text of a kept line without its time stamp.
    std::string textOfLine(const std::string& line) const
    {
        const int stamps = timeStampMode == TS_SECONDS ? 1 : (timeStampMode == TS_MILLISECONDS ? 2 : 0);
        size_t start = 0;
        for (int index = 0; index < stamps; ++index)
        {
            const size_t comma = line.find(", ", start);
            if (comma == std::string::npos)
                return line.substr(start);
            start = comma + 2;
        }
        return line.substr(start);
    }

    DiagNvramBlocks& blocks;
    const uint32_t entries;
    const int timeStampMode;
    const uint32_t slotLength;
    // The block's bytes as last read or written.
    std::vector<uint8_t> image;
    int32_t handle = -1;
    // The slot the next entry overwrites.
    uint32_t next = 0;
};
}  // namespace

std::unique_ptr<DiagStorage> makeDiagNvramStorage(const std::string& name, size_t entries, int timeStampMode,
                                                  int entrySize)
{
    DiagNvramBlocks* blocks = ServiceSlot<DiagNvramBlocks>::Get();
    if (blocks == nullptr || entries == 0)
        return nullptr;
    auto storage = std::make_unique<DiagNvramStorage>(*blocks, name, entries, timeStampMode, entrySize);
    return storage->usable() ? std::move(storage) : nullptr;
}
