/*
 * Checks the least-squares fit in RTC that maps nominal bed points onto measured ones, the
 * NomToRobot transform it yields, and RCPE's estimate of the robot parameters from marks seen in
 * both poses. Synthetic marks are generated from a known turn, offset or RCP, so each expected
 * value is known beforehand. Most fit tests go through one helper that prepares and runs an RTC;
 * the test then reads the result code, transform, counts and masks from its public fields. The
 * estimate tests fill a CMRC pairwise and pass it to RCPE.
 */
#include "Angles.h"
#include "CMRC.h"
#include "CalibFixtures.h"
#include "LeastSquaresFit.h"
#include "NomToRobot.h"
#include "RCPE.h"
#include "RTC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Half a degree in radians, about 0.0087266.
constexpr double PHI = 0.5 / 180.0 * 3.141592653589793;

// Prepares the fit completely before running it: reset, then points, then the RCP choice. The
// return value is the CalibUpdateResult code, which RTC also keeps in UpdRes.
int32_t Fit(RTC& fit, const std::vector<CMR>& points, bool adjustRCP = false, const RCP& rcp = RCP())
{
    fit.reset(20);
    fit.setPoints(points);
    fit.setAdjustRCP(adjustRCP, rcp);
    return fit.fit();
}

// Marks measured by a robot that stands turned and offset give that transform back, inverted to map
// the nominal bed onto the robot's points.
TEST(TransformFitTest, RecoversAKnownTransform)
{
    RTC fit;
    const std::vector<CMR> marks = MeasuredMarks(BedPoints(), PHI, 1.2, -0.7);
    EXPECT_EQ(CUR_UPDATE_OK, Fit(fit, marks));
    EXPECT_TRUE(fit.isCalibrated());
    // The bound is the 20 that Fit passes to reset.
    EXPECT_LE(fit.fitter->evaluationCount(), 20);
    NomToRobot expected;
    expected.setFromFit(PHI, 1.2, -0.7);
    EXPECT_NEAR(expected.Phi, fit.DHRobotTransform.Phi, 1e-6);
    EXPECT_NEAR(expected.Off_x, fit.DHRobotTransform.Off_x, 1e-6);
    EXPECT_NEAR(expected.Off_y, fit.DHRobotTransform.Off_y, 1e-6);
    for (size_t i = 0; i < marks.size(); ++i)
    {
        // The transform runs from nominal to robot: applied to XYZ_Nom it must land on XYZ_Act,
        // not the other way round.
        const Vector3 robot = fit.DHRobotTransform.apply(marks[i].XYZ_Nom);
        EXPECT_NEAR(marks[i].XYZ_Act.X, robot.X, 1e-6) << i;
        EXPECT_NEAR(marks[i].XYZ_Act.Y, robot.Y, 1e-6) << i;
        EXPECT_NEAR(0.0, fit.residuals[i], 1e-6) << i;
    }
}

// Unmeasured points take no part; one measured point is too few and the fitter is not made.
TEST(TransformFitTest, FewerThanTwoMeasuredPointsAreTooFew)
{
    RTC fit;
    std::vector<CMR> marks = MeasuredMarks(BedPoints(), PHI, 1.2, -0.7);
    // Starting at 1 leaves mark 0 measured, so the total count stays 5 while the valid count drops
    // to 1.
    for (size_t i = 1; i < marks.size(); ++i)
        marks[i].CS = CS_NONE;
    EXPECT_EQ(CUR_TOOLESSPOINTS, Fit(fit, marks));
    EXPECT_EQ(nullptr, fit.fitter);
    EXPECT_EQ(5, fit.CalibPointCount);
    EXPECT_EQ(1, fit.CalibPointCount_Valid);
    EXPECT_FALSE(fit.isCalibrated());
    EXPECT_EQ(NomToRobot().toString(), fit.DHRobotTransform.toString());
}

// With the theta correction adjusted the rotation is fitted only from four measured points on.
TEST(TransformFitTest, RotationWithTheThetaCorrectionNeedsFourPoints)
{
    struct Case
    {
        size_t points;
        bool adjustRCP;
        bool adjustedPhi;
        // Bit 0 follows adjustedPhi and bit 3 follows adjustRCP; bits 1 and 2 are set in every
        // case. Three points with RCP give 0xE, the fourth point adds bit 0 for 0xF, and without
        // RCP two points give 0x7.
        uint32_t mask;
    };
    for (const Case& c : {Case{2, true, false, 0xE}, Case{3, true, false, 0xE}, Case{4, true, true, 0xF},
                          Case{2, false, true, 0x7}})
    {
        SCOPED_TRACE(c.points);
        RTC fit;
        std::vector<CMR> marks = MeasuredMarks(BedPoints(), 0.0, 0.5, 0.5);
        marks.resize(c.points);
        Fit(fit, marks, c.adjustRCP);
        EXPECT_EQ(c.adjustedPhi, fit.Adjusted_Phi);
        EXPECT_EQ(c.mask, fit.freeMask);
    }
}

