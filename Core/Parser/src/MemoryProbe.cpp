#include "MemoryProbe.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
// The kept blocks stay reachable for the rest of the program, static destruction included.
std::mutex keptLock;
std::vector<void*>& keptBlocks()
{
    static auto* blocks = new std::vector<void*>;
    return *blocks;
}
}  // namespace

bool MemoryProbe::canAllocate(size_t size)
{
    void* block = std::malloc(size);
    std::free(block);
    return block != nullptr;
}

void* MemoryProbe::keep(size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr)
    {
        std::lock_guard<std::mutex> guard(keptLock);
        keptBlocks().push_back(block);
    }
    return block;
}

uint64_t MemoryProbe::largestBlockMiB(uint64_t limit, bool (*fits)(size_t))
{
    // A block of largest MiB fits (none is no block); one of more than most MiB does not.
    uint64_t largest = 0;
    uint64_t most = limit / MIB;
    while (largest < most)
    {
        const uint64_t middle = largest + (most - largest + 1) / 2;
        if (fits(static_cast<size_t>(middle * MIB)))
            largest = middle;
        else
            most = middle - 1;
    }
    return largest;
}
