/*
 * Tests the scan that moves theta and Y together. While the mark is unseen, nextScanTrack gives
 * search moves in rings; once it is hit, the robust mode gives moves between polygon corners and
 * the update mode a fixed sequence of phases. The tests play the transport device: they ask for a
 * move, may hand back a track for it, and pass the reached position, set to the detector's height,
 * into the next request. Constructor tracks already count as a hit, so the search tests clear
 * hitFound first.
 */
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "ReferenceMarkTrack.h"
#include "ScanTestSupport.h"

namespace
{
using Scan = ReferenceMarkScanData_ThetaY2DScan;

// A robust scan of a mark of radius 1000 um.
std::unique_ptr<Scan> RobustScan(uint32_t polygonCorners = 15, uint32_t searchCorners = 8, double searchFactor = 3.0,
                                 double trackDistance = 100.0)
{
    // The nominal radius passed here is 100, so with the default factors the polygon corners lie 3
    // * 100 + 5 = 305 from the hit centre and the search reaches 3 * 100 = 300.
    return std::make_unique<Scan>(NominalMark(), 100.0, Scan::RMSD_TY2D_ROBUST_SCAN, polygonCorners, 3.0, searchCorners,
                                  trackDistance, searchFactor, 2.0);
}

// The Cartesian position of a joint position of the detector.
PhysPosXYZ Cartesian(const PhysPosYTZ& joint)
{
    RobotCoordTrans_ReflectionSensorDetector translation = NominalMark();
    PhysPosXYZ xyz;
    translation.translateToXYZ(joint, xyz, true);
    return xyz;
}

// The joint position the arm reaches at the end of a move: the detector stays at its height.
PhysPosYTZ AtDetectorHeight(PhysPosYTZ joint)
{
    // Works on its own copy. A caller can therefore pass the result as the current position and
    // let the same call overwrite the end it was made from.
    joint.z = NominalMark().ytz().z;
    return joint;
}

// A track from the returned move with the given edges (rising first), as the transport device records it.
std::unique_ptr<ReferenceMarkTrack> Executed(const PhysPosYTZ& start, const PhysPosYTZ& end, bool withFallingEdge)
{
    // The track gets at most one edge, a falling one at its end, which stands for a probe that ran
    // off the mark. Positions are turned into counts by the registered motors, so these must be
    // set before the call.
    auto track = std::make_unique<ReferenceMarkTrack>(start, end);
    if (withFallingEdge)
        track->addRawEdge(false, RobotMotorRegistry::instance().thetaMotor->positionToCounts(end.theta),
                          RobotMotorRegistry::instance().yMotor->positionToCounts(end.y));
    return track;
}
}  // namespace

TEST(ThetaY2DScanTest, ParametersAreNormalised)
{
    struct Case
    {
        uint32_t polygon;
        uint32_t search;
        double scanFactor;
        double trackDistance;
        uint32_t corners;
        uint32_t searchCorners;
        double scanRadius;
        double distance;
    };
    // Polygon corners are made odd and held between 11 and 31: 12 becomes 13, 30 and 40 become 31,
    // 5 becomes 11. Search corners are at least 3 and the track distance at least 100. The scan
    // factor is held between 2 and 5, so 7.0 gives 5 * 100 + 5 = 505 and 1.0 gives 205.
    const Case cases[] = {
        {15, 8, 3.0, 150.0, 15, 8, 305.0, 150.0}, {12, 2, 7.0, 80.0, 13, 3, 505.0, 100.0},
        {30, 4, 1.0, 100.0, 31, 4, 205.0, 100.0}, {5, 3, 2.5, 101.0, 11, 3, 255.0, 101.0},
        {40, 0, 5.0, 0.0, 31, 3, 505.0, 100.0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.polygon);
        Scan scan(NominalMark(), 100.0, 0, each.polygon, each.scanFactor, each.search, each.trackDistance, 9.0, 1.0);
        EXPECT_EQ(scan.kind(), 2u);
        EXPECT_EQ(scan.asThetaY2DScan(), &scan);
        EXPECT_EQ(scan.asThetaScanYTrack(), nullptr);
        EXPECT_EQ(scan.scanPolygonCornerCount(), each.corners);
        // With an odd count n, the step (n - 1) / 2 shares no divisor with n, so stepping round
        // visits every corner before one repeats.
        EXPECT_EQ(scan.polygonStep(), (each.corners - 1) / 2);
        EXPECT_EQ(scan.searchPatternCornerCount(), each.searchCorners);
        EXPECT_EQ(scan.scanRangeRadius(), each.scanRadius);
        EXPECT_EQ(scan.trackDistance(), each.distance);
        // The search factor 9.0 is cut to 5, which gives 500, and the update factor 1.0 is raised
        // to 2, which gives 200.
        EXPECT_EQ(scan.searchRangeRadius(), 500.0);
        EXPECT_EQ(scan.updateStep(), 200.0);
    }
}

