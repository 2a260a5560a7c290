/*
 * Holds the edge points of one scanned circle and does that circle's part of a least-squares
 * centre fit with outlier removal. After load, relativeTo expresses the points against a reference
 * centre, and evaluate then computes the distances, residuals and the terms of one Newton step for
 * a trial offset (a, b). classify depends on the residuals of the last evaluate, and its verdicts
 * take effect in sums and fits only once applyClassification has run. Input coordinates stay
 * unchanged throughout, so the reference can be moved at will.
 */
#include "CirclePointSet.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CirclePointSet::load(const ReferenceMarkPoint* points, int32_t count)
{
    // Results of an earlier scan are dropped along with its points; a count of zero or less leaves
    // an empty set.
    mPoints.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        if (points[i].setId == mSetId)
        {
            mPoints.push_back({points[i].x, points[i].y, USED, 0, points[i].x, points[i].y, 0.0, 0.0});
        }
    }
    mUsedCount = static_cast<int32_t>(mPoints.size());
    mMeanRadius = 0.0;
    std::fill(std::begin(mMatrix), std::end(mMatrix), 0.0);
    std::fill(std::begin(mVector), std::end(mVector), 0.0);
    mLargestResidual = 0.0;
    mKeptCount = 0;
    mRejectedCount = 0;
}

// Adds to the caller's totals without resetting them, so several circles can be summed into one
// common mean; the caller sets the start values.
void CirclePointSet::sumUsed(double& sumX, double& sumY, int32_t& used) const
{
    for (const Point& point : mPoints)
    {
        if (point.useState == USED)
        {
            sumX += point.inputX;
            sumY += point.inputY;
            ++used;
        }
    }
}

void CirclePointSet::relativeTo(double centreX, double centreY)
{
    for (Point& point : mPoints)
    {
        // Starts from the input position, not from the last relative one, so repeated calls do not
        // add up their shifts. Dropped points are shifted too.
        point.x = point.inputX - centreX;
        point.y = point.inputY - centreY;
    }
}

// Minimises the mean of (d - r)² over the used points, with r the mean distance. mVector is minus
// half the gradient of that mean and mMatrix half its second derivative, so solving mMatrix * step
// = mVector gives the change to (a, b). Returned is the sum of the squares, not their mean.
double CirclePointSet::evaluate(double a, double b)
{
    double sumD = 0.0;
    double sumU = 0.0;
    double sumV = 0.0;
    double sumUu = 0.0;
    double sumVv = 0.0;
    double sumUv = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    int32_t used = 0;
    for (Point& point : mPoints)
    {
        if (point.useState != USED)
        {
            continue;
        }
        ++used;
        sumX += point.x;
        sumY += point.y;
        const double dx = point.x - a;
        const double dy = point.y - b;
        const double d = std::sqrt(dx * dx + dy * dy);
        point.distance = d;
        sumD += d;
        if (d == 0.0)
        {
            // A point at the centre has no direction: it counts u = v = 1 and bends nothing.
            sumU += 1.0;
            sumV += 1.0;
            continue;
        }
        const double u = dx / d;
        const double v = dy / d;
        sumU += u;
        sumV += v;
        sumUu += u * u / d;
        sumVv += v * v / d;
        sumUv += u * v / d;
    }
    mUsedCount = used;
    // With no used point the divisor 1 avoids 0/0: the radius and the sum of squares are 0,
    // mMatrix is the identity and mVector is (-a, -b).
    const double n = used > 0 ? static_cast<double>(used) : 1.0;
    const double radius = used > 0 ? sumD / n : 0.0;
    const double meanU = sumU / n;
    const double meanV = sumV / n;
    const double suu = sumUu / n;
    const double svv = sumVv / n;
    const double suv = sumUv / n;
    // The step towards this circle's own centre estimate (mean position - mean radius x mean direction).
    // The mean position counts: after outliers are dropped from one circle, the circles' means no longer
    // coincide with the estimate the points are expressed against, and without it the fit would walk
    // towards a point that is no minimum of the residual and not converge.
    mVector[0] = sumX / n - (meanU * radius + a);
    mVector[1] = sumY / n - (meanV * radius + b);
    mMatrix[0] = 1.0 - meanU * meanU - radius * svv;
    mMatrix[1] = radius * suv - meanU * meanV;
    mMatrix[2] = mMatrix[1];
    mMatrix[3] = 1.0 - meanV * meanV - radius * suu;
    double squares = 0.0;
    // A second pass, because the mean radius is known only once every distance is in. Dropped
    // points keep their old residual.
    for (Point& point : mPoints)
    {
        if (point.useState == USED)
        {
            point.residual = std::fabs(point.distance - radius);
            squares += (point.distance - radius) * (point.distance - radius);
        }
    }
    mMeanRadius = radius;
    return squares;
}

void CirclePointSet::classify(double grossLimit, double keepFraction, double minKeep)
{
    mLargestResidual = 0.0;
    for (const Point& point : mPoints)
    {
        if (point.useState == USED)
        {
            mLargestResidual = std::max(mLargestResidual, point.residual);
        }
    }
    // With residuals 0.01, 0.02 and 0.10, keepFraction 0.5 and minKeep 0.03 the limit is max(0.03,
    // 0.05) = 0.05, so the first two stay and the third is rejected. minKeep stops a good fit from
    // losing points over tiny differences.
    const double keepLimit = std::max(minKeep, keepFraction * mLargestResidual);
    mKeptCount = 0;
    for (Point& point : mPoints)
    {
        if (point.useState == USED)
        {
            // The gross limit is tested first, so it wins even where keepLimit is larger.
            point.classification = point.residual > grossLimit ? GROSS_OUTLIER
                                   : point.residual <= keepLimit ? USED
                                                                 : REJECTED;
        }
        // Outside the test above, as points dropped earlier keep their classification and so count
        // as rejected.
        if (point.classification == USED)
        {
            ++mKeptCount;
        }
    }
    mRejectedCount = static_cast<int32_t>(mPoints.size()) - mKeptCount;
}

void CirclePointSet::applyClassification()
{
    for (Point& point : mPoints)
    {
        point.useState = point.classification;
    }
}
