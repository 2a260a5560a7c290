#pragma once

#include <cstddef>
#include <cstdint>

// Memory tests of the Parser's diagnostic commands. Blocks come from the C allocator, which never calls
// the allocation-failure handler of the program: a block that cannot be served is simply refused.
// Any thread may call them.
class MemoryProbe
{
public:
    static constexpr uint64_t MIB = 1048576;

    // Whether a block of size bytes can be allocated now (it is freed at once).
    static bool canAllocate(size_t size);
    // A block of size bytes that is never freed; none when it cannot be allocated.
    static void* keep(size_t size);
    // The largest whole number of MiB, up to limit bytes, of which one block can be allocated (as fits
    // tells of each size tried). The sizes are halved towards the answer, so that a probe of a large
    // memory tries a few dozen blocks, not one for each MiB, and the caller's thread is back soon.
    static uint64_t largestBlockMiB(uint64_t limit, bool (*fits)(size_t) = &canAllocate);
};
