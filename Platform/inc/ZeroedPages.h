#pragma once

#include <cstddef>

// Blocks of zero bytes that the system supplies page by page on first use, however much was given back
// before: a large block costs time and memory only for the part that is written. Any thread may call it.
class ZeroedPages
{
public:
    // A block of size bytes (more than 0), aligned for any object; throws std::bad_alloc when the system
    // has no room.
    static void* Allocate(size_t size);
    // Gives back a block of Allocate with the size it was allocated with.
    static void Free(void* block, size_t size);

    // Gives a block back with its size when its owner ends (std::unique_ptr<T, ZeroedPages::Deleter>).
    struct Deleter
    {
        size_t size;
        void operator()(void* block) const { Free(block, size); }
    };
};
