#include "BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <sanitizer/asan_interface.h>
#include <vector>

#include "Mutex.h"
#include "Prefetch.h"

namespace
{
// Pools with stocks per thread; a pool made beyond them takes every block from the heap.
constexpr int MAX_POOLS = 8;
// Blocks a thread keeps of one pool, and blocks traded with the shared stock at once.
constexpr uint32_t STOCK_SIZE = 64;
constexpr uint32_t BATCH = 32;
// Blocks the shared stock keeps at most; after a burst the rest goes back to the heap.
constexpr size_t SHARED_LIMIT = 4096;

std::atomic<int> poolsMade{0};

// Blocks take whole cache lines of their own: a block in use on one thread never shares a line with one
// in use on another.
constexpr std::align_val_t BLOCK_ALIGNMENT{CACHE_LINE};
}  // namespace

struct BlockPool::Shared
{
    Mutex lock;
    std::vector<void*> blocks GUARDED_BY(lock);
};

struct BlockPool::Stock
{
    BlockPool* pool = nullptr;
    uint32_t count = 0;
    void* blocks[STOCK_SIZE];
};

// The stocks of one thread. At the thread's end they go to the shared stocks, and later blocks of the
// thread (freed by static objects at the program's end) come from and go to the heap.
struct BlockPool::ThreadStocks
{
    ~ThreadStocks()
    {
        gone = true;
        for (Stock& stock : stocks)
            while (stock.count > 0)
                stock.pool->spill(stock);
    }

    Stock stocks[MAX_POOLS];
    static thread_local bool gone;
};

thread_local bool BlockPool::ThreadStocks::gone = false;

BlockPool::BlockPool(size_t blockSize)
    : blockSize((blockSize + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE), index(poolsMade.fetch_add(1)),
      shared(new Shared())
{
}

void* BlockPool::Allocate(size_t bytes)
{
    if (bytes > blockSize)
        return ::operator new(bytes);
    Stock* stock = stockOfThread();
    if (stock != nullptr && stock->count == 0)
        refill(*stock);
    void* block = nullptr;
    if (stock != nullptr && stock->count > 0)
    {
        block = stock->blocks[--stock->count];
        // The next block was most likely freed on another thread: fetching it for writing now lets that
        // transfer run while this block is in use.
        if (stock->count > 0)
            PrefetchForWriting(stock->blocks[stock->count - 1], blockSize);
    }
    else
    {
        block = ::operator new(blockSize, BLOCK_ALIGNMENT);
        ASAN_POISON_MEMORY_REGION(block, blockSize);
    }
    // The bytes beyond the request stay poisoned, so that an overrun inside the block is reported too.
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

void BlockPool::Free(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes > blockSize)
    {
        ::operator delete(block);
        return;
    }
    Stock* stock = stockOfThread();
    if (stock == nullptr)
    {
        release(block);
        return;
    }
    ASAN_POISON_MEMORY_REGION(block, blockSize);
    if (stock->count == STOCK_SIZE)
        spill(*stock);
    stock->blocks[stock->count++] = block;
}

BlockPool::Stock* BlockPool::stockOfThread()
{
    if (index >= MAX_POOLS || ThreadStocks::gone)
        return nullptr;
    thread_local ThreadStocks threadStocks;
    Stock& stock = threadStocks.stocks[index];
    stock.pool = this;
    return &stock;
}

void BlockPool::refill(Stock& stock)
{
    MutexLock guard(shared->lock);
    const size_t moved = std::min<size_t>(BATCH, shared->blocks.size());
    const auto from = shared->blocks.end() - static_cast<std::ptrdiff_t>(moved);
    std::copy(from, shared->blocks.end(), stock.blocks);
    shared->blocks.erase(from, shared->blocks.end());
    stock.count = static_cast<uint32_t>(moved);
}

void BlockPool::spill(Stock& stock)
{
    const uint32_t moved = std::min(BATCH, stock.count);
    stock.count -= moved;
    void** const first = stock.blocks + stock.count;
    uint32_t kept = 0;
    {
        MutexLock guard(shared->lock);
        kept = static_cast<uint32_t>(std::min<size_t>(moved, SHARED_LIMIT - shared->blocks.size()));
        shared->blocks.insert(shared->blocks.end(), first, first + kept);
    }
    for (uint32_t rest = kept; rest < moved; ++rest)
        release(first[rest]);
}

void BlockPool::release(void* block)
{
    ASAN_UNPOISON_MEMORY_REGION(block, blockSize);
    ::operator delete(block, BLOCK_ALIGNMENT);
}
