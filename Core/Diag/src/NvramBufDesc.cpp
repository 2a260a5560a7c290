#include "NvramBufDesc.h"

#include "DiagBytes.h"
#include "DiagTrace.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>

NvramBufDesc::NvramBufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries,
                           int32_t timeMode, uint16_t entrySize)
    : RamBufDesc(name, format, kind, entries, timeMode),
      slotLength(static_cast<uint16_t>(std::clamp<uint32_t>(entrySize + 1u, MIN_SLOT, MAX_SLOT)))
{
    if (!NVRAMHandler::exists() || entries <= 0)
        return;
    handler = NVRAMHandler::instanceForCore();
    uint8_t initial[4];
    DiagBytes::put(static_cast<uint32_t>(entries - 1), initial);
    lastWrite.allocate(*handler, name + "LWrite", 4, initial, NVRAMHandler::CLASS_PERIODIC);
    lastTime.allocate(*handler, name + "LTime", 4, nullptr, NVRAMHandler::CLASS_PERIODIC);
    slots.resize(static_cast<size_t>(entries));
    for (size_t slot = 0; slot < slots.size(); ++slot)
        slots[slot].allocate(*handler, name + std::to_string(slot), slotLength, nullptr, NVRAMHandler::CLASS_PERIODIC);
}

void NvramBufDesc::writeWord(const NVRAMPiecedBlock& block, uint32_t value)
{
    uint8_t bytes[4];
    DiagBytes::put(value, bytes);
    // A block the memory refuses keeps its old bytes; the line stays in RAM.
    (void)block.write(*handler, bytes, 4);
}

uint32_t NvramBufDesc::readWord(const NVRAMPiecedBlock& block)
{
    uint8_t bytes[4] = {};
    (void)block.read(*handler, bytes, 4);
    return DiagBytes::get(bytes);
}

void NvramBufDesc::writeSlot(size_t slot, const std::string& line)
{
    std::vector<uint8_t> bytes(slotLength, 0);
    std::memcpy(bytes.data(), line.data(), std::min<size_t>(line.size(), slotLength));
    (void)slots[slot].write(*handler, bytes.data(), slotLength);
}

std::string NvramBufDesc::readSlot(size_t slot)
{
    std::vector<char> bytes(slotLength, 0);
    (void)slots[slot].read(*handler, bytes.data(), slotLength);
    return {bytes.data(), strnlen(bytes.data(), slotLength)};
}

void NvramBufDesc::init()
{
    if (handler == nullptr)
    {
        RamBufDesc::init();
        return;
    }
    const int32_t count = getEntryCount();
    next = static_cast<int32_t>(readWord(lastWrite));
    // A slot number of a buffer of another length starts the ring as a fresh buffer would.
    if (next < 0 || next >= count)
        next = count - 1;
    ring.clear();
    for (int32_t slot = 0; slot < next; ++slot)
        ring.push_front(static_cast<size_t>(slot));
    for (int32_t slot = count - 1; slot >= next; --slot)
        ring.push_back(static_cast<size_t>(slot));
    RamBufDesc::init();
    for (auto slot = ring.rbegin(); slot != ring.rend(); ++slot)
    {
        const std::string text = readSlot(*slot);
        if (!text.empty())
            push(text);
    }
    lastEntryTime = readWord(lastTime);
}

void NvramBufDesc::enter(const DiagEntry& entry)
{
    if (handler != nullptr && !ring.empty())
    {
        ring.push_front(ring.back());
        ring.pop_back();
        writeSlot(ring.front(), entryLine(entry));
        writeWord(lastTime, entry.seconds);
        next = next + 1 < getEntryCount() ? next + 1 : 0;
        writeWord(lastWrite, static_cast<uint32_t>(next));
    }
    RamBufDesc::enter(entry);
}

template <class Value>
void NvramBufDesc::storeValues(const Value* values, uint32_t count)
{
    clear();
    if (handler == nullptr)
        return;
    const size_t stored = std::min<size_t>(count, ring.size());
    for (size_t index = 0; index < stored; ++index)
        writeSlot(ring[index], valueLine(values[index], MAX_LINE));
    writeWord(lastTime, static_cast<uint32_t>(OSUtil::GetTime()));
}

void NvramBufDesc::enterValues32(const int32_t* values, uint32_t count)
{
    storeValues(values, count);
    RamBufDesc::enterValues32(values, count);
}

void NvramBufDesc::enterValues64(const int64_t* values, uint32_t count)
{
    storeValues(values, count);
    RamBufDesc::enterValues64(values, count);
}

void NvramBufDesc::dump()
{
    if (handler == nullptr)
    {
        RamBufDesc::dump();
        return;
    }
    traceDumpHeader();
    for (const size_t slot : ring)
    {
        const std::string text = readSlot(slot);
        if (!text.empty())
            TRACE_PRINTF(diagTrace(), 1, "%s", text.c_str());
    }
}

void NvramBufDesc::reset()
{
    if (handler != nullptr)
        for (const size_t slot : ring)
            writeSlot(slot, std::string());
    RamBufDesc::reset();
}
