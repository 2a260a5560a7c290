/*
 * Allocates and frees 24 MiB three times, sampling the first, middle and last byte.
 */
#include "ZeroedPages.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ZeroedPagesTest, ABlockIsZeroEvenWhereAWrittenBlockWasGivenBack)
{
    constexpr size_t SIZE = 24u << 20;
    for (int round = 0; round < 3; ++round)
    {
        auto* bytes = static_cast<unsigned char*>(ZeroedPages::Allocate(SIZE));
        for (const size_t at : {size_t{0}, SIZE / 2, SIZE - 1})
            EXPECT_EQ(bytes[at], 0u) << "round " << round << ", byte " << at;
        // Dirties every byte, so memory reused uncleared would show 0xA5 next round.
        std::memset(bytes, 0xA5, SIZE);
        ZeroedPages::Free(bytes, SIZE);
    }
}
