/*
 * Checks the circle fit on marks computed from a known centre and radii, so that each expected
 * value follows from the input. AddCircle appends the points of one set, ConcentricMark joins an
 * outer circle of set 1 with an inner one of set 0, and FitPoints hands the vector over as pointer
 * and count. The tests then read result code, centre, radii and counters from the fit object,
 * which keeps them until its next run.
 */
#include "ReferenceMarkCircleFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

// count points on the circle (centre, radius) of the set, from the start angle over the span (degrees),
// each moved outwards by the next of the radial errors in turn.
void AddCircle(std::vector<ReferenceMarkPoint>& points, int32_t setId, double cx, double cy, double radius,
               int count, double startDegrees = 0.0, double spanDegrees = 360.0,
               const std::vector<double>& radialErrors = {0.0})
{
    // A full circle is divided by count, so that the last point does not fall on the first: 9
    // points stand 40 degrees apart. An open arc is divided by count - 1 to have a point on both
    // ends: 9 points over 180 degrees stand 22.5 apart. An arc therefore needs at least two
    // points.
    const double step = spanDegrees >= 360.0 ? spanDegrees / count : spanDegrees / (count - 1);
    for (int i = 0; i < count; ++i)
    {
        const double angle = (startDegrees + i * step) * pi / 180.0;
        // The errors repeat when there are more points than entries: {0.1, -0.1} on 9 points puts
        // five outside the circle and four inside.
        const double r = radius + radialErrors[static_cast<size_t>(i) % radialErrors.size()];
        ReferenceMarkPoint point;
        point.setId = setId;
        // Taken before the push, so the numbering runs on over a second circle and no two points
        // of a mark share an index.
        point.index = static_cast<int32_t>(points.size());
        point.x = cx + r * std::cos(angle);
        point.y = cy + r * std::sin(angle);
        points.push_back(point);
    }
}

std::vector<ReferenceMarkPoint> ConcentricMark(double cx = 10.0, double cy = 20.0)
{
    std::vector<ReferenceMarkPoint> points;
    // With steps of 40 degrees, the starts at 5 and 25 put the inner points midway between the
    // outer ones.
    AddCircle(points, 1, cx, cy, 4.0, 9, 5.0);
    AddCircle(points, 0, cx, cy, 3.0, 9, 25.0);
    return points;
}

int32_t FitPoints(ReferenceMarkCircleFit& fit, const std::vector<ReferenceMarkPoint>& points)
{
    return fit.run(points.data(), static_cast<int32_t>(points.size()));
}
} // namespace

TEST(ReferenceMarkCircleFitTest, ResultCodesHaveTheirNames)
{
    const char* const names[] = {"Unknown",
                                 "To_Less_DataPointsForMean",
                                 "To_Less_DataPointsForFit",
                                 "Fit_No_Convergence",
                                 "Fit_Converg_Center_Dev_Large",
                                 "Fit_Converg_Radius_Err_Large",
                                 "Fit_Converg_Ok",
                                 "Unknown"};
    // Codes 0 and 7 lie just outside the six results and must both fall back to the unknown name.
    for (int32_t code = 0; code <= 7; ++code)
    {
        EXPECT_STREQ(ReferenceMarkCircleFit::resultName(code), names[code]);
    }
}

TEST(ReferenceMarkCircleFitTest, TooFewPoints)
{
    // The arguments are the expected radius, the factor that turns it into the largest centre
    // deviation (1.0 x 4 here) and the residual limit.
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    EXPECT_EQ(fit.run(nullptr, 0), ReferenceMarkCircleFit::To_Less_DataPointsForMean);
    std::vector<ReferenceMarkPoint> points = ConcentricMark();
    EXPECT_EQ(fit.run(points.data(), 0), ReferenceMarkCircleFit::To_Less_DataPointsForMean);
    EXPECT_EQ(fit.run(points.data(), -3), ReferenceMarkCircleFit::To_Less_DataPointsForMean);
    for (ReferenceMarkPoint& point : points)
    {
        // Points of a set other than 0 and 1 do not count, so a full vector still ends like an
        // empty one.
        point.setId = 2;
    }
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::To_Less_DataPointsForMean);
    EXPECT_EQ(fit.resultCentre(), ODF_Vector2D{});

    std::vector<ReferenceMarkPoint> three;
    AddCircle(three, 1, 10.0, 20.0, 4.0, 3);
    EXPECT_EQ(FitPoints(fit, three), ReferenceMarkCircleFit::To_Less_DataPointsForFit);
    // Three points give a mean but no fit, so the result stays at that mean.
    EXPECT_NEAR(fit.resultCentre().x, fit.initialCentre().x, 1e-12);
    EXPECT_EQ(fit.refitCount(), 0);
}

