#pragma once

#include <cstdint>

// The tag data of one container position of the bed, as far as the bed's actions carry it: the hardware
// position index it belongs to. A plain value.
struct ContainerTagDataBlock
{
    ContainerTagDataBlock() = default;
    explicit ContainerTagDataBlock(int32_t HWPI) : HWPI(HWPI) {}

    int32_t HWPI = 0;
};
