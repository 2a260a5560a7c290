#include "DebugOutput.h"

#include <gtest/gtest.h>

TEST(DebugOutputTest, WritesToStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DebugOutput::Write("one\0two", 7));
    EXPECT_TRUE(DebugOutput::Write("", 0));
    EXPECT_EQ(std::string("one\0two", 7), testing::internal::GetCapturedStderr());
}
