#pragma once

#include "ColumnVector.h"
#include "Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

class LeastSquaresModel;

// A Levenberg-Marquardt fit of a non-linear model. In data mode it holds data points (x, y, sigma) and
// asks the model for its value and parameter derivatives at each x; in function mode the model computes
// Chi-square, its curvature matrix alpha and its gradient vector beta itself. Parameters may be held
// fixed and are kept within their bounds; the fit ends with a word of stop and error bits, and records
// one history entry per Chi-square evaluation. Bad settings never throw: they set an error bit and the
// fit does nothing. An object is used by one thread at a time.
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
    static constexpr int32_t ERROR_NO_DATA = 0x10000;
    static constexpr int32_t ERROR_DATA_LENGTH = 0x20000;
    static constexpr int32_t ERROR_NO_MODEL = 0x40000;
    static constexpr int32_t ERROR_NO_PARAMETERS = 0x80000;
    static constexpr int32_t ERROR_LENGTH_MISMATCH = 0x100000;
    static constexpr int32_t ERROR_ALL_FIXED = 0x200000;
    static constexpr int32_t ERROR_BOUNDS = 0x400000;
    static constexpr int32_t ERROR_BASE_STEP = 0x800000;
    // The lowest error bit: every bit from here on is a set-up error.
    static constexpr int32_t FIRST_ERROR = 0x10000;

    // Data mode: fits model to the points (x[i], y[i]) with the errors sigma[i]. Validates the settings
    // and evaluates the start point. The model must outlive the fit.
    LeastSquaresFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& sigma,
                    LeastSquaresModel* model, const std::vector<bool>& freeMask,
                    const std::vector<double>& initialParameters, const std::vector<double>& lowerBounds,
                    const std::vector<double>& upperBounds, const std::vector<double>& baseSteps,
                    int32_t maxEvaluations, int32_t maxDescentSteps, int32_t minDescentSteps,
                    double relChangeThreshold, double rmsThreshold);
    // Function mode: the model computes Chi-square itself. Validates the settings and evaluates the start
    // point. The model must outlive the fit.
    LeastSquaresFit(LeastSquaresModel* chi2Model, const std::vector<bool>& freeMask,
                    const std::vector<double>& initialParameters, const std::vector<double>& lowerBounds,
                    const std::vector<double>& upperBounds, const std::vector<double>& baseSteps,
                    int32_t maxEvaluations, int32_t maxDescentSteps, int32_t minDescentSteps,
                    double relChangeThreshold, double rmsThreshold);

    // Runs the descent until a stop bit, an abort request or the per-call iteration limit; then, after a
    // stop, the covariance of the free parameters. Returns at once after a set-up error.
    void fit();
    // Restarts the fit from values (at least one per parameter, else an error bit).
    void setParameters(const std::vector<double>& values);
    // Ends the descent after the current iteration; for the model's checkStop.
    void requestStop() { mUserStop = true; }
    // While set, fit returns after every iteration.
    void setAbortRequest(bool abort) { mAbortRequest = abort; }
    // fit returns after at most this many iterations; 0 for no limit.
    void setMaxIterationsPerCall(int32_t iterations) { mMaxIterationsPerCall = iterations; }

    // Every set bit of the status that has a text, from the lowest, each text followed by ", ".
    std::string statusText() const;

    int32_t status() const { return mStatus; }
    const ColumnVector& bestParameters() const { return mBestParameters; }
    // The parameters of the last evaluation.
    const ColumnVector& parameters() const { return mParameters; }
    double bestChi2() const { return mBestChi2; }
    // Square root of Chi-square / N of the last evaluation.
    double rmsChi() const { return mRmsChi; }
    // Relative Chi-square change of the last step; -1 unless it was accepted.
    double relChange() const { return mRelChange; }
    double lambda() const { return mLambda; }
    int32_t evaluationCount() const { return mEvaluationCount; }
    int32_t descentCount() const { return mDescentCount; }
    int32_t gradientStepCount() const { return mGradientStepCount; }
    bool covarianceValid() const { return mCovarianceValid; }
    // parameterCount x parameterCount; rows and columns of fixed parameters are 0.
    const Matrix& covariance() const { return mCovariance; }

    // Histories, one entry (or column) per Chi-square evaluation; entry 0 is the start point and entry k
    // the k-th iteration.
    const std::vector<double>& lambdaHistory() const { return mLambdaHistory; }
    // Rows: the accepted alpha(0, 0), alpha(1, 0), alpha(0, 1), alpha(1, 1).
    const Matrix& alphaCornerHistory() const { return mAlphaCornerHistory; }
    // The accepted beta; recorded only when exactly two parameters are free.
    const Matrix& betaHistory() const { return mBetaHistory; }
    const Matrix& stepHistory() const { return mStepHistory; }
    const std::vector<double>& stepNormHistory() const { return mStepNormHistory; }
    const Matrix& parameterHistory() const { return mParameterHistory; }
    const std::vector<double>& chi2History() const { return mChi2History; }
    // Bit 0: the step was solved (not a pure gradient step); bit 1: it lowered Chi-square.
    const std::vector<int32_t>& solveHistory() const { return mSolveHistory; }
    const std::vector<int32_t>& statusHistory() const { return mStatusHistory; }

