#include "InstructionSignal.h"

#include <gtest/gtest.h>

TEST(InstructionSignal, ATagIsSetOnceUnderANonZeroKeyAndClearedOnlyByThatKey)
{
    auto* sig = new InstructionSignal("X:Y? 1");
    EXPECT_EQ("X:Y? 1", sig->getInstruction());
    EXPECT_FALSE(sig->setTag(5, 0));
    EXPECT_TRUE(sig->setTag(5, 77));
    EXPECT_FALSE(sig->setTag(6, 78));  // a tag is set already
    EXPECT_EQ(5, sig->getTag());
    EXPECT_FALSE(sig->clearTag(78));
    EXPECT_EQ(5, sig->getTag());
    EXPECT_TRUE(sig->clearTag(77));
    EXPECT_TRUE(sig->setTag(6, 78));  // free again
    EXPECT_EQ(6, sig->getTag());
    sig->free();
}
