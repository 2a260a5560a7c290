/*
 * Tests the scope tree, its ranges and searches, the fits on domain and bed level, translation
 * with fallback and simulation, and the printed texts. Most tests build their own small bed, put
 * exact marks made with a known turn and offset straight into a scope, update it and compare the
 * result with that known transform. The engine in the bed is a local one, so no test leaves
 * calibrations behind in the shared instance.
 */
#include "CalibFixtures.h"
#include "CalibTrnsl.h"
#include "DefaultFloatText.h"
#include "RobotCalibrationEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A quarter of a degree in radians, well inside the fit's limit of 10 degrees.
constexpr double PHI = 0.25 / 180.0 * 3.141592653589793;

// Both corners have Z 0 although the marks lie at Z -28.6; the tests still expect such positions
// to be found in the range.
CRESR Rect(double x0, double y0, double x1, double y1)
{
    CRESR range;
    range.extend(Vector3(x0, y0, 0));
    range.extend(Vector3(x1, y1, 0));
    return range;
}

// A bed of two drawers (bases 1 and 2), each with two racks (domains 1 and 2) over its half of the bed.
struct Bed
{
    // Drawer 1 covers X -150 to 0 and drawer 2 X 0 to 150; in each, rack 1 covers Y 100 to 230 and
    // rack 2 Y 230 to 360.
    Bed()
    {
        for (int32_t kb : {1, 2})
        {
            auto base = std::make_unique<CalibScope>(kb, "D" + std::to_string(kb), CalibScope::BaseKind::DRAWER);
            for (int32_t kd : {1, 2})
            {
                auto domain = std::make_unique<CalibScope>(kd, "R" + std::to_string(kd), CalibScope::DomainKind::PHYS_RACK);
                const double x0 = kb == 1 ? -150 : 0;
                const double y0 = kd == 1 ? 100 : 230;
                domain->setRange(Rect(x0, y0, x0 + 150, y0 + 130));
                base->addChild(std::move(domain));
            }
            engine.addChild(std::move(base));
        }
    }
    // The keys have to exist, because the found pointer is dereferenced without a test.
    CalibScope& scope(std::vector<int32_t> keys) { return *engine.findByKeys(keys); }

    RobotCalibrationEngine engine;
};

// Marks measured by a robot turned by PHI and offset by (0.5, -0.25) mm, all in the range of the scope.
void Measure(CalibScope& scope, const std::vector<Vector3>& nominals)
{
    // Lets a test measure the same scope again without keeping older marks.
    scope.Computational.clear();
    const std::vector<CMR> marks = MeasuredMarks(nominals, PHI, 0.5, -0.25);
    for (const CMR& mark : marks)
    {
        scope.Computational.NormPose.push_back(mark);
        // An empty partner for each mark keeps the two pose lists equal in length.
        scope.Computational.AltPose.push_back(CMR());
    }
    // Has to follow the filling of the lists: the marks need their scope's keys for the bed's fit
    // to look up the weights of their base.
    scope.Computational.setScope(scope.level, scope.keys());
}

// Three marks inside rack 1 of drawer 1. They give six equations for the three unknowns of a
// domain's fit.
const std::vector<Vector3> RACK_11 = {Vector3(-140, 110, -28.6), Vector3(-10, 110, -28.6), Vector3(-75, 220, -28.6)};