TEST(ThetaY2DScanTest, TheSeedTrackPutsTheHitsAtTheNominalCentre)
{
    Scan scan(NominalMark(), 1000.0, Scan::RMSD_TY2D_ROBUST_SCAN, 15, 3.0, 8, 100.0, 3.0, 2.0);
    // The one track comes from the constructor; its two edges give the first hit box.
    EXPECT_EQ(scan.trackCountScanned(), 1u);
    EXPECT_TRUE(scan.evaluate());
    EXPECT_EQ(scan.hitFound, 1);
    const PhysPosXYZ center = scan.center().xyz();
    // The hit centre is computed from edges that went through motor counts, hence a tolerance of
    // 20 um instead of equality.
    EXPECT_LT(Distance(PhysPosXYZ(scan.HitCenterX, scan.HitCenterY), center), 20.0);
    EXPECT_EQ(scan.trackCountHit(), 1);
    EXPECT_EQ(scan.pointCountTotal(), 2);
    EXPECT_FALSE(scan.evaluate());
}

TEST(ThetaY2DScanTest, ScannedAndHitBoxesCoverTracksReflectionsAndEdges)
{
    Scan scan(NominalMark(), 1000.0, Scan::RMSD_TY2D_ROBUST_SCAN, 15, 3.0, 8, 100.0, 3.0, 2.0);
    const PhysPosYTZ nominal = scan.center().ytz();
    PhysPosYTZ far = nominal;
    far.y += 5000.0;
    auto track = std::make_unique<ReferenceMarkTrack>(nominal, far);
    // The track has no edges. Its reflection at the end alone must stretch the hit box out to that
    // point.
    track->setStaticReflectionEnd(true);
    scan.addTrack(std::move(track));
    // A text brings the boxes up to date as well as the counts.
    EXPECT_EQ(scan.lastMeasuredTrackText().substr(scan.lastMeasuredTrackText().rfind('\n') + 1, 6), "1,b: 0");
    // The text above has already evaluated the new track, so nothing is left to do.
    EXPECT_FALSE(scan.evaluate());
    const PhysPosXYZ end = Cartesian(far);
    // The higher of the two ends is expected, so the check does not depend on which way the joint
    // move runs in Cartesian Y.
    EXPECT_NEAR(scan.HitYHi, std::max(end.y, scan.center().xyz().y), 20.0);
    EXPECT_LE(scan.ScanYLo, std::min(end.y, scan.center().xyz().y) + 1e-6);
    // The hit box must lie within the scanned box, since reflections come only from places that
    // were scanned.
    EXPECT_GE(scan.ScanYHi, scan.HitYHi - 1e-6);
    const std::string meas = scan.measText();
    for (const char* part : {"\nReferenceMarkScanData_ThetaY2DScan: meas:\n                    Scan Y Hi=",
                             "\n                    [ Hit  Y Hi=", "\nScan X Lo=", " [ Hit X Lo=", ", Hit X Hi=",
                             " Scan X Hi=", "\n                     [ Hit  Y Lo=", "\n                    Scan Y Lo="})
        EXPECT_NE(meas.find(part), std::string::npos) << part << "\n" << meas;
    EXPECT_NE(scan.paramsText().find("\nReferenceMarkScanData_ThetaY2DScan: params: scanMode=RMSD_TY2D_ROBUST_SCAN, "
                                     "ScanPolygonCornerCount=15, ScanRangeRadius =3005um, SearchPatternCornerCount=8, "
                                     "TrackDistance=100um, SearchRangeRadius=3000um"),
              std::string::npos)
        << scan.paramsText();
}

