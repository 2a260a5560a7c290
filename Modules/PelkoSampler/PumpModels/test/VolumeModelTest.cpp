/*
 * Checks the two volume models on their own, then through VolumeModelState and MotorLink, along
 * with the pump limits. Many cases use 100 microlitres and 4000 counts per turn, so that 1000
 * counts are a quarter turn and the expected values can be worked out by hand.
 */
#include "GyratingPistonPump.h"
#include "MotorLink.h"
#include "Proportional.h"
#include "PumpLimits.h"
#include "VolumeModelState.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
VolumeModelParams paramsOf(double volumePerTurn, uint32_t countsPerTurn, bool direction)
{
    VolumeModelParams params;
    params.volumePerTurn = volumePerTurn;
    params.positionCountsPerTurn = countsPerTurn;
    params.direction = direction;
    return params;
}
}  // namespace

TEST(VolumeModelTest, StateClampsTheTypeToTheTwoModels)
{
    struct Case
    {
        int type;
        int clamped;
        const char* name;
        bool requiresIndex;
    };
    // The types outside 0 and 1 check both ends of the clamp, and the text check shows that the
    // parameters reached the model.
    for (const Case& c : std::vector<Case>{{-3, 0, "Proportional", false},
                                           {0, 0, "Proportional", false},
                                           {1, 1, "GyratingPistonPump", true},
                                           {7, 1, "GyratingPistonPump", true}})
    {
        SCOPED_TRACE(c.type);
        VolumeModelState state(c.type, paramsOf(100, 4000, true), 0, false);
        EXPECT_EQ(state.getType(), c.clamped);
        EXPECT_EQ(state.getModel().getName(), c.name);
        EXPECT_EQ(state.getModel().getParams().requiresIndex, c.requiresIndex);
        EXPECT_EQ(state.getModel().toString(), std::string(c.name) + ": VolumePerTurn_nom_ul=100");
    }
}

TEST(VolumeModelTest, VolumesAndPositionsOfBothModels)
{
    Proportional proportional;
    proportional.setParams(paramsOf(100, 4000, true));
    GyratingPistonPump piston;
    piston.setParams(paramsOf(100, 4000, true));
    struct Case
    {
        const VolumeModel* model;
        int position;
        bool side;
        double volume;
    };
    for (const Case& c : std::vector<Case>{{&proportional, 200, false, 5},
                                           {&proportional, -400, true, -10},
                                           {&piston, 0, false, 0},
                                           {&piston, 1000, false, 0},     // 90 degrees: passive half
                                           {&piston, 3000, false, 50},    // 270 degrees
                                           {&piston, 4000, false, 100},   // one full turn
                                           {&piston, 1000, true, 50},     // side true rises first
                                           {&piston, 3000, true, 100},
                                           {&piston, -1000, false, -50}}) // a turn back, at 270 degrees
    {
        SCOPED_TRACE(c.model->getName() + " at " + std::to_string(c.position));
        EXPECT_NEAR(c.model->volumeAtPosition(c.position, c.side), c.volume, 1e-9);
    }
    EXPECT_EQ(proportional.positionForVolume(5, false), 200);
    EXPECT_EQ(piston.positionForVolume(50, false), 3000);
    EXPECT_EQ(piston.positionForVolume(50, true), 1000);
    EXPECT_EQ(piston.positionForVolume(150, false), 7000);

    Proportional backwards;
    backwards.setParams(paramsOf(100, 4000, false));
    // Counting backward, volume grows as the position falls, so 5 at 0.025 per count lies at -200.
    EXPECT_EQ(backwards.positionForVolume(5, false), -200);
    EXPECT_NEAR(backwards.volumeAtPosition(-200, false), 5, 1e-12);
}

TEST(VolumeModelTest, VolumeToPositionAndBackWithinOneCount)
{
    for (const int type : {0, 1})
    {
        for (const bool direction : {true, false})
        {
            for (const bool side : {true, false})
            {
                VolumeModelState state(type, paramsOf(97.3, 4000, direction), 123, side);
                // The volumes run through more than ten turns of 97.3, and the step of 13.7 makes
                // them fall at changing points of the turn.
                for (double volume = 0.37; volume < 1000; volume += 13.7)
                {
                    SCOPED_TRACE(std::to_string(type) + " " + std::to_string(volume));
                    const int position = state.positionFor(volume);
                    // In a passive half-turn the volume does not change; the position lands at its end.
                    const double perCount = 97.3 / 4000 * (type == 1 ? 3.15 : 1.0);
                    // Rounding to a count misses by at most half a count. The piston's curve is
                    // steepest in the middle of its active half, at pi times the mean volume per
                    // count, so the factor 3.15 allows about one whole count there: 0.077 against
                    // 0.024 for the proportional model.
                    EXPECT_NEAR(state.volumeAt(position), volume, perCount);
                }
            }
        }
    }
}

