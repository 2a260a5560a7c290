/*
 * Tests the scan that sweeps theta at stepped Y positions. The constructor already seeds pairs of
 * tracks, one out and one back at the same Y, so a new scan has hits before any move is asked for.
 * From the reflections the evaluation derives a centre of mass, and from that the Y step and theta
 * sweep which nextScanTrack uses for further tracks. The tests follow this path from seeding
 * through normalised parameters to the end of the scan.
 */
#include "ReferenceMarkScanData_ThetaScan_YTrack.h"
#include "ReferenceMarkTrack.h"
#include "ScanTestSupport.h"

namespace
{
using Scan = ReferenceMarkScanData_ThetaScan_YTrack;
}  // namespace

TEST(ThetaScanYTrackTest, TheConstructorSeedsPairsOfTracksUntilEnoughWereHit)
{
    Scan scan(NominalMark(), 25, 9, 50.0, 10.0, 1000.0);
    EXPECT_EQ(scan.kind(), 1u);
    EXPECT_EQ(scan.asThetaScanYTrack(), &scan);
    EXPECT_EQ(scan.asThetaY2DScan(), nullptr);
    EXPECT_EQ(scan.yDistanceTrack(), 100.0);
    // Tracks come in pairs, so the limit of 9 hits is passed only by the fifth pair: 5 * 2 = 10
    // tracks, each with 2 edges, giving 20 points.
    EXPECT_EQ(scan.trackCountScanned(), 10u);
    scan.evaluate();
    EXPECT_EQ(scan.trackCountHit(), 10);
    EXPECT_EQ(scan.pointCountTotal(), 20);
    const auto& tracks = scan.tracks();
    const double nominalY = scan.center().ytz().y;
    for (size_t pair = 0; pair < 5; ++pair)
    {
        SCOPED_TRACE(pair);
        const ReferenceMarkTrack& out = *tracks[2 * pair];
        const ReferenceMarkTrack& back = *tracks[2 * pair + 1];
        EXPECT_EQ(out.start().y, back.start().y);
        EXPECT_EQ(out.start().theta, back.end().theta);
        EXPECT_EQ(out.direction(), -1);
        EXPECT_EQ(back.direction(), 1);
        EXPECT_EQ(out.edges()[0].rising, 1);
        // The out track starts its reflection at the low end of the range, 60 - 5 = 55 degrees,
        // and the back track at the high end, 65. The tolerance covers the step through motor
        // counts and single precision.
        EXPECT_NEAR(out.edges()[0].joint.theta, scan.thetaRangeLo(), 1e-3);
        EXPECT_NEAR(back.edges()[0].joint.theta, scan.thetaRangeHi(), 1e-3);
        if (pair == 0)
            EXPECT_EQ(out.start().y, nominalY);
        else
            EXPECT_GT(out.start().y, tracks[2 * pair - 2]->start().y);
    }
    // Once enough tracks were hit the scan is complete, and stays so.
    double y = -1.0;
    double from = 0.0;
    double to = 0.0;
    EXPECT_FALSE(scan.nextScanTrack(y, from, to));
    // A refused request leaves the outputs alone, so the -1 set beforehand is still there.
    EXPECT_EQ(y, -1.0);
}

TEST(ThetaScanYTrackTest, ParametersAreNormalised)
{
    struct Case
    {
        uint32_t searchMax;
        uint32_t hitMax;
        double yDistance;
        double thetaRange;
        uint32_t searchMaxTaken;
        uint32_t hitMaxTaken;
        double yDistanceTaken;
        double width;
    };
    // Limits of 0 become 1, a Y distance below 100 becomes 100, and the theta width is held
    // between 0.5 and 30. The last row shows that values at or just above the lower bounds pass
    // unchanged.
    const Case cases[] = {
        {25, 9, 50.0, 10.0, 25, 9, 100.0, 10.0}, {0, 0, 250.0, 0.2, 1, 1, 250.0, 0.5},
        {3, 2, 100.0, 45.0, 3, 2, 100.0, 30.0},  {4, 4, 101.0, 0.5, 4, 4, 101.0, 0.5},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.thetaRange);
        Scan scan(NominalMark(), each.searchMax, each.hitMax, each.yDistance, each.thetaRange, 1000.0);
        EXPECT_EQ(scan.trackCountSearchMax(), each.searchMaxTaken);
        EXPECT_EQ(scan.trackCountHitMax(), each.hitMaxTaken);
        EXPECT_EQ(scan.yDistanceTrack(), each.yDistanceTaken);
        EXPECT_EQ(scan.thetaRangeWidth(), each.width);
        EXPECT_DOUBLE_EQ(scan.thetaRangeLo(), 60.0 - each.width / 2);
        // The range is centred on the nominal theta: a width of 30 around 60 gives 45 to 75.
        EXPECT_DOUBLE_EQ(scan.thetaRangeHi(), scan.thetaRangeLo() + each.width);
    }
    // A search limit of 1 still takes the first pair.
    Scan single(NominalMark(), 0, 0, 100.0, 10.0, 1000.0);
    EXPECT_EQ(single.trackCountScanned(), 2u);
}

