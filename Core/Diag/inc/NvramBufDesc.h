#pragma once

#include <deque>
#include <vector>

#include "NVRAMPiecedBlock.h"
#include "RamBufDesc.h"

class NVRAMHandler;

// A buffer whose lines are also kept in non-volatile blocks of the core's handler: name + "LWrite" (the
// slot the next entry overwrites), name + "LTime" (seconds of the last entry) and one slot of S bytes per
// entry, name + "0" to name + "N-1". A core without a handler keeps the lines in RAM only.
class NvramBufDesc : public RamBufDesc
{
public:
    // The smallest and the largest slot.
    static constexpr uint16_t MIN_SLOT = 4;
    static constexpr uint16_t MAX_SLOT = 255;

    // Allocates the blocks; before INIT phase 5 of the core's handler.
    NvramBufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries, int32_t timeMode,
                 uint16_t entrySize);

    void init() override;
    void enter(const DiagEntry& entry) override;
    void enterValues32(const int32_t* values, uint32_t count) override;
    void enterValues64(const int64_t* values, uint32_t count) override;
    void dump() override;
    void reset() override;

    uint16_t getSlotLength() const { return slotLength; }

private:
    template <class Value>
    void storeValues(const Value* values, uint32_t count);
    void writeSlot(size_t slot, const std::string& line);
    std::string readSlot(size_t slot);
    void writeWord(const NVRAMPiecedBlock& block, uint32_t value);
    uint32_t readWord(const NVRAMPiecedBlock& block);

    NVRAMHandler* handler = nullptr;
    const uint16_t slotLength;
    int32_t next = 0;
    NVRAMPiecedBlock lastWrite;
    NVRAMPiecedBlock lastTime;
    std::vector<NVRAMPiecedBlock> slots;
    // Slot numbers: the front holds the newest entry, the back the slot the next entry overwrites.
    std::deque<size_t> ring;
};
