#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "BlockPool.h"

namespace
{
constexpr size_t BLOCK = 48;

// Blocks handed from one thread to another.
class Handover
{
public:
    void put(unsigned char* block)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            blocks.push_back(block);
        }
        arrived.notify_one();
    }

    unsigned char* take()
    {
        std::unique_lock<std::mutex> guard(lock);
        arrived.wait(guard, [this] { return !blocks.empty(); });
        unsigned char* block = blocks.front();
        blocks.pop_front();
        return block;
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<unsigned char*> blocks;
};
}  // namespace

// The blocks of a stream made on one thread and freed on another keep what their maker wrote while they
// are held, and once both threads have ended, another thread is given those blocks again before any new
// one.
TEST(BlockPoolTest, BlocksFreedOnAnotherThreadStayWholeAndAreGivenOutAgain)
{
    constexpr int ROUNDS = 4000;
    // A pool of its own: the blocks it holds are those of this test.
    static BlockPool pool(BLOCK);
    Handover handover;
    std::set<unsigned char*> freed;
    int damaged = 0;
    std::thread maker([&] {
        for (int round = 0; round < ROUNDS; ++round)
        {
            auto* block = static_cast<unsigned char*>(pool.Allocate(BLOCK));
            std::memset(block, round & 0xFF, BLOCK);
            handover.put(block);
        }
        handover.put(nullptr);
    });
    std::thread freer([&] {
        int round = 0;
        while (unsigned char* block = handover.take())
        {
            const std::vector<unsigned char> expected(BLOCK, static_cast<unsigned char>(round++ & 0xFF));
            if (std::memcmp(block, expected.data(), BLOCK) != 0)
                ++damaged;
            freed.insert(block);
            pool.Free(block, BLOCK);
        }
    });
    maker.join();
    freer.join();
    EXPECT_EQ(damaged, 0);

    std::vector<void*> again;
    for (size_t count = 0; count < freed.size(); ++count)
        again.push_back(pool.Allocate(BLOCK));
    const std::set<void*> distinct(again.begin(), again.end());
    EXPECT_EQ(distinct.size(), again.size());
    for (void* block : again)
        EXPECT_EQ(freed.count(static_cast<unsigned char*>(block)), 1u);
    for (void* block : again)
        pool.Free(block, BLOCK);
}

// Requests of any size, the block size and beyond, get blocks that hold all of their bytes.
TEST(BlockPoolTest, EveryRequestGetsAllOfItsBytes)
{
    static BlockPool pool(BLOCK);
    for (const size_t bytes : {size_t{1}, BLOCK - 1, BLOCK, BLOCK + 1, 4 * BLOCK})
    {
        auto* block = static_cast<unsigned char*>(pool.Allocate(bytes));
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(block[bytes - 1], 0x5A) << bytes;
        pool.Free(block, bytes);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer still reports a touch of a freed block and of the bytes beyond a request.
TEST(BlockPoolDeathTest, AFreedBlockAndTheBytesBeyondARequestAreReported)
{
    static BlockPool pool(BLOCK);
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile unsigned char*>(pool.Allocate(BLOCK));
            pool.Free(const_cast<unsigned char*>(block), BLOCK);
            block[0] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile unsigned char*>(pool.Allocate(BLOCK / 2));
            block[BLOCK / 2] = 1;
        },
        "use-after-poison");
}
#endif