TEST(VolumeModelTest, PositionForVolumeStaysDefinedAtTheLimitEnds)
{
    GyratingPistonPump piston;
    piston.setParams(paramsOf(0.3, 4000, true));
    // 0.9 / 0.3 rounds just below 3 turns: the rest would be one whole turn and acos's argument -1 - e.
    for (const double volume : {0.9, 0.6, 0.3, 3e-17, 2999.7})
    {
        SCOPED_TRACE(volume);
        const int position = piston.positionForVolume(volume, false);
        // Volumes are compared rather than positions, because a whole number of turns fits a
        // stretch of positions: 0.9 is reached at 12000 counts and holds until 14000.
        EXPECT_NEAR(piston.volumeAtPosition(position, false), volume, 0.3 / 4000 * 3.15);
    }
    // Stopped by the guard at the top of positionForVolume; the proportional model has no such
    // guard and relies on toCounts for the results below.
    EXPECT_EQ(piston.positionForVolume(NAN, false), 0);
    EXPECT_EQ(piston.positionForVolume(INFINITY, false), 0);

    Proportional proportional;
    proportional.setParams(paramsOf(100, 4000, true));
    EXPECT_EQ(proportional.positionForVolume(1e12, false), INT_MAX);
    EXPECT_EQ(proportional.positionForVolume(-1e12, false), INT_MIN);
    EXPECT_EQ(proportional.positionForVolume(NAN, false), 0);
}

TEST(VolumeModelTest, DeadZones)
{
    int first = 0;
    int second = 0;
    Proportional proportional;
    proportional.setParams(paramsOf(100, 4000, true));
    proportional.deadZone(1234, 0, first, second, false);
    EXPECT_EQ(first, INT_MAX);
    EXPECT_EQ(second, INT_MIN);

    struct Case
    {
        bool direction;
        int position;
        int turnOffset;
        bool halfTurn;
        int first;
        int second;
    };
    // 2 and 178 degrees of 4000 counts are 22.2 and 1977.8, rounded to 22 and 1978. A half-turn
    // adds 2000, the next turn 4000 and an offset of two turns 8000; counting backward mirrors the
    // pair and swaps it.
    for (const Case& c : std::vector<Case>{{true, 100, 0, false, 22, 1978},
                                           {true, 4100, 0, false, 4022, 5978},
                                           {true, 100, 0, true, 2022, 3978},
                                           {true, 100, 2, false, 8022, 9978},
                                           {false, -100, 0, false, -1978, -22}})
    {
        SCOPED_TRACE(c.position);
        GyratingPistonPump piston;
        piston.setParams(paramsOf(100, 4000, c.direction));
        piston.deadZone(c.position, c.turnOffset, first, second, c.halfTurn);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(VolumeModelTest, LimitsRangesAndText)
{
    PumpLimits limits = PumpLimits::forPrecisionType(0);
    limits.setNominal(100);
    double clamped = 0;
    EXPECT_FALSE(limits.checkVolumePerTurn(120, &clamped));
    // 1.15 has no exact double, so the upper bound is compared within rounding; 85 below is exact
    // because a value in range comes back unchanged.
    EXPECT_DOUBLE_EQ(clamped, 115);
    EXPECT_TRUE(limits.checkVolumePerTurn(85, &clamped));
    EXPECT_EQ(clamped, 85);
    EXPECT_TRUE(limits.checkSpeed(0.1));
    EXPECT_TRUE(limits.checkSpeed(120));
    EXPECT_FALSE(limits.checkSpeed(120.01, &clamped));
    EXPECT_EQ(clamped, 120);
    EXPECT_FALSE(limits.checkSpeed(NAN));
    EXPECT_TRUE(PumpLimits::forPrecisionType(1).checkSpeed(300));
    EXPECT_FALSE(PumpLimits::forHighFlow().checkSpeed(150.5));
    EXPECT_EQ(limits.toString(), "VolumePerTurn_ul_nom=100, VolumePerTurn_ul_cal_min85, VolumePerTurn_ul_cal_max115, "
                                 "Speed_RPM_min0.1, Speed_RPM_max120");
}

TEST(VolumeModelTest, StateCountsFromItsStartAndLinkRebuildsKeepingThePhase)
{
    VolumeModelState state(1, paramsOf(100, 4000, true), 3000, false);
    EXPECT_DOUBLE_EQ(state.getStartVolume(), 50);
    // Volume 50 from the start is 100 in the model, which holds from count 4000 to 6000. The
    // computed start volume lies a rounding step below 50, so the search finishes the first turn
    // at 4000; an exact 100 would begin the second and give 6000.
    EXPECT_EQ(state.setTarget(50), 4000);
    EXPECT_EQ(state.getTargetPosition(), 4000);
    // 7000 counts are 1.75 turns: 100 for the full turn plus 50, less the start volume of 50.
    state.setCurrent(7000);
    EXPECT_DOUBLE_EQ(state.getCurrentVolume(), 150);
    EXPECT_DOUBLE_EQ(state.getVolumeSinceStart(), 100);

    // The null motor and move control will do, as neither rebuild nor toString uses them.
    MotorLink link(PumpLimits::forPrecisionType(1), 4000, true, nullptr, nullptr);
    link.type = 5;
    link.rebuild(100, 0, false);
    EXPECT_EQ(link.type, 1);
    link.rebuild(120, 4000, true);
    ASSERT_NE(link.getState(), nullptr);
    EXPECT_EQ(link.getState()->getModel().getParams().volumePerTurn, 120);
    EXPECT_EQ(link.getState()->getStartPosition(), 4000);
    link.SetSpeed_RPM_Plateau = 12.5;
    link.StopPositionSet = true;
    link.StopPosition = -42;
    EXPECT_EQ(link.toString(), "PositionCountsPerTurn=4000, CountsFwdOnTransportFromNeedleToValve=1, "
                               "SetSpeed_RPM_Plateau=12.5\n MPSM=GyratingPistonPump, VolumePerTurn_ul=120\n "
                               "StopPositionSet=1, StopPosition=-42");
}
