#pragma once

#include "NVRAMAlgorithm.h"

// Packed allocations from offset 166 behind a one-entry write journal (address at 30, length at 34,
// data at 38): every write is first copied to the journal, so that a WARM start finishes a write that
// the bus master's copy took only in part. Used by a hosted bus slave's memory on its master.
class NVRAMJournalAlgorithm final : public NVRAMAlgorithm
{
public:
    static constexpr int32_t ADDRESS_FIELD = 30;
    static constexpr int32_t LENGTH_FIELD = 34;
    static constexpr int32_t DATA_FIELD = 38;
    static constexpr int32_t FIRST_OFFSET = 166;

    // WARM: a journal whose address, length or place does not fit the layout (stored data) starts the
    // image COLD instead (startedCold tells).
    void start(bool cold) override;
    bool write(int32_t handle, const void* source, int32_t length) override;

protected:
    int32_t firstOffset() const override { return FIRST_OFFSET; }
    int32_t slotSize(int32_t allocationSize) const override { return allocationSize; }
};