TEST(CalibrationEngineTest, TreeOfScopesByKeys)
{
    Bed bed;
    EXPECT_EQ((std::vector<int32_t>{1, 2}), bed.engine.childKeys());
    CalibScope& rack = bed.scope({2, 1});
    EXPECT_EQ((std::vector<int32_t>{2, 1}), rack.keys());
    EXPECT_EQ("Domain_PhysRack", rack.kindName());
    EXPECT_EQ("Base_Drawer", rack.getParent()->kindName());
    EXPECT_EQ("Global", bed.engine.kindName());
    EXPECT_EQ("Base_Static", CalibScope(3, "S", CalibScope::BaseKind::STATIC).kindName());
    EXPECT_EQ("Domain", CalibScope(3, "S", CalibScope::DomainKind::PLAIN).kindName());
    EXPECT_EQ(&bed.engine, &rack.root());
    // Drawer 2 has no rack 3, so the search ends without a result and does not stop at the drawer.
    EXPECT_EQ(nullptr, bed.engine.findByKeys({2, 3}));
    // An empty path leads to the root even when the search is started on a rack.
    EXPECT_EQ(&bed.engine, rack.findByKeys({}));

    std::vector<CalibScope*> all;
    bed.engine.listAll(all);
    std::vector<std::vector<int32_t>> order;
    for (CalibScope* scope : all)
        order.push_back(scope->keys());
    // Each scope stands before its children, and siblings follow in key order.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{}, {1}, {1, 1}, {1, 2}, {2}, {2, 1}, {2, 2}}), order);

    // Only a child one level below is taken.
    EXPECT_FALSE(bed.engine.addChild(std::make_unique<CalibScope>(5, "R", CalibScope::DomainKind::PLAIN)));
    // A base below a base would be on the same level and is refused too.
    EXPECT_FALSE(bed.scope({1}).addChild(std::make_unique<CalibScope>(5, "B", CalibScope::BaseKind::PLAIN)));

    // A second base 2 replaces the first, and the racks below it are gone with it.
    EXPECT_TRUE(bed.engine.addChild(std::make_unique<CalibScope>(2, "D2 new", CalibScope::BaseKind::DRAWER)));
    EXPECT_EQ("D2 new", bed.scope({2}).name);
    EXPECT_EQ(nullptr, bed.engine.findByKeys({2, 1}));
    EXPECT_TRUE(bed.engine.removeChild(1));
    // The key is already gone, so the second removal reports false.
    EXPECT_FALSE(bed.engine.removeChild(1));
    EXPECT_EQ((std::vector<int32_t>{2}), bed.engine.childKeys());
}

// A range is the scope's own merged with its children's, up to the root, whenever one changes.
TEST(CalibrationEngineTest, RangesMergeUpToTheRoot)
{
    Bed bed;
    // The low corner comes from rack 1 of drawer 1, the high corner from rack 2 of drawer 2.
    EXPECT_EQ(Vector3(-150, 100, 0), bed.engine.range.corners().first);
    EXPECT_EQ(Vector3(150, 360, 0), bed.engine.range.corners().second);
    EXPECT_EQ(Vector3(0, 360, 0), bed.scope({1}).range.corners().second);
    // The drawer has no extent of its own; all of its range comes from its racks.
    EXPECT_FALSE(bed.scope({1}).ownRange.isValid());

    // The new extent is merged into the rack's old one, giving X -200 to 0 and Y 230 to 400. The
    // low Y of 100 expected for the drawer still comes from rack 1.
    bed.scope({1, 2}).setRange(Rect(-200, 300, -190, 400));
    EXPECT_EQ(Vector3(-200, 100, 0), bed.scope({1}).range.corners().first);
    EXPECT_EQ(Vector3(150, 400, 0), bed.engine.range.corners().second);
    bed.scope({1}).removeChild(2);
    // The widened rack has left with its range, and the bed shrinks back to the extent of the
    // others.
    EXPECT_EQ(Vector3(-150, 100, 0), bed.engine.range.corners().first);
    EXPECT_EQ(Vector3(150, 360, 0), bed.engine.range.corners().second);
}