private:
    // Takes the mode and the settings as given; setup brings them into range.
    LeastSquaresFit(bool dataMode, int32_t maxEvaluations, int32_t maxDescentSteps, int32_t minDescentSteps,
                    double relChangeThreshold, double rmsThreshold);
    void setup(LeastSquaresModel* model, const std::vector<bool>& freeMask,
               const std::vector<double>& initialParameters, const std::vector<double>& lowerBounds,
               const std::vector<double>& upperBounds, const std::vector<double>& baseSteps);
    // Takes the parameters, the free indices, the bounds and the base steps, setting the error bits of
    // what does not fit.
    void validateParameters(const std::vector<bool>& freeMask, const std::vector<double>& initialParameters,
                            const std::vector<double>& lowerBounds, const std::vector<double>& upperBounds,
                            const std::vector<double>& baseSteps);
    void start();
    void clampParameters();
    void evaluate();
    void evaluateData();
    // One step of the descent; answers false when the fit must return (abort or per-call limit).
    bool iterate();
    // After the descent: the stop bits of the residual and, after a stop, the covariance.
    void finish();

    int32_t mDataCount = 1;
    std::vector<double> mX;
    std::vector<double> mY;
    std::vector<double> mSigma;
    bool mDataMode;
    // The model also observes the fit.
    LeastSquaresModel* mModel = nullptr;
    int32_t mParameterCount = 0;
    int32_t mFreeCount = 0;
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
    bool mAbortRequest = false;
    int32_t mMaxIterationsPerCall = 0;
    int32_t mIterationsThisCall = 0;
    double mInitialLambda = 0.1;
    double mLambdaFactor = 10.0;
    double mLambda = 0.1;
    std::vector<double> mLambdaHistory;
    Matrix mAlphaCornerHistory;
    Matrix mBetaHistory;
    Matrix mStepHistory;
    std::vector<double> mStepNormHistory;
    Matrix mParameterHistory;
    std::vector<double> mChi2History;
    std::vector<int32_t> mSolveHistory;
    std::vector<int32_t> mStatusHistory;
    double mBestChi2 = 0.0;
    double mPreviousChi2 = 0.0;
    double mRelChange = -1.0;
    double mRmsChi = 0.0;
    int32_t mEvaluationCount = 0;
    int32_t mDescentCount = 0;
    int32_t mGradientStepCount = 0;
    ColumnVector mBestParameters;
    ColumnVector mStep;
    ColumnVector mParameters;
    double mChi2 = 0.0;
    ColumnVector mDerivatives;
    Matrix mAlpha;
    Matrix mBestAlpha;
    ColumnVector mBeta;
    ColumnVector mBestBeta;
    ColumnVector mScale;
    ColumnVector mDelta;
    Matrix mWork;
    double mSolverThreshold = 1e-10;
    bool mCovarianceValid = false;
    Matrix mCovariance;
    int32_t mFlags = 0;
    int32_t mBoundFlags = 0;
    bool mUserStop = false;
    int32_t mStatus = 0;
};
