/*
 * Feeds batches of voltage and current samples to the supply check and compares the result of each
 * batch. The batches of a case go through one check object in order, because its counts of low and
 * high samples carry over from batch to batch.
 */
#include "Supply24VCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t GOOD_U = 0x600;
constexpr uint32_t GOOD_I = 0x100;
constexpr uint32_t LOW_U = 100;
constexpr uint32_t LOW_I = 100;
// Lies over the class 0 limit of 559 but under the 1024 of class 1, so the cases only work with
// the limit of class 0.
constexpr uint32_t HIGH_I = 600;

// The test reads SAMPLES letters without looking for the end of the text, so samples must have at
// least that many.
struct Batch
{
    // Samples as "g" good, "l" below both low limits, "h" above the class 0 limit.
    const char* samples;
    bool first;
    Supply24VCheck::Result expected;
};

struct Case
{
    // Becomes part of the test's name, so GoogleTest needs it unique and without spaces or
    // punctuation.
    const char* name;
    std::vector<Batch> batches;
};

class Supply24VCheckTest : public testing::TestWithParam<Case>
{
};

TEST_P(Supply24VCheckTest, BatchesGiveTheirResultsInOrder)
{
    Supply24VCheck check;
    const uint32_t limit = Supply24VCheck::currentLimit(0);
    for (const Batch& batch : GetParam().batches)
    {
        SCOPED_TRACE(batch.samples);
        uint32_t u[Supply24VCheck::SAMPLES];
        uint32_t i[Supply24VCheck::SAMPLES];
        for (uint32_t n = 0; n < Supply24VCheck::SAMPLES; ++n)
        {
            const char kind = batch.samples[n];
            u[n] = kind == 'l' ? LOW_U : GOOD_U;
            i[n] = kind == 'l' ? LOW_I : kind == 'h' ? HIGH_I : GOOD_I;
        }
        EXPECT_EQ(batch.expected, check.check(u, i, batch.first, limit));
    }
}

using R = Supply24VCheck;
// Three low samples in a row or eight high ones give a report, and a good sample starts the count
// again. In the case of the skipped samples, two lows are carried over, samples 0 to 4 are passed
// by, and sample 5 is the third low.
INSTANTIATE_TEST_SUITE_P(
    Cases, Supply24VCheckTest,
    testing::Values(
        Case{"Good", {{"gggggggg", true, R::OK}, {"gggggggg", false, R::OK}}},
        Case{"ThreeLowInOneBatch", {{"ggglllgg", false, R::BELOW_LIMIT}}},
        Case{"TwoLowAreNotEnough", {{"gllgllgg", false, R::OK}}},
        Case{"LowSpreadOverTwoBatches", {{"ggggggll", false, R::OK}, {"lggggggg", false, R::BELOW_LIMIT}}},
        Case{"FirstBatchSkipsSamplesZeroToFour", {{"lllllggg", true, R::OK}}},
        Case{"FirstBatchChecksSamplesFiveToSeven", {{"ggggglll", true, R::BELOW_LIMIT}}},
        Case{"SkippedSamplesNeitherCountNorReset", {{"ggggggll", false, R::OK}, {"gggggllg", true, R::BELOW_LIMIT}}},
        Case{"EightHighInOneBatch", {{"hhhhhhhh", false, R::OVER_LIMIT}}},
        Case{"HighSpreadOverTwoBatches", {{"gggghhhh", false, R::OK}, {"hhhhgggg", false, R::OVER_LIMIT}}},
        Case{"AGoodSampleResetsTheHighCount", {{"hhhhhhhg", false, R::OK}, {"hhhhhhhg", false, R::OK}}},
        Case{"ACountRestartsAfterItsReport",
             {{"lllggggg", false, R::BELOW_LIMIT}, {"llgggggg", false, R::OK}, {"lggggggg", false, R::OK}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Supply24VCheckLimits, TheClassSelectsTheCurrentLimit)
{
    EXPECT_EQ(559u, Supply24VCheck::currentLimit(0));
    EXPECT_EQ(1024u, Supply24VCheck::currentLimit(1));
    EXPECT_EQ(1955u, Supply24VCheck::currentLimit(2));
}
}  // namespace
