#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Memory tests of the Parser's diagnostic commands. Blocks come from the C allocator, which never calls
// the allocation-failure handler of the program: a block that cannot be served is simply refused.
// Any thread may call them.
class MemoryProbe
{
public:
    static constexpr uint64_t MIB = 1048576;

    // Whether a block of size bytes can be allocated now (it is freed at once).
    static bool canAllocate(size_t size);
    // What the blocks kept by the program may hold in all: a controller that repeats the memory-wasting
    // command makes the module short of memory, not the host that runs it.
    static constexpr uint64_t KEPT_LIMIT = 256 * MIB;

    // Blocks kept until the keeper ends, up to a limit of bytes in all. Any thread may call it.
    class KeptBlocks
    {
    public:
        explicit KeptBlocks(uint64_t limit) : limit(limit) {}
        ~KeptBlocks();
        KeptBlocks(const KeptBlocks&) = delete;
        KeptBlocks& operator=(const KeptBlocks&) = delete;
        // A block of size bytes, kept; none when it cannot be allocated or would take the blocks beyond
        // the limit.
        void* keep(size_t size);

    private:
        const uint64_t limit;
        std::mutex lock;
        uint64_t bytes = 0;  // guarded by lock
        std::vector<void*> blocks;  // guarded by lock
    };

    // A block of size bytes of the program's kept blocks (limit KEPT_LIMIT), which stay reachable for
    // the rest of the program, static destruction included.
    static void* keep(size_t size);
    // The largest whole number of MiB, up to limit bytes, of which one block can be allocated: the number
    // before the first of 1 MiB, 2 MiB, ... that fails, found in a few tries.
    static uint64_t largestBlockMiB(uint64_t limit);
    // The same with serves telling whether a block of a size can be allocated now.
    static uint64_t largestBlockMiB(uint64_t limit, const std::function<bool(size_t)>& serves);
};
