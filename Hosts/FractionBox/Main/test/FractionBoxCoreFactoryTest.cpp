#include "FractionBoxCoreFactory.h"
#include "FractionBoxSequencerProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(FractionBoxCoreFactoryTest, OnlyTheTwoModelsOfExactlySixCharactersAreTheBoxs)
{
    const struct
    {
        const char* model;
        bool box;
    } cases[] = {{"P5112K", true}, {"P5106K", true}, {"P5112K-R", false}, {"P5112", false}, {"", false},
                 {"p5112k", false}, {"P5107K", false}};
    for (const auto& each : cases)
        EXPECT_EQ(each.box, isFractionBoxModel(each.model)) << each.model;
    EXPECT_EQ("4740", getFractionBoxFamilyId());
}

TEST(FractionBoxCoreFactoryTest, TheProgramBuildsItsFourListsInFiftyOneLines)
{
    const auto program = fractionBoxSequencerProgram();
    ASSERT_EQ(51u, program.size());
    EXPECT_STREQ("COSY:NEW  -2", program[0]);
    EXPECT_STREQ("COSY:SYNC -2, 80003", program[40]);
    EXPECT_STREQ("COSY:NEW  -1", program[41]);
    EXPECT_STREQ("COSY:NEW  -9", program[43]);
    EXPECT_STREQ("COSY:RUN  -9, -42, 80042", program[45]);
    EXPECT_STREQ("COSY:NEW  -10", program[47]);
    EXPECT_STREQ("COSY:SYNC -10, 80043", program[50]);
}
}  // namespace
