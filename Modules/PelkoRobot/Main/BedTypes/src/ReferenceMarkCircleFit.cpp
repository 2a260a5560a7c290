/*
 * Fits the common centre of two circles of reference mark points by least squares and drops
 * outliers for a second fit. Method run loads the points into two sets, takes their mean as the
 * first centre and calls fitStep, which hands this object to the solver; the solver calls back
 * evaluateChi2 for each trial centre. After a converged fit, fitStep classifies the points, and
 * run applies that classification before it fits again. Status, centres and counts live in members
 * that each run resets, so one object can serve several runs, one after the other.
 */
#include "ReferenceMarkCircleFit.h"

#include "ColumnVector.h"
#include "LeastSquaresFit.h"
#include "Matrix.h"

#include <algorithm>
#include <cmath>

namespace
{
// Outlier handling and the solver's settings.
constexpr double keepFraction = 0.95;
constexpr double minKeepResidual = 0.1;
// One refit at most, hence no more than two fits in a run.
constexpr int32_t maxRefits = 1;
// Counted over both circles together: with 4 rejected points the refit takes place, with 5 the
// first result stands.
constexpr int32_t maxOutliers = 4;
constexpr int32_t maxEvaluations = 20;
constexpr int32_t maxDescentSteps = 20;
constexpr int32_t minDescentSteps = 0;
constexpr double relChangeThreshold = 0.001;
constexpr double parameterScale = 0.5;
// A fit has converged when the solver stopped on a criterion of its own (bits 2 to 7)...
constexpr int32_t convergedBits = 0xFC;
// ...without holding a parameter at its bound.
constexpr int32_t heldAtBoundBit = 0x2;
// The least number of used points that a fit needs is one more than this.
constexpr int32_t tooFewForFit = 3;
} // namespace

ReferenceMarkCircleFit::ReferenceMarkCircleFit(double radius, double maxCentreDeviationFactor, double rmsLimit)
    : mRadius(radius), mMaxCentreDeviationFactor(maxCentreDeviationFactor), mRmsLimit(rmsLimit)
{
}

const char* ReferenceMarkCircleFit::resultName(int32_t code)
{
    switch (code)
    {
    case To_Less_DataPointsForMean:
        return "To_Less_DataPointsForMean";
    case To_Less_DataPointsForFit:
        return "To_Less_DataPointsForFit";
    case Fit_No_Convergence:
        return "Fit_No_Convergence";
    case Fit_Converg_Center_Dev_Large:
        return "Fit_Converg_Center_Dev_Large";
    case Fit_Converg_Radius_Err_Large:
        return "Fit_Converg_Radius_Err_Large";
    case Fit_Converg_Ok:
        return "Fit_Converg_Ok";
    default:
        return "Unknown";
    }
}

// Returns the status of the last fit made. Null points or a count of zero or less are treated as
// an empty input and give To_Less_DataPointsForMean.
int32_t ReferenceMarkCircleFit::run(const ReferenceMarkPoint* points, int32_t count)
{
    mStatus = To_Less_DataPointsForMean;
    mRefitCount = 0;
    mInitialCentre = mCurrentMean = mLimitedCentre = mResultCentre = ODF_Vector2D{};
    mDeviation = 0.0;
    mRms = 0.0;
    mFlags = 0;
    mRejected = 0;
    if (points == nullptr || count <= 0)
    {
        count = 0;
    }
    // Loaded even when the count is 0, so that no points of an earlier run remain.
    mSet1.load(points, count);
    mSet0.load(points, count);
    double sumX = 0.0;
    double sumY = 0.0;
    int32_t used = 0;
    // The totals run on through both calls, giving one mean over the points of both circles.
    mSet1.sumUsed(sumX, sumY, used);
    mSet0.sumUsed(sumX, sumY, used);
    if (used == 0)
    {
        return mStatus;
    }
    // Stays fixed for the whole run: deviations are measured from here, also after a refit has
    // moved the current mean.
    mInitialCentre = ODF_Vector2D{sumX / used, sumY / used};
    mLimitedCentre = mResultCentre = mInitialCentre;
    fitStep();
    // Relies on the order of the result codes: those of converged fits must not be numbered below
    // Fit_Converg_Center_Dev_Large. A fit that was already good is refitted as well.
    while (mRefitCount < maxRefits && mStatus >= Fit_Converg_Center_Dev_Large && mRejected <= maxOutliers)
    {
        mSet1.applyClassification();
        mSet0.applyClassification();
        fitStep();
        ++mRefitCount;
    }
    return mStatus;
}

