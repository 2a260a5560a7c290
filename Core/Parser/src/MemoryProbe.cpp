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

uint64_t MemoryProbe::largestBlockMiB(uint64_t limit)
{
    uint64_t largest = 0;
    while ((largest + 1) * MIB <= limit && canAllocate(static_cast<size_t>((largest + 1) * MIB)))
        ++largest;
    return largest;
}
