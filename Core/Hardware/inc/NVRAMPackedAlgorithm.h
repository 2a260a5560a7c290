#pragma once

#include "NVRAMAlgorithm.h"

// Allocations back to back from offset 30, right after the version field.
class NVRAMPackedAlgorithm final : public NVRAMAlgorithm
{
protected:
    int32_t firstOffset() const override { return VERSION_SIZE; }
    int32_t slotSize(int32_t allocationSize) const override { return allocationSize; }
};
