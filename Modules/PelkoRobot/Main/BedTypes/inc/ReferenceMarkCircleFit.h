#pragma once

#include "CirclePointSet.h"
#include "LeastSquaresModel.h"
#include "ODF_Vector2D.h"
#include "ReferenceMarkPoint.h"

#include <cstdint>

// Finds the common centre of the two concentric circles of a round reference mark (its outer and inner
// edge, each with its own radius) from the edge points of a scan: a bounded least-squares fit, one
// refit without the outliers, and a result code for the outcome. Coordinates are planar, in the unit
// of the points. Used on the calibrating thread.
class ReferenceMarkCircleFit : public LeastSquaresModel
{
public:
    enum Result : int32_t
    {
        To_Less_DataPointsForMean = 1,
        To_Less_DataPointsForFit = 2,
        Fit_No_Convergence = 3,
        Fit_Converg_Center_Dev_Large = 4,
        Fit_Converg_Radius_Err_Large = 5,
        Fit_Converg_Ok = 6,
    };

    // radius: the expected mark radius; the fitted centre may lie maxCentreDeviationFactor x radius
    // from the points' mean; rmsLimit: the largest root-mean-square residual of a good fit.
    ReferenceMarkCircleFit(double radius, double maxCentreDeviationFactor, double rmsLimit);

    // Fits the points and answers the result code; all results below are then those of this run.
    int32_t run(const ReferenceMarkPoint* points, int32_t count);
    static const char* resultName(int32_t code);

    // The mean squared residual over both circles at the centre offset, with its curvature matrix and
    // gradient vector.
    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                        ColumnVector& beta) override;

    int32_t status() const { return mStatus; }
    int32_t refitCount() const { return mRefitCount; }
    const ODF_Vector2D& initialCentre() const { return mInitialCentre; }
    const ODF_Vector2D& currentMean() const { return mCurrentMean; }
    const ODF_Vector2D& limitedCentre() const { return mLimitedCentre; }
    const ODF_Vector2D& resultCentre() const { return mResultCentre; }
    double centreDeviation() const { return mDeviation; }
    double meanRadius1() const { return mSet1.meanRadius(); }
    double meanRadius0() const { return mSet0.meanRadius(); }
    double rmsResidual() const { return mRms; }
    int32_t solverFlags() const { return mFlags; }
    int32_t rejectedCount() const { return mRejected; }

private:
    void fitStep();

    const double mRadius;
    const double mMaxCentreDeviationFactor;
    const double mRmsLimit;
    CirclePointSet mSet1{1};
    CirclePointSet mSet0{0};
    int32_t mStatus = To_Less_DataPointsForMean;
    int32_t mRefitCount = 0;
    ODF_Vector2D mInitialCentre;
    ODF_Vector2D mCurrentMean;
    ODF_Vector2D mLimitedCentre;
    ODF_Vector2D mResultCentre;
    double mDeviation = 0.0;
    double mRms = 0.0;
    int32_t mFlags = 0;
    int32_t mRejected = 0;
};