// A fit that pushes a parameter to its bound deviates too much; one that never converges is singular;
// neither changes the transform or the parameters.
TEST(TransformFitTest, JudgingTheFitsEnd)
{
    struct Case
    {
        const char* name;
        double tx;
        int32_t result;
    };
    for (const Case& c : {Case{"within bounds", 1.2, CUR_UPDATE_OK}, Case{"offset beyond 10 mm", 15.0, CUR_DEVIATIONTOOLARGE},
                          Case{"no convergence", NAN, CUR_POINTSSINGULAR}})
    {
        SCOPED_TRACE(c.name);
        RTC fit;
        // The RCP differs from the default so that a failed fit which reset the parameters,
        // instead of leaving them alone, would show in the text comparison below.
        EXPECT_EQ(c.result, Fit(fit, MeasuredMarks(BedPoints(), PHI, c.tx, 0.0), false, RCP(0.001, 20.0)));
        EXPECT_EQ(c.result, fit.UpdRes);
        EXPECT_EQ(fit.fitter->status(), fit.StopCond);
        if (c.result != CUR_UPDATE_OK)
        {
            EXPECT_EQ(NomToRobot().toString(), fit.DHRobotTransform.toString());
            EXPECT_EQ(RCP(0.001, 20.0).toString(), fit.rcp.toString());
        }
    }
}

// Compares the whole text after a fit that ends at a bound. Since 7 reads the same in decimal and
// hexadecimal, StopCond is then overwritten with 0x1AB, which must appear as lower-case "1ab"
// without a prefix. Finally, a transform given by hand counts as calibrated even though the fit
// before it was rejected.
TEST(TransformFitTest, FitTextWithStopBitsInHexadecimal)
{
    RTC fit;
    Fit(fit, MeasuredMarks(BedPoints(), PHI, 15.0, 0.0));
    ASSERT_EQ(0x7, fit.StopCond);
    EXPECT_EQ(" RTC(CalibPointCount=5, CalibPointCount_Valid=5, UseParameters=0, Adjust_Phi=1, Adjust_RCP=0\n"
              " Adjusted_Phi=1, StopCond=7, CalibTrnsl.Upd.Res.=DEVIATIONTOOLARGE\n"
              " DHRobotTransform=NomToRobot(Phi=0, Off_x=0, Off_y=0)\n"
              " RCP=RCP(Theta_corr=0deg,Radius_corr=0um))",
              fit.toString());
    fit.StopCond = 0x1AB;
    EXPECT_NE(std::string::npos, fit.toString().find("StopCond=1ab,"));
    NomToRobot given;
    given.set(0.01, 1, 2);
    fit.setTransform(given);
    EXPECT_EQ(CUR_TRANSFORM_SET, fit.UpdRes);
    EXPECT_TRUE(fit.isCalibrated());
}

// The weight matrix weighs the residual along a direction and across it.
TEST(TransformFitTest, DirectionalWeightsOnlyWithParameters)
{
    std::vector<CMR> marks = MeasuredMarks(BedPoints(), PHI, 1.2, -0.7);
    // The direction has length 2 on purpose: the expected matrix holds 3, not 6, so the direction
    // is normalised before it is weighted.
    marks[0].weights.Weight_Dir0 = Vector3(0, 2, 0);
    marks[0].weights.Weight0 = 3.0;
    marks[0].weights.Weight1 = 0.5;
    for (bool use : {false, true})
    {
        RTC fit;
        fit.reset(20);
        fit.setPoints(marks);
        fit.setUseParameters(use);
        fit.fit();
        ASSERT_EQ(5u, fit.weightMatrices.size());
        // Row by row: Weight0 times the unit direction (0, 1) gives (0, 3), and Weight1 times its
        // perpendicular (-1, 0) gives (-0.5, 0). Without parameters the matrix is the identity,
        // whatever weights the mark carries.
        const std::array<double, 4> expected = use ? std::array<double, 4>{0, 3, -0.5, 0} : std::array<double, 4>{1, 0, 0, 1};
        EXPECT_EQ(expected, fit.weightMatrices[0]) << use;
    }
}

// The fit describes robot to nominal, so setFromFit stores the inverse and Phi changes sign.
// Applying the transform and then going back, once by hand and once through its inverse member,
// must return the nominal x and y; z passes through unchanged, and a default transform is the
// identity.
TEST(TransformFitTest, NomToRobotIsTheInverseOfTheFittedTransform)
{
    NomToRobot transform;
    transform.setFromFit(PHI, 1.2, -0.7);
    EXPECT_DOUBLE_EQ(-PHI, transform.Phi);
    const Vector3 nominal(40, 200, -28.6);
    const Vector3 robot = transform.apply(nominal);
    // Back with the fitted transform: R(phi) robot + t.
    EXPECT_NEAR(nominal.X, std::cos(PHI) * robot.X - std::sin(PHI) * robot.Y + 1.2, 1e-12);
    EXPECT_NEAR(nominal.Y, std::sin(PHI) * robot.X + std::cos(PHI) * robot.Y - 0.7, 1e-12);
    EXPECT_DOUBLE_EQ(nominal.Z, robot.Z);
    const Vector4 back = transform.inverse.TransformPoint(Vector4(robot.X, robot.Y, robot.Z));
    EXPECT_NEAR(nominal.X, back.X, 1e-12);
    EXPECT_NEAR(nominal.Y, back.Y, 1e-12);
    EXPECT_EQ(nominal, NomToRobot().apply(nominal));

    NomToRobot given;
    // Unlike setFromFit, set keeps the values as given, without inverting them. It takes radians,
    // while the text shows degrees.
    given.set(DegToRad(2.5), -1.5, 0.25);
    EXPECT_EQ("NomToRobot(Phi=2.5, Off_x=-1.5, Off_y=0.25)", given.toString());
}