TEST(ReferenceMarkCircleFitTest, ConcentricCirclesGiveTheirCentreAndRadii)
{
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    EXPECT_EQ(FitPoints(fit, ConcentricMark()), ReferenceMarkCircleFit::Fit_Converg_Ok);
    EXPECT_NEAR(fit.resultCentre().x, 10.0, 1e-3);
    EXPECT_NEAR(fit.resultCentre().y, 20.0, 1e-3);
    EXPECT_NEAR(fit.meanRadius1(), 4.0, 1e-3);
    EXPECT_NEAR(fit.meanRadius0(), 3.0, 1e-3);
    EXPECT_LT(fit.rmsResidual(), 0.05);
    EXPECT_EQ(fit.rejectedCount(), 0);
    EXPECT_LE(fit.refitCount(), 1);
}

TEST(ReferenceMarkCircleFitTest, OutliersAreDroppedByTheRefit)
{
    // One edge point off each circle by 1: the first fit misses the residual limit of 0.2 and marks
    // both as gross outliers (above 0.4), the refit without them is exact.
    std::vector<ReferenceMarkPoint> points = ConcentricMark();
    // With the centre held, this point lifts the mean outer radius to (9 x 4 + 5) / 10 = 4.1,
    // which leaves nine residuals of 0.1 and one of 0.9, an RMS of 0.3.
    AddCircle(points, 1, 10.0, 20.0, 5.0, 1, 100.0);
    AddCircle(points, 0, 10.0, 20.0, 2.0, 1, 200.0);
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.2);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_Converg_Ok);
    EXPECT_EQ(fit.refitCount(), 1);
    EXPECT_EQ(fit.rejectedCount(), 2);
    EXPECT_NEAR(fit.resultCentre().x, 10.0, 1e-3);
    EXPECT_NEAR(fit.resultCentre().y, 20.0, 1e-3);
    EXPECT_NEAR(fit.meanRadius1(), 4.0, 1e-3);
    EXPECT_NEAR(fit.meanRadius0(), 3.0, 1e-3);
}

TEST(ReferenceMarkCircleFitTest, CirclesOfDifferentPointCountsConvergeAfterTheRefit)
{
    // Both outliers lie on the outer circle: the refit fits 6 outer and 9 inner points.
    std::vector<ReferenceMarkPoint> points;
    // The 0.3 errors sit at the fourth and seventh point. With the centre held, the mean radius
    // becomes 4.075, so those two are off by 0.225 and the others by about 0.075.
    AddCircle(points, 1, -5.0, 7.5, 4.0, 8, 10.0, 360.0, {0.0, 0.004, -0.004, 0.3, 0.0, 0.0, 0.3, 0.0});
    AddCircle(points, 0, -5.0, 7.5, 3.0, 9, 30.0, 360.0, {0.0, 0.004, -0.004});
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_Converg_Ok);
    EXPECT_EQ(fit.refitCount(), 1);
    EXPECT_NEAR(fit.resultCentre().x, -5.0, 0.01);
    EXPECT_NEAR(fit.resultCentre().y, 7.5, 0.01);
}

TEST(ReferenceMarkCircleFitTest, ASingleCircleIsFittedOnItsOwn)
{
    std::vector<ReferenceMarkPoint> points;
    AddCircle(points, 0, 3.0, -2.0, 3.5, 10, 40.0, 200.0);
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_Converg_Ok);
    EXPECT_NEAR(fit.resultCentre().x, 3.0, 1e-3);
    EXPECT_NEAR(fit.resultCentre().y, -2.0, 1e-3);
    EXPECT_NEAR(fit.meanRadius0(), 3.5, 1e-3);
    // No point of set 1 was given, so its radius must stay exactly zero instead of being derived
    // from the other circle.
    EXPECT_EQ(fit.meanRadius1(), 0.0);
}