TEST(ThetaY2DScanTest, ThePolygonScanVisitsTheCornersAsAStar)
{
    const auto scan = RobustScan();
    AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    // Each corner is the one before plus 7, modulo 15: 0, 7, 14, then 21 - 15 = 6. After all 15
    // corners the star closes at 0, which makes 16 moves.
    const std::vector<uint32_t> corners = {0, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 0};
    PhysPosYTZ current = scan->center().ytz();
    for (uint32_t corner : corners)
    {
        SCOPED_TRACE(corner);
        EXPECT_EQ(scan->nextPolygonCorner(), corner);
        PhysPosYTZ start;
        PhysPosYTZ end;
        int32_t speedMode = -1;
        ASSERT_TRUE(scan->nextScanTrack(current, start, end, speedMode));
        EXPECT_EQ(speedMode, Scan::SPEED_POLYGON);
        // The move begins where the arm stands, so the tracks join up without gaps.
        EXPECT_EQ(start.y, current.y);
        EXPECT_NEAR(Distance(Cartesian(end), PhysPosXYZ(scan->HitCenterX, scan->HitCenterY)), scan->scanRangeRadius(), 1.0);
        // The transport device gives its position, at the detector's height.
        current = AtDetectorHeight(end);
    }
    PhysPosYTZ start;
    PhysPosYTZ end;
    int32_t speedMode = -1;
    EXPECT_FALSE(scan->nextScanTrack(current, start, end, speedMode));
    // Asked again, a finished scan still refuses and does not start a second round.
    EXPECT_FALSE(scan->nextScanTrack(current, start, end, speedMode));
    const std::vector<std::string> got = lines.Lines();
    ASSERT_GE(got.size(), 2u);
    // Each move traces two entries, its progress and then the track; the total of 16 includes the
    // return to corner 0.
    EXPECT_EQ(got[0], "...Robust scanning: scanned corners/total corners to scan to=0/16");
    EXPECT_EQ(got[1].rfind(" scan track: (", 0), 0u) << got[1];
    EXPECT_NE(got[1].find(")  speedMode=1"), std::string::npos) << got[1];
}

TEST(ThetaY2DScanTest, TheRobustSearchComesFromOutsideThenSearchesTheRings)
{
    // A search that has not seen the mark: the seed's hit box is taken away, and no track is added.
    const auto scan = RobustScan(15, 8, 3.0, 100.0);
    // The evaluation has to come before hitFound is cleared. Otherwise the pending one would count
    // the seed track later and set the hit again.
    scan->evaluate();
    scan->hitFound = 0;
    AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    const PhysPosXYZ center = scan->center().xyz();
    PhysPosYTZ start;
    PhysPosYTZ end;
    int32_t speedMode = -1;
    // The first search move goes 8 mm outside the mark, and the next one comes back in to its
    // centre.
    ASSERT_TRUE(scan->nextScanTrack(scan->center().ytz(), start, end, speedMode));
    EXPECT_EQ(speedMode, Scan::SPEED_SEARCH);
    // The extended tool reaches the mark's joint position 8 mm further out.
    EXPECT_NEAR(Distance(Cartesian(end), center), 8000.0, 50.0);
    ASSERT_TRUE(scan->nextScanTrack(AtDetectorHeight(end), start, end, speedMode));
    EXPECT_NEAR(Distance(Cartesian(end), center), 0.0, 1.0);
    // Rings lie one track distance apart up to the search radius of 300. With 8 corners each, that
    // is 24 moves before the search gives up.
    for (double radius : {100.0, 200.0, 300.0})
        for (int32_t corner = 0; corner < 8; ++corner)
        {
            SCOPED_TRACE(std::to_string(radius) + "/" + std::to_string(corner));
            ASSERT_TRUE(scan->nextScanTrack(AtDetectorHeight(end), start, end, speedMode));
            EXPECT_NEAR(Distance(Cartesian(end), center), radius, 1.0);
        }
    EXPECT_FALSE(scan->nextScanTrack(AtDetectorHeight(end), start, end, speedMode));
    const std::vector<std::string> got = lines.Lines();
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[0], "...Robust searching: searchPatternPhase=0, radius=0");
    // Two entries per move put the search lines at even indices. The radius is still 0 for the
    // move to the centre and becomes 100 with the first ring.
    EXPECT_EQ(got[2], "...Robust searching: searchPatternPhase=1, radius=0");
    EXPECT_EQ(got[4], "...Robust searching: searchPatternPhase=1, radius=100");
}