// A mark measured in both poses gives the parameters of the robot that measured it.
TEST(TransformFitTest, EstimateFromMarksMeasuredInBothPoses)
{
    const RCP robot(0.002, 150.0);
    CMRC points("both");
    const Vector3 nominal(110, 200, -28.6);
    points.NormPose.push_back(MeasuredMark(1, nominal, 0, 0, 0, robot, false));
    points.AltPose.push_back(MeasuredMark(51, nominal, 0, 0, 0, robot, true));
    // A second pair with an unmeasured alternative pose is not used.
    points.NormPose.push_back(MeasuredMark(2, Vector3(-110, 200, -28.6), 0, 0, 0, robot, false));
    // A record built with this constructor starts as CS NONE, which is what excludes the pair; the
    // list entry is still needed to keep both lists the same length.
    points.AltPose.push_back(CMR(52, Vector3(-110, 200, -28.6), 1.5, 100));

    RCPE estimate;
    estimate.estimate(points);
    EXPECT_EQ("both", estimate.name);
    ASSERT_EQ(1, estimate.N);
    // The flags cover every pair, used or not, whereas N counts the used ones.
    EXPECT_EQ((std::vector<bool>{true, false}), estimate.used);
    EXPECT_NEAR(robot.Theta_corr, estimate.Avg.Theta_corr, 1e-9);
    EXPECT_NEAR(robot.Radius_corr, estimate.Avg.Radius_corr, 1e-6);
    // With a single used pair the average is that pair's own deviation, and the spread around it
    // is zero.
    EXPECT_EQ(estimate.deviations[0].toString(), estimate.Avg.toString());
    EXPECT_EQ(RCP().toString(), estimate.RMSDev.toString());
    // The detailed text lists the used pair's two records and its deviation; the unused second
    // pair does not appear.
    EXPECT_EQ("> RCPE: N=1,Avg=" + estimate.Avg.toString() + ",RMSDev=" + RCP().toString() + "\n" +
                  points.NormPose[0].toString("> |.") + "\n" + points.AltPose[0].toString("> |.") + "\n> -" +
                  estimate.deviations[0].toString(),
              estimate.toString("> ", true));

    // Estimating again on the same object must start afresh: with no usable pair left, N, Avg and
    // RMSDev return to their defaults and the detail lines vanish even though they are requested.
    points.AltPose[0].CS = CS_NONE;
    estimate.estimate(points);
    EXPECT_EQ(0, estimate.N);
    EXPECT_EQ("RCPE: N=0,Avg=" + RCP().toString() + ",RMSDev=" + RCP().toString(), estimate.toString("", true));
}

// The RMS deviation is taken per component over the used pairs.
TEST(TransformFitTest, EstimateDeviationOverTwoPairs)
{
    CMRC points("two");
    const RCP first(0.002, 100.0);
    const RCP second(0.004, 300.0);
    for (const auto& [rcp, x] : {std::pair{first, 110.0}, std::pair{second, -110.0}})
    {
        // Both pairs carry PIDs 1 and 51, yet both count: records are paired by list position, not
        // by PID.
        points.NormPose.push_back(MeasuredMark(1, Vector3(x, 200, -28.6), 0, 0, 0, rcp, false));
        points.AltPose.push_back(MeasuredMark(51, Vector3(x, 200, -28.6), 0, 0, 0, rcp, true));
    }
    RCPE estimate;
    estimate.estimate(points);
    ASSERT_EQ(2, estimate.N);
    EXPECT_NEAR(0.003, estimate.Avg.Theta_corr, 1e-9);
    EXPECT_NEAR(200.0, estimate.Avg.Radius_corr, 1e-6);
    // The values 0.002 and 0.004 lie 0.001 either side of their mean 0.003. Dividing the squared
    // sum by N = 2 gives 0.001; dividing by N - 1 would give about 0.0014. Likewise, radii 100 and
    // 300 give mean 200 and deviation 100.
    EXPECT_NEAR(0.001, estimate.RMSDev.Theta_corr, 1e-9);
    EXPECT_NEAR(100.0, estimate.RMSDev.Radius_corr, 1e-6);
}
}  // namespace
