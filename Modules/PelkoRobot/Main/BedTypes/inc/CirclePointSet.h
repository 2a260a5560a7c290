#pragma once

#include "ReferenceMarkPoint.h"

#include <cstdint>
#include <vector>

// The points of one of the two concentric circles of a reference-mark fit, with their use states, and
// the circle's evaluation at a centre offset: mean radius, residuals and the curvature matrix and
// gradient vector that the solver combines over both circles. Used on the fitting thread.
class CirclePointSet
{
public:
    static constexpr int32_t USED = 1;
    static constexpr int32_t REJECTED = 2;
    static constexpr int32_t GROSS_OUTLIER = 3;

    struct Point
    {
        double inputX;
        double inputY;
        int32_t useState;
        // The use state that the last classification gives.
        int32_t classification;
        // Position relative to the current centre estimate.
        double x;
        double y;
        double distance;
        double residual;
    };

    explicit CirclePointSet(int32_t setId) : mSetId(setId) {}

    // Takes the points of this set's id, all used, with no results yet.
    void load(const ReferenceMarkPoint* points, int32_t count);
    void clearRadius() { mMeanRadius = 0.0; }
    // Adds the input positions of the used points.
    void sumUsed(double& sumX, double& sumY, int32_t& used) const;
    // Expresses every point relative to the centre.
    void relativeTo(double centreX, double centreY);
    // Evaluates the used points at the centre offset (a, b): keeps the mean radius, the matrix and the
    // vector; answers the sum of the squared residuals.
    double evaluate(double a, double b);
    // Classifies the used points by their residuals at the last evaluation: a gross outlier above
    // grossLimit, kept up to the larger of minKeep and keepFraction times the largest residual, else
    // rejected. Points not in use keep their classification.
    void classify(double grossLimit, double keepFraction, double minKeep);
    // Every point's use state takes its classification.
    void applyClassification();

    int32_t usedCount() const { return mUsedCount; }
    double meanRadius() const { return mMeanRadius; }
    // Matrix row-major [m00, m01, m10, m11] and vector of the last evaluation.
    const double* matrix() const { return mMatrix; }
    const double* vector() const { return mVector; }
    double largestResidual() const { return mLargestResidual; }
    int32_t keptCount() const { return mKeptCount; }
    int32_t rejectedCount() const { return mRejectedCount; }
    const std::vector<Point>& points() const { return mPoints; }

private:
    int32_t mSetId;
    std::vector<Point> mPoints;
    int32_t mUsedCount = 0;
    double mMeanRadius = 0.0;
    double mMatrix[4] = {};
    double mVector[2] = {};
    double mLargestResidual = 0.0;
    int32_t mKeptCount = 0;
    int32_t mRejectedCount = 0;
};