TEST(ReferenceMarkCircleFitTest, AWithinReachCentreWithLargeResidualsStaysAtTheFittedCentre)
{
    // Half circles with radial scatter: the points' mean lies about 2 away from the centre, well within
    // the largest deviation of 4, but the residual is above the limit.
    std::vector<ReferenceMarkPoint> points;
    AddCircle(points, 1, 10.0, 20.0, 4.0, 9, 0.0, 180.0, {0.0, 0.2, -0.2});
    AddCircle(points, 0, 10.0, 20.0, 3.0, 9, 0.0, 180.0, {0.1, -0.1});
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_Converg_Radius_Err_Large);
    EXPECT_GT(fit.rmsResidual(), 0.05);
    EXPECT_GT(fit.centreDeviation(), 1.5);
    EXPECT_LT(fit.centreDeviation(), 4.0);
    // Not pushed beyond the fitted centre: the result is the fitted centre, near the true one.
    EXPECT_NEAR(std::hypot(fit.resultCentre().x - fit.initialCentre().x, fit.resultCentre().y - fit.initialCentre().y),
                fit.centreDeviation(), 1e-9);
    EXPECT_EQ(fit.limitedCentre(), fit.resultCentre());
    EXPECT_NEAR(fit.resultCentre().x, 10.0, 0.05);
    EXPECT_NEAR(fit.resultCentre().y, 20.0, 0.05);
}

TEST(ReferenceMarkCircleFitTest, ACentreTooFarAwayIsLimitedAlongItsOffset)
{
    std::vector<ReferenceMarkPoint> points;
    AddCircle(points, 1, 10.0, 20.0, 4.0, 9, 0.0, 180.0);
    AddCircle(points, 0, 10.0, 20.0, 3.0, 9, 0.0, 180.0);
    ReferenceMarkCircleFit fit(4.0, 0.1, 0.05);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_Converg_Center_Dev_Large);
    EXPECT_NEAR(fit.centreDeviation(), fit.initialCentre().y - 20.0, 1e-3);
    // At the largest deviation, 0.1 x 4, from the mean, towards the fitted centre.
    EXPECT_NEAR(fit.resultCentre().x, 10.0, 1e-6);
    // The nine sines add up to about 5.03, which puts the mean 5.03 / 9 x 3.5 = 1.96 above the
    // true centre. Only 0.4 of that may be used, so y ends near 21.56 and not at 20.
    EXPECT_NEAR(fit.resultCentre().y, fit.initialCentre().y - 0.4, 1e-6);
    EXPECT_EQ(fit.refitCount(), 1);
}

TEST(ReferenceMarkCircleFitTest, ACentreBeyondTheBoundsDoesNotConverge)
{
    // The expected radius of 0.5 bounds the offset to 1, but the centre lies about 2 from the mean.
    std::vector<ReferenceMarkPoint> points;
    AddCircle(points, 1, 10.0, 20.0, 4.0, 9, 0.0, 180.0);
    AddCircle(points, 0, 10.0, 20.0, 3.0, 9, 0.0, 180.0);
    // The factor of 10 allows a deviation of 5, so it is the bound on the offset that stops this
    // fit, not the deviation check.
    ReferenceMarkCircleFit fit(0.5, 10.0, 0.05);
    EXPECT_EQ(FitPoints(fit, points), ReferenceMarkCircleFit::Fit_No_Convergence);
    EXPECT_NE(fit.solverFlags() & 0x2, 0);
    EXPECT_EQ(fit.resultCentre(), fit.initialCentre());
    EXPECT_EQ(fit.refitCount(), 0);
}

TEST(ReferenceMarkCircleFitTest, ARunForgetsTheResultsOfTheLastOne)
{
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    FitPoints(fit, ConcentricMark());
    std::vector<ReferenceMarkPoint> three;
    // Three points end the run before the fit, so any radius, residual or flag left from the first
    // run would show up below.
    AddCircle(three, 1, 0.0, 0.0, 4.0, 3);
    EXPECT_EQ(FitPoints(fit, three), ReferenceMarkCircleFit::To_Less_DataPointsForFit);
    EXPECT_EQ(fit.meanRadius1(), 0.0);
    EXPECT_EQ(fit.meanRadius0(), 0.0);
    EXPECT_EQ(fit.rmsResidual(), 0.0);
    EXPECT_EQ(fit.solverFlags(), 0);
    EXPECT_EQ(fit.rejectedCount(), 0);
}
