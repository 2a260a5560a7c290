#include "SignalHandle.h"
#include "TimePatternSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace
{
TotabSignal* Value(int32_t token, const char* mnemonic)
{
    auto* value = new TotabSignal(token);
    value->setMnemonic(mnemonic);
    value->setRawReply(true);
    value->setOutStr("%s", mnemonic);
    return value;
}

TEST(TimePatternSigTest, ThePatternIsItsFirstInstruction)
{
    TimePatternSig pattern(1);
    pattern.add(150, Value(22100, "FLOW 1.00"));
    EXPECT_EQ(1, pattern.size());
    EXPECT_EQ(22100, pattern.getToken());
    EXPECT_STREQ("FLOW 1.00", pattern.getMnemonic());
    EXPECT_EQ(&pattern, pattern.first().instruction);
    EXPECT_EQ(&pattern.first(), &pattern.second());
    EXPECT_EQ(&pattern.first(), &pattern.third());
    EXPECT_EQ(&pattern.first(), &pattern.last());
    EXPECT_TRUE(pattern.isConstant());
    EXPECT_EQ("TimePattern : size 1\n@1.50 sec - FLOW 1.00\n", pattern.text());
}

TEST(TimePatternSigTest, SequentialReadingEndsOnTheLastTupleAndTheHomeTupleReadsMinusOneSecond)
{
    TimePatternSig pattern(3);
    pattern.addHome(Value(22100, "FLOW 0.50"));
    pattern.add(100, Value(22100, "FLOW 1.00"));
    pattern.add(200, Value(22100, "FLOW 2.00"));
    EXPECT_DOUBLE_EQ(-1.0, pattern.firstSeconds());
    EXPECT_DOUBLE_EQ(2.0, pattern.thirdSeconds());
    EXPECT_FALSE(pattern.isConstant());
    for (uint32_t time : {TimePatternSig::INFINITE, 100u, 200u})
        EXPECT_EQ(time, pattern.next().time);
    EXPECT_FALSE(pattern.hasMore());
    EXPECT_EQ(200u, pattern.next().time);
    EXPECT_EQ("TimePattern : size 3\n@-1.00 sec - FLOW 0.50\n@1.00 sec - FLOW 1.00\n@2.00 sec - FLOW 2.00\n",
              pattern.text());
}

TEST(TimePatternSigTest, ACopyCarriesEveryTupleWithItsInstruction)
{
    TimePatternSig pattern(3);
    pattern.add(100, Value(22100, "FLOW 1.00"));
    pattern.add(250, Value(22101, "FLOW 2.50"));
    (void)pattern.next();
    SigBase* copy = pattern.clone();
    auto* same = signalCast<TimePatternSig>(copy);
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(2, same->size());
    EXPECT_EQ(same, same->first().instruction);
    EXPECT_EQ(22101, same->second().instruction->getToken());
    EXPECT_EQ(pattern.text(), same->text());
    EXPECT_TRUE(same->hasMore());
    EXPECT_EQ(250u, same->next().time) << "the read cursor travels with it";
    copy->free();
}
}  // namespace
