/*
 * Checks that captured frames carry addresses and demangled symbols, and that a zero or negative
 * limit gives no frames.
 */
#include "StackTrace.h"

#include <gtest/gtest.h>

TEST(StackTraceTest, CapturesDemangledFrames)
{
    std::vector<StackTrace::Frame> frames = StackTrace::Capture(100);
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.size(), 100u);
    bool named = false;
    for (const StackTrace::Frame& frame : frames)
    {
        EXPECT_NE(nullptr, frame.address);
        // Searching from position 0 matches only a leading mangled prefix; an empty symbol passes,
        // hence the separate named flag.
        EXPECT_NE(0u, frame.symbol.rfind("_Z", 0)) << frame.symbol;
        named = named || !frame.symbol.empty();
    }
    EXPECT_TRUE(named);
}

TEST(StackTraceTest, HonoursTheFrameLimit)
{
    EXPECT_TRUE(StackTrace::Capture(0).empty());
    EXPECT_TRUE(StackTrace::Capture(-3).empty());
    EXPECT_EQ(2u, StackTrace::Capture(2).size());
}
