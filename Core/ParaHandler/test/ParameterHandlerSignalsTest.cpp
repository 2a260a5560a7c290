#include "ParameterHandlerSignals.h"

#include <gtest/gtest.h>

namespace
{
TEST(ParameterHandlerSignalsTest, FlagLettersKeepOnlyTheDistributionLetters)
{
    EXPECT_EQ((std::set<char>{'a', 'r'}), flagLetters("ar"));
    EXPECT_EQ((std::set<char>{'A', 'R'}), flagLetters("xARy"));
    EXPECT_TRUE(flagLetters("").empty());
    EXPECT_TRUE(flagLetters("x").empty());
}

TEST(ParameterHandlerSignalsTest, CutParameterNameEndsBeforeTheFirstBlankTabOrArgument)
{
    EXPECT_EQ("SSVA", cutParameterName("SSVA <inout:Int_0_1>"));
    EXPECT_EQ("FLOW", cutParameterName("FLOW\t<x>"));
    EXPECT_EQ("~TESTPAR1", cutParameterName("~TESTPAR1<inout:int>"));
    EXPECT_EQ("NAME", cutParameterName("NAME"));
    EXPECT_EQ(std::string(90, 'X'), cutParameterName(std::string(120, 'X')));
}

TEST(ParameterHandlerSignalsTest, ADeblockSignalIsABlockSignal)
{
    DeblockSignal deblock;
    EXPECT_NE(nullptr, signalCast<BlockSignal>(static_cast<SigBase*>(&deblock)));
}
}  // namespace