void ReferenceMarkCircleFit::fitStep()
{
    // The status is set to the failure of the coming stage before that stage runs, so the early
    // returns below leave the right code behind.
    mStatus = To_Less_DataPointsForFit;
    double sumX = 0.0;
    double sumY = 0.0;
    int32_t used = 0;
    mSet1.sumUsed(sumX, sumY, used);
    mSet0.sumUsed(sumX, sumY, used);
    // Without used points the initial centre stands in, which avoids a division by zero.
    mCurrentMean = used > 0 ? ODF_Vector2D{sumX / used, sumY / used} : mInitialCentre;
    mLimitedCentre = mResultCentre = mCurrentMean;
    mDeviation = 0.0;
    mRms = 0.0;
    mFlags = 0;
    mSet1.clearRadius();
    mSet0.clearRadius();
    if (used <= tooFewForFit)
    {
        return;
    }
    mStatus = Fit_No_Convergence;
    // From here on coordinates are relative to the mean. The solver can therefore start at (0, 0),
    // and its parameters are an offset from the mean, not a bed position.
    mSet1.relativeTo(mCurrentMean.x, mCurrentMean.y);
    mSet0.relativeTo(mCurrentMean.x, mCurrentMean.y);

    const std::vector<bool> freeMask{true, true};
    const std::vector<double> start{0.0, 0.0};
    const std::vector<double> lower{-2.0 * mRadius, -2.0 * mRadius};
    const std::vector<double> upper{2.0 * mRadius, 2.0 * mRadius};
    const std::vector<double> scales{parameterScale, parameterScale};
    LeastSquaresFit solver(this, freeMask, start, lower, upper, scales, maxEvaluations, maxDescentSteps,
                           minDescentSteps, relChangeThreshold, mRmsLimit);
    solver.fit();
    mFlags = solver.status();
    // For example, flags 0x04 pass, 0x06 fail because a parameter sits at its bound, and 0x01
    // fails because no convergence bit is set. On failure the mean remains as the result centre.
    if ((mFlags & convergedBits) == 0 || (mFlags & heldAtBoundBit) != 0)
    {
        return;
    }

    const ODF_Vector2D offset{solver.bestParameters().at(0), solver.bestParameters().at(1)};
    const ODF_Vector2D fitted{mCurrentMean.x + offset.x, mCurrentMean.y + offset.y};
    mDeviation = std::hypot(fitted.x - mInitialCentre.x, fitted.y - mInitialCentre.y);
    // With radius 3 and factor 0.5 the limit is 1.5; a first fit landing 2.0 from the initial
    // centre has its offset scaled by 0.75.
    const double maxDeviation = mMaxCentreDeviationFactor * mRadius;
    // Keeps the division below from running with zero.
    if (mDeviation == 0.0)
    {
        mLimitedCentre = mCurrentMean;
    }
    else
    {
        // A centre too far away is pulled back along its offset to the largest deviation; one within
        // reach stays where the fit put it.
        const double factor = std::min(1.0, maxDeviation / mDeviation);
        mLimitedCentre = ODF_Vector2D{mCurrentMean.x + offset.x * factor, mCurrentMean.y + offset.y * factor};
    }
    mResultCentre = mLimitedCentre;
    mRms = solver.rmsChi();
    // Negated so that a deviation equal to the limit, or one that is not a number, also counts as
    // too large.
    if (!(mDeviation < maxDeviation))
    {
        mStatus = Fit_Converg_Center_Dev_Large;
    }
    else if (mRms < mRmsLimit)
    {
        mStatus = Fit_Converg_Ok;
        mResultCentre = fitted;
    }
    else
    {
        mStatus = Fit_Converg_Radius_Err_Large;
    }

    const double grossOutlierLimit = 2.0 * mRmsLimit;
    // Evaluated again at the final offset, as the solver's last trial may have been at another one
    // and classify is given no centre of its own.
    mSet1.evaluate(offset.x, offset.y);
    mSet0.evaluate(offset.x, offset.y);
    mSet1.classify(grossOutlierLimit, keepFraction, minKeepResidual);
    mSet0.classify(grossOutlierLimit, keepFraction, minKeepResidual);
    // Points are just classified and counted here; run applies the result if it goes on to a
    // refit.
    mRejected = mSet1.rejectedCount() + mSet0.rejectedCount();
}

// The solver's callback: returns chi-square at a trial offset and fills the matrix and vector for
// its next step. The list of indices is ignored, since fitStep leaves both parameters free.
double ReferenceMarkCircleFit::evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>&,
                                            Matrix& alpha, ColumnVector& beta)
{
    const double a = parameters.at(0);
    const double b = parameters.at(1);
    const double squares = mSet1.evaluate(a, b) + mSet0.evaluate(a, b);
    const int32_t used = mSet1.usedCount() + mSet0.usedCount();
    if (used == 0)
    {
        return 0.0;
    }
    // Chi-square is the mean over the points of both circles, so each circle's matrix and vector count
    // by its share of the points: a circle that lost outliers weighs less. With equally many points on
    // both circles this is half the plain sum, which gives the same steps.
    const double weight1 = static_cast<double>(mSet1.usedCount()) / used;
    const double weight0 = static_cast<double>(mSet0.usedCount()) / used;
    for (int32_t r = 0; r < 2; ++r)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            // Each set stores its 2 by 2 matrix row by row, so element (1, 0) is at index 2. With
            // 6 and 4 used points the weights are 0.6 and 0.4.
            alpha.element(r, c) = weight1 * mSet1.matrix()[r * 2 + c] + weight0 * mSet0.matrix()[r * 2 + c];
        }
        beta[r] = weight1 * mSet1.vector()[r] + weight0 * mSet0.vector()[r];
    }
    return squares / used;
}
