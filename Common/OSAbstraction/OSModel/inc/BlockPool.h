#pragma once

#include <cstddef>

// A cache of heap blocks of one size for objects that are made and freed at a high rate, often on two
// different threads (a signal made by its sender and freed by its receiver). Each thread keeps a small
// stock of free blocks of its own and trades them in batches with the pool's shared stock, so that a
// block costs a lock only once per batch and the heap is seldom asked at all.
//
// Every block is an ordinary heap block of the pool's size rounded up to whole cache lines, aligned to
// them: a request larger than that size goes to the heap, and a block may be handed back to the heap
// instead of the pool (after the thread's stock is gone, at the thread's end). Blocks in a stock are poisoned for AddressSanitizer, so a use after free is still
// reported. Any thread may use a pool. A pool lives until the program ends.
class BlockPool
{
public:
    // A pool for blocks of up to blockSize bytes.
    explicit BlockPool(size_t blockSize);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least bytes bytes.
    void* Allocate(size_t bytes);
    // Frees a block that Allocate gave for the same number of bytes.
    void Free(void* block, size_t bytes);

private:
    struct Shared;
    struct Stock;
    struct ThreadStocks;

    // The calling thread's stock of this pool; null once the thread's stocks are gone.
    Stock* stockOfThread();
    // Fills an empty stock with a batch from the shared stock, as far as it has one.
    void refill(Stock& stock);
    // Moves a batch of the full stock to the shared stock, or to the heap where that is full.
    void spill(Stock& stock);
    // Hands a block back to the heap.
    void release(void* block);

    const size_t blockSize;
    const int index;
    Shared* const shared;
};
