#pragma once

#include "ColumnVector.h"
#include "Matrix.h"

#include <cstdint>
#include <vector>

class LeastSquaresModel;

// A Levenberg-Marquardt fit of a model that computes Chi-square, its curvature matrix and its gradient
// vector itself. Parameters may be held fixed and are kept within their bounds; the fit ends with a
// word of stop and error bits. Bad settings never throw: they set an error bit and the fit does nothing.
// An object is used by one thread at a time.
class LeastSquaresFit
{
public:
    // Status bits.
    static constexpr int32_t STEP_IMPROVED = 0x1;
    static constexpr int32_t HELD_AT_BOUND = 0x2;
    static constexpr int32_t REL_CHANGE_BELOW = 0x4;
    static constexpr int32_t RMS_BELOW = 0x8;
    static constexpr int32_t CHI2_ZERO = 0x10;
    static constexpr int32_t USER_STOP = 0x80;
    static constexpr int32_t MAX_EVALUATIONS = 0x100;
    static constexpr int32_t MAX_DESCENT_STEPS = 0x200;
    static constexpr int32_t MAX_GRADIENT_STEPS = 0x400;
    static constexpr int32_t ERROR_NO_MODEL = 0x40000;
    static constexpr int32_t ERROR_NO_PARAMETERS = 0x80000;
    static constexpr int32_t ERROR_LENGTH_MISMATCH = 0x100000;
    static constexpr int32_t ERROR_ALL_FIXED = 0x200000;
    static constexpr int32_t ERROR_BOUNDS = 0x400000;
    static constexpr int32_t ERROR_BASE_STEP = 0x800000;
    // The lowest error bit: every bit from here on is a set-up error.
    static constexpr int32_t FIRST_ERROR = 0x10000;

    // Validates the settings and evaluates the start point. The model and the two vectors are the
    // caller's and must outlive the fit.
    LeastSquaresFit(LeastSquaresModel* model, const std::vector<bool>& freeMask,
                    const std::vector<double>& initialParameters, const std::vector<double>& lowerBounds,
                    const std::vector<double>& upperBounds, const std::vector<double>& baseSteps,
                    int32_t maxEvaluations, int32_t maxDescentSteps, int32_t minDescentSteps,
                    double relChangeThreshold, double rmsThreshold);

    // Runs the descent until a stop bit is set; returns at once after a stop or a set-up error.
    void fit();
    // Ends the descent after the current iteration; for the model's checkStop.
    void requestStop() { mUserStop = true; }

    int32_t status() const { return mStatus; }
    const ColumnVector& bestParameters() const { return mBestParameters; }
    double bestChi2() const { return mBestChi2; }
    // Square root of Chi-square of the last evaluation.
    double rmsChi() const { return mRmsChi; }
    double lambda() const { return mLambda; }
    int32_t evaluationCount() const { return mEvaluationCount; }

private:
    void start();
    void clampParameters();
    void evaluate();

    LeastSquaresModel* mModel;
    std::vector<int32_t> mFreeIndices;
    std::vector<double> mLowerBounds;
    std::vector<double> mUpperBounds;
    std::vector<double> mBaseSteps;
    int32_t mMaxEvaluations;
    int32_t mMaxDescentSteps;
    int32_t mMinDescentSteps;
    int32_t mMaxGradientSteps = 100;
    double mRelChangeThreshold;
    double mRmsThreshold;
    double mInitialLambda = 0.1;
    double mLambdaFactor = 10.0;
    double mLambda = 0.1;
    double mBestChi2 = 0.0;
    double mPreviousChi2 = 0.0;
    double mRelChange = -1.0;
    double mRmsChi = 0.0;
    int32_t mEvaluationCount = 0;
    int32_t mDescentCount = 0;
    int32_t mGradientStepCount = 0;
    ColumnVector mBestParameters;
    ColumnVector mParameters;
    double mChi2 = 0.0;
    Matrix mAlpha;
    Matrix mBestAlpha;
    ColumnVector mBeta;
    ColumnVector mBestBeta;
    double mSolverThreshold = 1e-10;
    int32_t mFlags = 0;
    int32_t mBoundFlags = 0;
    bool mUserStop = false;
    int32_t mStatus = 0;
};