// The search goes down to the asked level, in key order; a disabled scope is passed by when enabled
// ones are asked for.
TEST(CalibrationEngineTest, FindByPositionDeepestFirstSkippingDisabled)
{
    Bed bed;
    // Rack 2 of drawer 1 also covers the start of drawer 2's first rack.
    bed.scope({1, 2}).setRange(Rect(0, 100, 20, 130));
    // X 10, Y 120 now lies in rack 2 of drawer 1 and in rack 1 of drawer 2.
    const CalibTrnsl shared(CSL_DOMAIN, Vector3(10, 120, 0));
    // Drawer 1 has the lower key and is searched first, so its rack wins.
    EXPECT_EQ(&bed.scope({1, 2}), bed.engine.findByPosition(shared, true));
    bed.scope({1, 2}).enabled = false;
    // The search does not end at the disabled rack but goes on into drawer 2.
    EXPECT_EQ(&bed.scope({2, 1}), bed.engine.findByPosition(shared, true));
    // The same rack is found again when disabled scopes are accepted.
    EXPECT_EQ(&bed.scope({1, 2}), bed.engine.findByPosition(shared, false));
    bed.scope({1}).enabled = false;
    // Drawer 1 reaches X 20 through its widened rack, but is disabled and passed by.
    EXPECT_EQ(&bed.scope({2}), bed.engine.findByPosition(CalibTrnsl(CSL_BASE, Vector3(10, 120, 0)), true));
    // X -10 lies in the disabled drawer only, so nothing is left to find.
    EXPECT_EQ(nullptr, bed.engine.findByPosition(CalibTrnsl(CSL_BASE, Vector3(-10, 120, 0)), true));
    // Y 500 is beyond the bed's own range, and the search ends at the root.
    EXPECT_EQ(nullptr, bed.engine.findByPosition(CalibTrnsl(CSL_DOMAIN, Vector3(0, 500, 0)), true));
    EXPECT_EQ(&bed.engine, bed.engine.findByPosition(CalibTrnsl(CSL_GLOBAL, Vector3(0, 200, 0)), true));
}

// An update fits the scope to its measured marks; the translation through it then applies the fitted
// transform.
TEST(CalibrationEngineTest, UpdateAndTranslateThroughADomain)
{
    Bed bed;
    CalibScope& rack = bed.scope({1, 1});
    Measure(rack, RACK_11);
    // Lowers one quality from 100, so that the sum of 240 below shows each mark counted with its
    // own value.
    rack.Computational.NormPose[2].Q = 40;
    EXPECT_EQ(CUR_UPDATE_OK, rack.update(false));
    EXPECT_EQ(CS_OK, rack.CalibState);
    EXPECT_EQ(240, rack.sumQ);
    // The newest stamp among the marks is that of the last one made.
    EXPECT_EQ(rack.Computational.NormPose[2].S.value(), rack.stamp.value());
    EXPECT_EQ(3, rack.PointCountPos);
    EXPECT_EQ(3, rack.PointCountCal);
    // The marks follow one exact turn and offset, so after the fit practically no error remains,
    // while the plain error against the nominal positions stays.
    EXPECT_NEAR(0.0, rack.RMSErrCal, 1e-6);
    EXPECT_GT(rack.RMSErrPos, 0.4);

    CalibTrnsl request(CSL_DOMAIN, Vector3(-50, 150, -28.6));
    bed.engine.translate(request);
    // The expected position comes from the fixture's formula and not from the fitted transform,
    // which makes the comparison independent. The point is none of the three fitted marks.
    const CMR expected = MeasuredMark(0, request.XYZ_Nom, PHI, 0.5, -0.25);
    EXPECT_TRUE(request.isCalib());
    EXPECT_EQ(CSL_DOMAIN, request.ScopeAct);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), request.ScopeKeysAct);
    EXPECT_NEAR(expected.XYZ_Act.X, request.XYZ_Calib.X, 1e-6);
    EXPECT_NEAR(expected.XYZ_Act.Y, request.XYZ_Calib.Y, 1e-6);

    // Too few marks leave the scope uncalibrated; a disabled scope is not updated at all.
    rack.Computational.NormPose.resize(1);
    // The second list is cut as well, to keep the poses paired.
    rack.Computational.AltPose.resize(1);
    EXPECT_EQ(CUR_TOOLESSPOINTS, rack.update(false));
    // A failed update also takes away the earlier calibration; the old transform is not kept in
    // use.
    EXPECT_EQ(CS_NONE, rack.CalibState);
    bed.scope({1}).enabled = false;
    EXPECT_EQ(CUR_NOT_MODIFIED, bed.scope({1}).update(true));
    // The result of a skipped update is only returned; the fit's own result field stays at its
    // initial 0.
    EXPECT_EQ(0, bed.scope({1}).rtc.UpdRes);
}

