/*
 * Checks the reordering of values for the FPGA bus, which moves 16-bit words: the 32- and 64-bit
 * helpers reverse the order of the words, while SwapBytes exchanges the two bytes inside each
 * word.
 */
#include "FPGABusOrder.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FPGABusOrderTest, ThirtyTwoAndSixtyFourBitValuesTravelWordByWordInReverse)
{
    EXPECT_EQ(0x56781234u, FPGABusOrder::ExchangeHalves(0x12345678));
    EXPECT_EQ(0x0000FFFFu, FPGABusOrder::ExchangeHalves(0xFFFF0000));
    // Applying the exchange twice gives back the original value, so one function serves both
    // directions.
    EXPECT_EQ(0x12345678u, FPGABusOrder::ExchangeHalves(FPGABusOrder::ExchangeHalves(0x12345678)));
    EXPECT_EQ(0x4444333322221111ULL, FPGABusOrder::ReverseWords(0x1111222233334444ULL));
    EXPECT_EQ(0xFFFF000000000000ULL, FPGABusOrder::ReverseWords(0x000000000000FFFFULL));
    EXPECT_EQ(0x0123456789ABCDEFULL, FPGABusOrder::ReverseWords(FPGABusOrder::ReverseWords(0x0123456789ABCDEFULL)));
}

TEST(FPGABusOrderTest, ByteBuffersSwapTheBytesOfEveryWholeWord)
{
    struct Case
    {
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // An odd last byte has no partner and stays in place, as the 5 does; an empty buffer is left
    // alone.
    const Case cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2}, {2, 1}},
        {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
    };
    for (const Case& each : cases)
    {
        std::vector<uint8_t> buffer = each.in;
        FPGABusOrder::SwapBytes(buffer.data(), static_cast<uint32_t>(buffer.size()));
        EXPECT_EQ(each.out, buffer);
    }
}
