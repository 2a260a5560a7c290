#include "MemoryProbe.h"

#include <cstdlib>

bool MemoryProbe::canAllocate(size_t size)
{
    void* block = std::malloc(size);
    std::free(block);
    return block != nullptr;
}

MemoryProbe::KeptBlocks::~KeptBlocks()
{
    for (void* block : blocks)
        std::free(block);
}

void* MemoryProbe::KeptBlocks::keep(size_t size)
{
    std::lock_guard<std::mutex> guard(lock);
    if (size > limit - bytes)
        return nullptr;
    void* block = std::malloc(size);
    if (block != nullptr)
    {
        blocks.push_back(block);
        bytes += size;
    }
    return block;
}

void* MemoryProbe::keep(size_t size)
{
    // Never ended: the program's kept blocks stay reachable to its end.
    static auto* kept = new KeptBlocks(KEPT_LIMIT);
    return kept->keep(size);
}

uint64_t MemoryProbe::largestBlockMiB(uint64_t limit)
{
    return largestBlockMiB(limit, &canAllocate);
}

// A size that cannot be served is followed by none that can: the sizes that fit are those below the
// first that does not. Most often the whole limit fits and is served by the first try; otherwise the
// search halves the range between the largest size known to fit and the smallest known not to (beyond
// the limit counts as not). So the probe takes a few tries however much memory is free: counting 1 MiB
// after 1 MiB up to gigabytes held the Parser, and with it every controller of its core, for seconds
// and more. Each try costs what allocating its block costs, which grows with the block where the
// allocator marks the memory it hands out.
uint64_t MemoryProbe::largestBlockMiB(uint64_t limit, const std::function<bool(size_t)>& serves)
{
    uint64_t fits = 0;
    uint64_t fails = limit / MIB + 1;
    uint64_t next = limit / MIB;
    while (fails - fits > 1)
    {
        if (serves(static_cast<size_t>(next * MIB)))
            fits = next;
        else
            fails = next;
        next = fits + (fails - fits) / 2;
    }
    return fits;
}