TEST(CalibrationEngineTest, TranslationFallbackSimulationAndOutsideEveryRange)
{
    Bed bed;
    // The marks are put into the drawer itself, so its update without children finds them and its
    // racks stay uncalibrated.
    Measure(bed.scope({1}), RACK_11);
    ASSERT_EQ(CUR_UPDATE_OK, bed.scope({1}).update(false));
    NomToRobot simulated;
    simulated.set(0.0, 2.0, -1.0);
    bed.scope({1, 1}).RobotSimul = simulated;
    // Only this rack is switched to simulation, and only requests that ask for simulation use its
    // shift.
    bed.scope({1, 1}).RobotSimulationMode = true;
    const Vector3 nominal(-50, 150, -28.6);
    // Taken straight from the drawer's transform, as the answer expected whenever a rack's request
    // falls back to it.
    const Vector3 byBase = bed.scope({1}).rtc.DHRobotTransform.apply(nominal);

    struct Case
    {
        const char* name;
        CalibTrnsl request;
        bool fallback;
        bool simulation;
        std::vector<int32_t> keysAct;
        int32_t scopeAct;
        bool calibrated;
        Vector3 result;
    };
    // The simulated shift (2, -1) takes (-50, 150) to (-48, 149). At X 50 the request lies in
    // drawer 2, where no scope is calibrated or simulated, so even with fallback it ends with the
    // nominal position, level -1 and no keys.
    const std::vector<Case> cases = {
        {"uncalibrated domain answers nominal", CalibTrnsl(CSL_DOMAIN, nominal), false, false, {1, 1}, CSL_DOMAIN, false, nominal},
        {"falls back to the base", CalibTrnsl(CSL_DOMAIN, nominal), true, false, {1}, CSL_BASE, true, byBase},
        {"by keys", CalibTrnsl(std::vector<int32_t>{1, 1}, nominal), true, false, {1}, CSL_BASE, true, byBase},
        {"no scope of the keys", CalibTrnsl(std::vector<int32_t>{1, 5}, nominal), true, false, {}, -1, false, nominal},
        {"nothing calibrated up to the root", CalibTrnsl(CSL_DOMAIN, Vector3(50, 150, 0)), true, false, {}, -1, false, Vector3(50, 150, 0)},
        {"outside every range", CalibTrnsl(CSL_DOMAIN, Vector3(0, 500, 0)), false, false, {}, -1, false, Vector3(0, 500, 0)},
        {"robot simulation", CalibTrnsl(CSL_DOMAIN, nominal), true, true, {1, 1}, CSL_DOMAIN, false, Vector3(-48, 149, -28.6)},
        {"simulation falls back to the root", CalibTrnsl(CSL_DOMAIN, Vector3(50, 150, 0)), true, true, {}, -1, false, Vector3(50, 150, 0)},
    };
    // Each case is copied, because translate writes its answer into the request.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.name);
        c.request.AllowScopeLevelFallB = c.fallback;
        c.request.UseRobotSimul = c.simulation;
        bed.engine.translate(c.request);
        EXPECT_EQ(c.keysAct, c.request.ScopeKeysAct);
        EXPECT_EQ(c.scopeAct, c.request.ScopeAct);
        EXPECT_EQ(c.calibrated, c.request.IsCalib);
        EXPECT_NEAR(c.result.X, c.request.XYZ_Calib.X, 1e-9);
        EXPECT_NEAR(c.result.Y, c.request.XYZ_Calib.Y, 1e-9);
    }
}

TEST(CalibrationEngineTest, RequiredLevelsOnBothSidesOfTheLimit)
{
    // The limit itself still counts as low: 13.0 less one is exactly 12.0.
    EXPECT_EQ(3, CalibScope::requiredLevels(13.0).CQLMR);
    EXPECT_EQ(0, CalibScope::requiredLevels(13.5).CQLMR);
    const CQL low = CalibScope::requiredLevels(0.0);
    // The enum values seen here are 3 for present, 0 for permanent service and -1 for none.
    EXPECT_EQ((std::vector<int32_t>{3, 0, -1}), (std::vector<int32_t>{low.CQLMR, low.CQLHC, low.CQLRCPE}));
}