TEST(ThetaY2DScanTest, TheUpdateSearchStopsAfterTwoRings)
{
    Scan scan(NominalMark(), 100.0, Scan::RMSD_TY2D_UPDATE_SCAN, 15, 3.0, 4, 100.0, 3.0, 2.0);
    scan.evaluate();
    scan.hitFound = 0;
    AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    PhysPosYTZ start;
    PhysPosYTZ end = scan.center().ytz();
    int32_t speedMode = -1;
    int32_t produced = 0;
    // The cap of 20 keeps the loop finite should the search not stop by itself.
    while (produced < 20 && scan.nextScanTrack(AtDetectorHeight(end), start, end, speedMode))
        ++produced;
    // Two rings of 4 corners make 8 moves. The first traced move is already on the ring of radius
    // 100: the update search has no approach from outside.
    EXPECT_EQ(produced, 8);
    ASSERT_FALSE(lines.Lines().empty());
    EXPECT_EQ(lines.Lines()[0], "...Update searching: searchPatternPhase=-1, radius=100");
}

TEST(ThetaY2DScanTest, TheUpdatePatternProbesAlongYThenSweepsAcross)
{
    struct Case
    {
        const char* name;
        std::vector<bool> fallsOff;  // per probe return (phases 1 and 5), whether the probe had fallen off
        std::vector<int32_t> phases;
        std::vector<double> deltaY;  // ScanUpdatePattern_DeltaY after each phase-0 and phase-4 move
    };
    // Phases 0 and 1 probe in plus Y and return, 4 and 5 do so in minus Y. A probe that stays on
    // the mark is repeated 40 um further out, five times at most, up to 200. With both edges found
    // the scan ends after phase 11, otherwise it runs on to phase 15.
    const Case cases[] = {
        {"both edges found at once", {true, true}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {40, -40}},
        {"never falls off",
         {false, false, false, false, false, false, false, false, false, false},
         {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {40, 80, 120, 160, 200, -40, -80, -120, -160, -200}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        Scan scan(NominalMark(), 100.0, Scan::RMSD_TY2D_UPDATE_SCAN, 15, 3.0, 4, 100.0, 3.0, 2.0);
        const PhysPosXYZ center = scan.center().xyz();
        PhysPosYTZ current = scan.center().ytz();
        AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        // Counts outward probes only, so each entry of fallsOff belongs to one move of phase 0 or
        // 4.
        size_t probe = 0;
        std::vector<double> deltas;
        for (int32_t phase : each.phases)
        {
            SCOPED_TRACE(phase);
            // updatePhase names the move about to be given, so it is compared before nextScanTrack
            // is called.
            ASSERT_EQ(scan.updatePhase(), phase);
            PhysPosYTZ start;
            PhysPosYTZ end;
            int32_t speedMode = -1;
            ASSERT_TRUE(scan.nextScanTrack(current, start, end, speedMode));
            EXPECT_EQ(speedMode, Scan::SPEED_UPDATE);
            if (phase == 0 || phase == 4)
            {
                // Read after the call, because the call sets the reach of the probe it gives.
                deltas.push_back(scan.scanUpdatePatternDeltaY());
                EXPECT_NEAR(Cartesian(end).y - center.y, scan.scanUpdatePatternDeltaY(), 1.0);
            }
            // The probe's outward track sees the mark's end or not; the others see nothing.
            const bool fallsOff = (phase == 0 || phase == 4) && probe < each.fallsOff.size() && each.fallsOff[probe++];
            // The track has to be added before the next request: whether it holds a falling edge
            // decides if the probe is repeated or the next phase begins.
            scan.addTrack(Executed(start, end, fallsOff));
            current = AtDetectorHeight(end);
        }
        EXPECT_EQ(deltas, each.deltaY);
        const std::vector<std::string> got = lines.Lines();
        // Every move traces its phase and its track, so 12 phases give 24 entries and 32 give 64.
        ASSERT_EQ(got.size(), 2 * each.phases.size());
        // The total reads 16 even in the case that ends after 12 phases. The first probe has range
        // index 1 and a reach of 40.
        EXPECT_EQ(got[0], "...Update scanning: scan-phase/total scan phases=0/16, ScanUpdatePattern_RangeIdx=1, "
                          "ScanUpdatePattern_DeltaY=40");
        EXPECT_NE(got[1].find(")  speedMode=2"), std::string::npos) << got[1];
        EXPECT_EQ(got.back().rfind(" scan track: (", 0), 0u) << got.back();
        // Only the list of 12 phases belongs to the case where both edges were found, so its
        // length serves as the expected value.
        EXPECT_EQ(scan.foundPlusY() && scan.foundMinusY(), each.phases.size() == 12);
        PhysPosYTZ start;
        PhysPosYTZ end;
        int32_t speedMode = -1;
        // With the last phase done, no further move is given, whether or not the edges were found.
        EXPECT_FALSE(scan.nextScanTrack(current, start, end, speedMode));
    }
}
