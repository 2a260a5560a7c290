#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One allocated block of non-volatile memory: made by the handler's allocate, owned by the storage of
// its class, placed in the storage's image by the storage's algorithm.
struct NVRAMAllocation
{
    // The core's name, "_" and the name the component gave.
    std::string name;
    int32_t handle = -1;
    int32_t storageClass = 0;
    // Offset of the block in the image; -1 until laid out.
    int32_t address = -1;
    int32_t size = 0;
    // The content after a COLD start (size bytes).
    std::vector<uint8_t> defaultData;
};
