/*
 * Checks the pump's calculations and limits through static functions of PurgePump, with no process
 * started and no signal sent. Each test walks a table or list of inputs placed on and just beyond
 * the boundaries, and streams the inputs so that a failure names its case.
 */
#include "PurgePump.h"

#include <gtest/gtest.h>

namespace
{
using MoveError = PurgePump::MoveError;

TEST(PurgePumpTest, AVolumeBecomesTheFewestStrokesOfAtMost500Microlitres)
{
    // The stroke count rounds up and the volume per stroke rounds down: 1400 needs 3 strokes of
    // 466, which together move 1398. 500 still fits one stroke, while 501 already takes two of
    // 250.
    const struct
    {
        int32_t microlitres;
        int32_t strokes;
        int32_t perStroke;
    } cases[] = {{1400, 3, 466}, {2000, 4, 500}, {500, 1, 500}, {501, 2, 250}, {186, 1, 186}, {1, 1, 1}, {10000, 20, 500}};
    for (const auto& each : cases)
    {
        const PurgePump::Strokes strokes = PurgePump::strokesFromVolume(each.microlitres);
        EXPECT_EQ(each.strokes, strokes.strokes) << each.microlitres;
        EXPECT_EQ(each.perStroke, strokes.microlitresPerStroke) << each.microlitres;
    }
}

TEST(PurgePumpTest, TheEightEjectRatesAndTheVolumeOfAnEjectTime)
{
    // Index i belongs to the flow 500 * (i + 1); the tolerance of 0.005 matches the two decimals
    // given here.
    const double rates[] = {8.80, 18.66, 29.76, 42.37, 56.82, 73.53, 93.09, 116.28};
    const auto computed = PurgePump::ejectRates();
    for (int i = 0; i < PurgePump::RATE_COUNT; ++i)
        EXPECT_NEAR(rates[i], computed[static_cast<size_t>(i)], 0.005) << i;
    // The volume is the unrounded rate times the seconds, cut to a whole number: 10 s at 18.66
    // gives 186. 100 s at 4000 gives 11627, not 11628, because the rate lies slightly below the
    // 116.28 listed above.
    const struct
    {
        int32_t seconds;
        int32_t flow;
        int32_t microlitres;
    } cases[] = {{10, 1000, 186}, {1, 500, 8}, {100, 4000, 11627}};
    for (const auto& each : cases)
        EXPECT_EQ(each.microlitres, PurgePump::ejectTimeVolume(each.seconds, each.flow)) << each.seconds << "," << each.flow;
}

TEST(PurgePumpTest, TheDrawAndEjectErrorLimitsOfPurgeEjectAndHome)
{
    // An error equal to its limit still passes. The limits depend on the steps: a draw error of 40
    // passes at 8000 steps, but 21 fails at 800. When both are exceeded, DRAW is reported.
    const struct
    {
        int32_t steps;
        int32_t draw;
        int32_t eject;
        MoveError purge;
    } purges[] = {
        {8000, 40, 0, MoveError::NONE},   {8000, 41, 0, MoveError::DRAW}, {8000, 0, 800, MoveError::NONE},
        {8000, 0, 801, MoveError::EJECT}, {800, 21, 0, MoveError::DRAW},  {800, 20, 20, MoveError::NONE},
        {100, 0, 21, MoveError::EJECT},   {8000, 41, 801, MoveError::DRAW},
    };
    for (const auto& each : purges)
        EXPECT_EQ(each.purge, PurgePump::purgeError(each.steps, each.draw, each.eject))
            << each.steps << " " << each.draw << " " << each.eject;
    // Without a step count the limits are fixed at 40 and 800, and DRAW again comes before EJECT.
    const struct
    {
        int32_t draw;
        int32_t eject;
        MoveError move;
    } moves[] = {{40, 800, MoveError::NONE}, {41, 0, MoveError::DRAW}, {0, 801, MoveError::EJECT}, {41, 801, MoveError::DRAW}};
    for (const auto& each : moves)
        EXPECT_EQ(each.move, PurgePump::moveError(each.draw, each.eject)) << each.draw << " " << each.eject;
}

TEST(PurgePumpTest, ARemoteFlowIsAMultipleOf500UpTo4000)
{
    for (const int32_t flow : {500, 1000, 3500, 4000})
        EXPECT_TRUE(PurgePump::isRemoteFlow(flow)) << flow;
    // 0 and 4500 are multiples of 500 too, but fall outside the range at either end.
    for (const int32_t flow : {0, 1, 499, 1100, 4500})
        EXPECT_FALSE(PurgePump::isRemoteFlow(flow)) << flow;
}
}  // namespace