// The bed's fit takes every mark below it, weighed as its base says, and fits the theta correction too.
TEST(CalibrationEngineTest, GlobalUpdateWithBaseWeights)
{
    Bed bed;
    Measure(bed.scope({1, 1}), RACK_11);
    // With three marks in each of two racks, six are valid; that is enough for the turn to be
    // fitted together with the theta correction.
    Measure(bed.scope({2, 2}), {Vector3(10, 240, -28.6), Vector3(140, 240, -28.6), Vector3(75, 350, -28.6)});
    // The weight is set on the drawer, not on the rack that holds the marks.
    bed.scope({2}).weights.Weight0 = 2.0;
    // The start is deliberately off by 0.001, so the fit has to move the correction back to zero.
    bed.engine.setStartRCP(RCP(0.001, 0.0), 1700000000u);
    EXPECT_EQ(CUR_UPDATE_OK, bed.engine.update(true));
    EXPECT_TRUE(bed.engine.rtc.UseParameters);
    EXPECT_TRUE(bed.engine.rtc.Adjust_RCP);
    EXPECT_TRUE(bed.engine.rtc.Adjusted_Phi);
    EXPECT_EQ(6, bed.engine.rtc.CalibPointCount_Valid);
    // Marks are collected in tree order: indices 0 to 2 belong to drawer 1 and keep weight 1,
    // while 3 to 5 belong to drawer 2 and get weight 2.
    EXPECT_EQ(2.0, bed.engine.rtc.points[5].weights.Weight0);
    EXPECT_EQ(1.0, bed.engine.rtc.points[0].weights.Weight0);
    // The marks were made with no theta correction: the fit finds none.
    EXPECT_NEAR(0.0, bed.engine.rtc.rcp.Theta_corr, 1e-6);
    // The sign is reversed because the stored transform leads from nominal to robot, while PHI
    // turns the other way.
    EXPECT_NEAR(-PHI, bed.engine.rtc.DHRobotTransform.Phi, 1e-5);
    // The racks themselves are not calibrated, yet all six marks count, since the bed's own
    // transform translates them.
    EXPECT_EQ(6, bed.engine.PointCountCal);
}

