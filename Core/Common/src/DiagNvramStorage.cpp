// The NVRAM blocks of a diagnostic buffer of N entries: "<name>LWrite" (the slot the next entry
// overwrites, signed 32-bit little-endian, N-1 at first), "<name>LTime" (the seconds of the last entry)
// and the slots "<name>0" to "<name>N-1", each holding one entry line cut to the slot length and ended
// by a zero byte when shorter.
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
          slotLength(std::clamp<uint32_t>(static_cast<uint32_t>(std::max(entrySize, 0)) + 1, MIN_SLOT, MAX_SLOT))
    {
        uint8_t initial[4];
        putWord(initial, this->entries - 1);
        writeHandle = blocks.allocate(name + "LWrite", 4, initial);
        putWord(initial, 0);
        timeHandle = blocks.allocate(name + "LTime", 4, initial);
        const std::vector<uint8_t> empty(slotLength, 0);
        for (uint32_t index = 0; index < this->entries; ++index)
            slots.push_back(blocks.allocate(name + std::to_string(index), slotLength, empty.data()));
    }

    bool usable() const
    {
        return writeHandle >= 0 && timeHandle >= 0 &&
               std::none_of(slots.begin(), slots.end(), [](int32_t handle) { return handle < 0; });
    }

    // The slots from the one the next entry overwrites on are the oldest to the newest.
    std::deque<std::string> load() override
    {
        uint8_t word[4] = {};
        next = blocks.read(writeHandle, word, sizeof word) ? getWord(word) : entries - 1;
        // A slot number from a buffer of other size starts the order afresh.
        if (next >= entries)
            next = entries - 1;
        std::deque<std::string> texts;
        std::vector<char> slot(slotLength + 1, '\0');
        for (uint32_t step = 0; step < entries; ++step)
        {
            std::fill(slot.begin(), slot.end(), '\0');
            if (!blocks.read(slots[(next + step) % entries], slot.data(), slotLength) || slot[0] == '\0')
                continue;
            texts.push_back(textOfLine(std::string(slot.data())));
        }
        return texts;
    }

    void store(const std::string& text, uint32_t seconds, uint32_t milliseconds) override
    {
        std::vector<uint8_t> slot(slotLength, 0);
        const std::string line = lineOf(text, seconds, milliseconds);
        std::memcpy(slot.data(), line.data(), std::min<size_t>(line.size(), slotLength));
        uint8_t word[4];
        putWord(word, seconds);
        // A block the memory refuses keeps its old bytes; the entry stays in RAM.
        (void)blocks.write(slots[next], slot.data(), slotLength);
        (void)blocks.write(timeHandle, word, sizeof word);
        next = (next + 1) % entries;
        putWord(word, next);
        (void)blocks.write(writeHandle, word, sizeof word);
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
    int32_t writeHandle = -1;
    int32_t timeHandle = -1;
    std::vector<int32_t> slots;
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