TEST(ThetaScanYTrackTest, TheCentreOfMassSetsTheDynamicStepAndSweep)
{
    // Near 0 and 180 degrees the sine is taken as 0.2 at least.
    const struct
    {
        double theta;
        bool leastSine;
    } cases[] = {{60.0, false}, {0.5, true}, {179.5, true}, {90.0, false}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.theta);
        Scan scan(NominalMark(150000.0, each.theta), 4, 2, 200.0, 10.0, 1000.0);
        scan.evaluate();
        ASSERT_EQ(scan.centerOfMassValid, 1);
        // The mean of the reflections lies inside the arc they were seen on, within the sweep.
        EXPECT_LT(Distance(scan.CenterOfMass.xyz(), scan.center().xyz()), 1000.0);
        EXPECT_EQ(scan.thetaCenter, scan.CenterOfMass.ytz().theta);
        EXPECT_GT(scan.thetaCenter, scan.thetaRangeLo());
        EXPECT_LT(scan.thetaCenter, scan.thetaRangeHi());
        const double sine = std::abs(std::sin(scan.thetaCenter * M_PI / 180.0));
        // Checks that the centre found lies on the side of the 0.2 bound that the row is meant
        // for.
        EXPECT_EQ(sine < 0.2, each.leastSine);
        const double taken = std::max(sine, 0.2);
        // At 0.5 degrees the sine is raised to 0.2 and the step becomes 200 / 0.2 = 1000; at about
        // 90 degrees it stays near 200.
        EXPECT_NEAR(scan.Y_DistanceTrackDynamic, 200.0 / taken, 1e-9);
        const double radius = scan.center().tool().Radius;
        EXPECT_NEAR(scan.ThetaScanRangeDynamic, 2.0 * 180.0 / M_PI * (1000.0 * 2.5 / (radius * taken)), 1e-9);
        // The next sweep lies around the centre of mass.
        Scan more(NominalMark(150000.0, each.theta), 2, 10, 200.0, 10.0, 1000.0);
        double y = 0.0;
        double from = 0.0;
        double to = 0.0;
        // The search limit of 2 is used up by the seeded pair, so it has to be raised before
        // another track is given.
        more.raiseSearchMax(4);
        ASSERT_TRUE(more.nextScanTrack(y, from, to));
        EXPECT_NEAR((from + to) / 2, more.thetaCenter, 1e-9);
        EXPECT_NEAR(to - from, more.ThetaScanRangeDynamic, 1e-9);
    }
}

TEST(ThetaScanYTrackTest, TheScanEndsWhenBothOutermostTracksAreEmpty)
{
    // The search limit ends the seeding after two pairs, below the hit limit.
    Scan scan(NominalMark(), 4, 10, 100.0, 10.0, 1000.0);
    ASSERT_EQ(scan.trackCountScanned(), 4u);
    double y = -1.0;
    double from = 0.0;
    double to = 0.0;
    // Four tracks reach the search limit of 4, so no track is given although only 4 of the 10 hits
    // were made.
    EXPECT_FALSE(scan.nextScanTrack(y, from, to));
    scan.raiseSearchMax(20);
    scan.raiseSearchMax(5);
    // The limit can only be raised: the later call with 5 leaves 20 in place.
    EXPECT_EQ(scan.trackCountSearchMax(), 20u);
    // Both outermost tracks hit: the scan goes on upward.
    ASSERT_TRUE(scan.nextScanTrack(y, from, to));
    // Track 2 opens the second and upper pair, so the next Y is one dynamic step above it.
    EXPECT_DOUBLE_EQ(y, scan.tracks()[2]->start().y + scan.Y_DistanceTrackDynamic);

    const double nominalY = scan.center().ytz().y;
    // These tracks have no edges and lie 5000 beyond the nominal Y on either side, which makes
    // them the outermost ones. The scan then ends although neither limit is reached.
    for (double outer : {nominalY + 5000.0, nominalY - 5000.0})
        scan.addTrack(std::make_unique<ReferenceMarkTrack>(PhysPosYTZ(outer, 55.0), PhysPosYTZ(outer, 65.0)));
    y = -1.0;
    EXPECT_FALSE(scan.nextScanTrack(y, from, to));
    EXPECT_EQ(y, -1.0);

    const std::string meas = scan.measText();
    EXPECT_NE(meas.find("\nReferenceMarkScanData_ThetaScan_YTrack: meas: CenterOfMass="), std::string::npos) << meas;
    EXPECT_NE(meas.find("\n Y_DistanceTrackDynamic="), std::string::npos) << meas;
    EXPECT_NE(scan.paramsText().find("\nReferenceMarkScanData_ThetaScan_YTrack: params: TrackCount_SearchMax=20, "
                                     "TrackCount_HitMax=10\n Y_DistanceTrack=100um, initial theta range={55deg, 65deg}"),
              std::string::npos)
        << scan.paramsText();
}