TEST(CalibrationEngineTest, SetTransformAndTexts)
{
    Bed bed;
    CalibScope& rack = bed.scope({1, 1});
    Measure(rack, RACK_11);
    NomToRobot given;
    given.set(0.0, 1.0, 0.0);
    rack.setTransform(given);
    // The given transform counts as a calibration without any fit having run.
    EXPECT_EQ(CUR_TRANSFORM_SET, rack.rtc.UpdRes);
    EXPECT_EQ(CS_OK, rack.CalibState);
    EXPECT_EQ(3, rack.PointCountCal);

    // The stamp is still 0, because setTransform does not touch it, and the result code for a
    // given transform is printed as UNKNOWN. The levels are -1 until evaluate is called.
    const std::string rackHead = "Scope (1, 1) [Domain_PhysRack] 'R1', S=0: \n| CalibTrnsl.Upd.Res.=UNKNOWN, CalibState=ok, RMSErrPos=" +
                                 DefaultFloatText(rack.RMSErrPos) + ", PointCountPos=3, RMSErrCal=" +
                                 DefaultFloatText(rack.RMSErrCal) + ", PointCountCal=3\n"
                                 "| CDS: CQLA=0,CQLMR=-1([INVALID]),CQLHC=-1([INVALID]),CQLRCPE=-1([INVALID])\n"
                                 "| _RCPE: N=0,Avg=RCP(Theta_corr=0deg,Radius_corr=0um),RMSDev=RCP(Theta_corr=0deg,Radius_corr=0um)";
    EXPECT_EQ(rackHead, rack.toString(1));
    // Detail 2 adds the range, the fit and the simulation after the same head.
    EXPECT_EQ(rackHead + "\n| RangeLo=(X=-150, Y=100, Z=0), RangeHi=(X=0, Y=230, Z=0)\n| RTC=(" + rack.rtc.toString() +
                  ")\n| RobotSimul.=NomToRobot(Phi=0, Off_x=0, Off_y=0), RobotSimulationMode=0",
              rack.toString(2));

    const std::string bedHead = "Scope () [Global] 'Bed', S=0: \n| CalibTrnsl.Upd.Res.=UNKNOWN, CalibState=UNKNOWN, "
                                "RMSErrPos=0, PointCountPos=0, RMSErrCal=0, PointCountCal=0";
    // The qualified call bypasses the engine's override and gives the root's text alone.
    EXPECT_EQ(bedHead, bed.engine.CalibScope::toString(1));
    const std::string all = bed.engine.toString(1);
    // Position 0 shows that the whole text begins with the root, directly followed by drawer 1.
    EXPECT_EQ(0u, all.find(bedHead + "\nScope (1) [Base_Drawer] 'D1', S=0: \n"));
    EXPECT_NE(std::string::npos, all.find("\n" + rackHead + "\nScope (1, 2) [Domain_PhysRack] 'R2'"));
    EXPECT_NE(std::string::npos, all.find("\nScope (2, 2) [Domain_PhysRack] 'R2'"));

    // A data set prints what each present origin holds.
    rack.cds.present[1] = true;
    rack.cds.evaluate(0, 0, 0);
    // Only the one present origin gets a block of its own; the closing result is printed besides
    // it.
    EXPECT_EQ("| CDS: CQLA=3,CQLMR=3(Present),CQLHC=3(Present),CQLRCPE=3(Present)\n"
              "| __using 'Perm/On-the-fly': CMRS_COH=0, CMRSAP_COH=0\n"
              "| __RCPE: N=0,Avg=RCP(Theta_corr=0deg,Radius_corr=0um),RMSDev=RCP(Theta_corr=0deg,Radius_corr=0um)\n"
              "| _RCPE: N=0,Avg=RCP(Theta_corr=0deg,Radius_corr=0um),RMSDev=RCP(Theta_corr=0deg,Radius_corr=0um)",
              rack.cds.toString("| "));
}

// The marks in use are those of every present origin, in origin order.
TEST(CalibrationEngineTest, ComputationalMarksFromThePresentOrigins)
{
    // A rack without a parent is enough here, as gathering its marks needs no tree.
    CalibScope rack(1, "R", CalibScope::DomainKind::PHYS_RACK);
    for (int32_t origin = 0; origin < CDS::ORIGIN_COUNT; ++origin)
    {
        // The origin serves as the mark's PID, and 50 more for the alternative pose, so each mark
        // tells where it came from.
        rack.cds.records[origin].points.NormPose.push_back(CMR(origin, Vector3(), 1, 100));
        rack.cds.records[origin].points.AltPose.push_back(CMR(origin + 50, Vector3(), 1, 100));
    }
    // Origin 1 comes before origin 3 in the result, so the first normal pose has PID 1 and the
    // second alternative pose has PID 53.
    rack.cds.present[3] = rack.cds.present[1] = true;
    rack.rebuildComputational();
    ASSERT_EQ(2u, rack.Computational.NormPose.size());
    EXPECT_EQ(1, rack.Computational.NormPose[0].PID);
    EXPECT_EQ(53, rack.Computational.AltPose[1].PID);
    std::vector<CMR> points;
    rack.collectPoints(true, points);
    // Two and not four: the alternative poses are not collected for the fit.
    EXPECT_EQ(2u, points.size());
}

TEST(CalibrationEngineTest, TheEngineIsOneBedScope)
{
    EXPECT_EQ(&RobotCalibrationEngine::instance(), &RobotCalibrationEngine::instance());
    EXPECT_EQ("Bed", RobotCalibrationEngine::instance().name);
    EXPECT_EQ(CSL_GLOBAL, RobotCalibrationEngine::instance().level);
}
}  // namespace
