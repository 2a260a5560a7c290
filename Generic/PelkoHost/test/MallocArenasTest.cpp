#include "MallocArenas.h"
#include "SanitizerBuild.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The arenas of a process that runs many threads at once, each of which allocates while all the others
// hold what they allocated: the allocator's own report names each arena as a heap. Each case runs in a
// fresh process (the death-test child started anew), so that no thread of an earlier test made arenas.
namespace
{
constexpr bool ALLOCATOR_HAS_ARENAS = !ADDRESS_SANITIZER_BUILD && !THREAD_SANITIZER_BUILD;

// More threads than the limit, and more than the allocator's own limit of a small machine (eight arenas
// for each core) would share at once.
constexpr int THREADS = 32;

int ArenasInReport()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (report == nullptr)
        return -1;
    (void)malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, size);
    std::free(text);
    int arenas = 0;
    for (size_t at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1))
        ++arenas;
    return arenas;
}

// Runs THREADS threads that each allocate and hold the block until all have allocated: the arenas then.
int ArenasOfManyThreads()
{
    std::mutex lock;
    std::condition_variable allocated;
    int holding = 0;
    std::vector<std::thread> threads;
    for (int each = 0; each < THREADS; ++each)
        threads.emplace_back([&] {
            void* block = std::malloc(1000);
            std::unique_lock<std::mutex> guard(lock);
            ++holding;
            allocated.notify_all();
            allocated.wait(guard, [&] { return holding == THREADS; });
            guard.unlock();
            std::free(block);
        });
    for (std::thread& thread : threads)
        thread.join();
    return ArenasInReport();
}

TEST(MallocArenasTest, ThreadsShareTheLimitedArenasWhereUnlimitedTheyTakeMore)
{
    if (!ALLOCATOR_HAS_ARENAS)
        GTEST_SKIP() << "the sanitizer's allocator has no arenas";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        bool limited;
        bool atMostTheLimit;
    };
    for (const Case& each : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(each.limited ? "limited" : "unlimited");
        EXPECT_EXIT(
            {
                if (each.limited)
                    MallocArenas::Limit();
                const int arenas = ArenasOfManyThreads();
                std::fprintf(stderr, "arenas: %d\n", arenas);
                _exit(arenas > 0 && (arenas <= MallocArenas::LIMIT) == each.atMostTheLimit ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "arenas: ");
    }
}
}  // namespace
