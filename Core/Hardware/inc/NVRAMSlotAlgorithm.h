#pragma once

#include "NVRAMAlgorithm.h"

// Fixed 128-byte slots from offset 128: an allocation never shares a 128-byte piece of the image with
// another, so the page files of the immediate storage hold whole slots.
class NVRAMSlotAlgorithm final : public NVRAMAlgorithm
{
protected:
    int32_t firstOffset() const override { return 128; }
    int32_t slotSize(int32_t) const override { return 128; }
};
