/*
 * Fits parameters by damped least squares (Levenberg-Marquardt), lowering a Chi-square that is
 * summed from data points or supplied by the model. Construction runs setup, which checks the
 * input, sizes the arrays and calls start to evaluate the initial point. fit then repeats iterate,
 * which tries a step from the best point and keeps or rejects it, and finish derives the
 * covariance. mParameters, mChi2, mAlpha and mBeta describe the latest trial; the mBest members
 * hold the last accepted point. An error bit in mFlags makes start and fit return before they use
 * the model.
 */
#include "LeastSquaresFit.h"

#include "LeastSquaresModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Every bit from 0x4 up ends the descent.
constexpr int32_t stopBits = ~(LeastSquaresFit::REL_CHANGE_BELOW - 1);
// A stop with one of these bits leaves a covariance to compute.
constexpr int32_t covarianceBits = 0xFFFC;

struct StatusText
{
    int32_t bit;
    const char* text;
};

// The bits that have a text, from the lowest.
constexpr StatusText statusTexts[] = {
    {LeastSquaresFit::REL_CHANGE_BELOW, "Rel. Chi-Square change below threshold."},
    {LeastSquaresFit::RMS_BELOW, "Root-Mean-Chi-Square below threshold."},
    {LeastSquaresFit::CHI2_ZERO, "Chi-Square zero."},
    {LeastSquaresFit::USER_STOP, "User-defined stop criterion hit."},
    {LeastSquaresFit::MAX_EVALUATIONS, "Max. iter. count of Chi-Square evaluations reached."},
    {LeastSquaresFit::MAX_DESCENT_STEPS, "Max. iter. count of Chi-Square descent steps reached."},
    {LeastSquaresFit::MAX_GRADIENT_STEPS, "Max. iter. count of pure gradient steps reached."},
    {LeastSquaresFit::ERROR_NO_DATA, "Error: data array length 0."},
    {LeastSquaresFit::ERROR_DATA_LENGTH, "Error: data arrays length mismatch."},
    {LeastSquaresFit::ERROR_NO_MODEL, "Error: no model function defined."},
    {LeastSquaresFit::ERROR_NO_PARAMETERS, "Error: parameter array length 0."},
    {LeastSquaresFit::ERROR_LENGTH_MISMATCH, "Error: parameter arrays length mismatch."},
    {LeastSquaresFit::ERROR_ALL_FIXED, "Error: all parameters are fixed."},
    {LeastSquaresFit::ERROR_BOUNDS, "Error: parameter array bounds range mismatch."},
    {LeastSquaresFit::ERROR_BASE_STEP, "Error: parameter base-step not positive definite."},
};

size_t Index(int32_t i)
{
    return static_cast<size_t>(i);
}
} // namespace

LeastSquaresFit::LeastSquaresFit(bool dataMode, int32_t maxEvaluations, int32_t maxDescentSteps,
                                 int32_t minDescentSteps, double relChangeThreshold, double rmsThreshold)
    : mDataMode(dataMode), mMaxEvaluations(maxEvaluations), mMaxDescentSteps(maxDescentSteps),
      mMinDescentSteps(minDescentSteps), mRelChangeThreshold(relChangeThreshold), mRmsThreshold(rmsThreshold)
{
}

// The data arrays are copied before setup reads their lengths. The model is kept as a pointer, so
// it must live as long as the fit uses it.
LeastSquaresFit::LeastSquaresFit(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<double>& sigma, LeastSquaresModel* model,
                                 const std::vector<bool>& freeMask, const std::vector<double>& initialParameters,
                                 const std::vector<double>& lowerBounds, const std::vector<double>& upperBounds,
                                 const std::vector<double>& baseSteps, int32_t maxEvaluations,
                                 int32_t maxDescentSteps, int32_t minDescentSteps, double relChangeThreshold,
                                 double rmsThreshold)
    : LeastSquaresFit(true, maxEvaluations, maxDescentSteps, minDescentSteps, relChangeThreshold, rmsThreshold)
{
    mX = x;
    mY = y;
    mSigma = sigma;
    setup(model, freeMask, initialParameters, lowerBounds, upperBounds, baseSteps);
}

LeastSquaresFit::LeastSquaresFit(LeastSquaresModel* chi2Model, const std::vector<bool>& freeMask,
                                 const std::vector<double>& initialParameters,
                                 const std::vector<double>& lowerBounds, const std::vector<double>& upperBounds,
                                 const std::vector<double>& baseSteps, int32_t maxEvaluations,
                                 int32_t maxDescentSteps, int32_t minDescentSteps, double relChangeThreshold,
                                 double rmsThreshold)
    : LeastSquaresFit(false, maxEvaluations, maxDescentSteps, minDescentSteps, relChangeThreshold, rmsThreshold)
{
    setup(chi2Model, freeMask, initialParameters, lowerBounds, upperBounds, baseSteps);
}

void LeastSquaresFit::setup(LeastSquaresModel* model, const std::vector<bool>& freeMask,
                            const std::vector<double>& initialParameters, const std::vector<double>& lowerBounds,
                            const std::vector<double>& upperBounds, const std::vector<double>& baseSteps)
{
    mModel = model;
    if (mDataMode)
    {
        mDataCount = static_cast<int32_t>(mX.size());
        // Without a point there is nothing to fit, and Chi-square / N would be 0 / 0.
        if (mDataCount == 0)
        {
            mFlags |= ERROR_NO_DATA;
        }
        // Longer y or sigma arrays are accepted, since the sums run over the x entries only.
        if (mY.size() < mX.size() || mSigma.size() < mX.size())
        {
            mFlags |= ERROR_DATA_LENGTH;
        }
    }
    if (mModel == nullptr)
    {
        mFlags |= ERROR_NO_MODEL;
    }
    validateParameters(freeMask, initialParameters, lowerBounds, upperBounds, baseSteps);
    mStatus = mFlags;
    // The start point needs one evaluation. The minimum is corrected before the maximum, which is
    // raised to it: a minimum of 5 with a maximum of 3 gives 5 and 5.
    mMaxEvaluations = std::max(mMaxEvaluations, 1);
    mMinDescentSteps = std::max(mMinDescentSteps, 0);
    mMaxDescentSteps = std::max(mMaxDescentSteps, mMinDescentSteps);
    mRelChangeThreshold = std::max(mRelChangeThreshold, 1e-8);
    mRmsThreshold = std::max(mRmsThreshold, 0.0);

    mFreeCount = static_cast<int32_t>(mFreeIndices.size());
    const size_t entries = Index(mMaxEvaluations);
    // Histories hold one entry or column per evaluation, so the evaluation limit also bounds their
    // index.
    mLambdaHistory.assign(entries, 0.0);
    mAlphaCornerHistory = Matrix(4, mMaxEvaluations);
    mBetaHistory = Matrix(2, mMaxEvaluations);
    mStepHistory = Matrix(mParameterCount, mMaxEvaluations);
    mStepNormHistory.assign(entries, 0.0);
    mParameterHistory = Matrix(mParameterCount, mMaxEvaluations);
    mChi2History.assign(entries, 0.0);
    mSolveHistory.assign(entries, 0);
    mStatusHistory.assign(entries, 0);
    mBestParameters = ColumnVector(mParameterCount);
    mStep = ColumnVector(mParameterCount);
    mDerivatives = ColumnVector(mParameterCount);
    // The linear system covers the free parameters only, while steps, derivatives and covariance
    // use the full count; mFreeIndices maps between them. Three parameters with the second fixed
    // give indices {0, 2} and a 2 x 2 alpha.
    mAlpha = Matrix(mFreeCount, mFreeCount);
    mBestAlpha = mAlpha;
    mWork = mAlpha;
    mBeta = ColumnVector(mFreeCount);
    mBestBeta = mBeta;
    mScale = mBeta;
    mDelta = mBeta;
    mCovariance = Matrix(mParameterCount, mParameterCount);
    start();
}

// A short array ends the checks, because later code would index past its end; a wrong value only
// adds its bit, so several errors can be reported together.
void LeastSquaresFit::validateParameters(const std::vector<bool>& freeMask,
                                         const std::vector<double>& initialParameters,
                                         const std::vector<double>& lowerBounds,
                                         const std::vector<double>& upperBounds,
                                         const std::vector<double>& baseSteps)
{
    mParameterCount = static_cast<int32_t>(initialParameters.size());
    const size_t count = initialParameters.size();
    if (count < 1)
    {
        mFlags |= ERROR_NO_PARAMETERS;
        return;
    }
    mParameters = ColumnVector(initialParameters);
    if (freeMask.size() < count)
    {
        mFlags |= ERROR_LENGTH_MISMATCH;
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (freeMask[i])
        {
            mFreeIndices.push_back(static_cast<int32_t>(i));
        }
    }
    if (mFreeIndices.empty())
    {
        mFlags |= ERROR_ALL_FIXED;
    }
    if (lowerBounds.size() < count || upperBounds.size() < count)
    {
        mFlags |= ERROR_LENGTH_MISMATCH;
        return;
    }
    mLowerBounds.assign(lowerBounds.begin(), lowerBounds.begin() + static_cast<std::ptrdiff_t>(count));
    mUpperBounds.assign(upperBounds.begin(), upperBounds.begin() + static_cast<std::ptrdiff_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        if (mLowerBounds[i] > mUpperBounds[i])
        {
            mFlags |= ERROR_BOUNDS;
        }
    }
    if (baseSteps.size() < count)
    {
        mFlags |= ERROR_LENGTH_MISMATCH;
        return;
    }
    mBaseSteps.assign(baseSteps.begin(), baseSteps.begin() + static_cast<std::ptrdiff_t>(count));
    // The negated comparison refuses NaN as well as zero and negative steps; iterate divides by
    // these values.
    if (std::any_of(mBaseSteps.begin(), mBaseSteps.end(), [](double step) { return !(step > 0.0); }))
    {
        mFlags |= ERROR_BASE_STEP;
    }
}

// Makes the current parameters a fresh start point. The histories are not cleared, so entries from
// mEvaluationCount on may stem from an earlier run.
void LeastSquaresFit::start()
{
    // The error bits lie above the others, so one comparison finds them. The return also guards
    // the calls on mModel, which may be null after a setup error.
    if (mFlags >= FIRST_ERROR)
    {
        return;
    }
    mLambda = mInitialLambda;
    mRelChange = -1.0;
    mRmsChi = 0.0;
    mEvaluationCount = 0;
    mDescentCount = 0;
    mGradientStepCount = 0;
    mFlags = 0;
    mBoundFlags = 0;
    mStatus = 0;
    // Clamped first, so that the free parameters of the best point and of its evaluation already
    // lie within the bounds.
    clampParameters();
    mBestParameters = mParameters;
    evaluate();
    mBestChi2 = mChi2;
    mPreviousChi2 = mChi2;
    mBestAlpha = mAlpha;
    mBestBeta = mBeta;
    mStatus = 0;
    mUserStop = false;
    mCovarianceValid = false;
    mModel->fitStarted(*this);
}

// Restarts from new values, fixed parameters included. A short array leaves the parameters as they
// are and sets an error that makes later fit calls return at once.
void LeastSquaresFit::setParameters(const std::vector<double>& values)
{
    if (values.size() < Index(mParameterCount))
    {
        mFlags |= ERROR_LENGTH_MISMATCH;
        mStatus |= ERROR_LENGTH_MISMATCH;
        return;
    }
    mParameters.assign(mParameterCount,
                       std::vector<double>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mParameterCount)));
    start();
}

// Moves only free parameters into their bounds; a fixed one keeps its value even outside them.
// With bounds 0 to 1, a trial of 1.3 becomes 1 and sets the flag, while exactly 1 does not.
void LeastSquaresFit::clampParameters()
{
    bool moved = false;
    for (int32_t index : mFreeIndices)
    {
        double& parameter = mParameters[index];
        if (parameter < mLowerBounds[Index(index)])
        {
            parameter = mLowerBounds[Index(index)];
            moved = true;
        }
        if (parameter > mUpperBounds[Index(index)])
        {
            parameter = mUpperBounds[Index(index)];
            moved = true;
        }
    }
    // Replaced at each clamp and kept apart from mFlags, so the bit describes the latest point
    // only.
    mBoundFlags = moved ? HELD_AT_BOUND : 0;
    mModel->parametersClamped(*this);
}

// Starts from zeroed sums, so nothing of the previous trial leaks in. The caller must ensure that
// mEvaluationCount is still below mMaxEvaluations.
void LeastSquaresFit::evaluate()
{
    mAlpha = Matrix(mFreeCount, mFreeCount);
    mBeta = ColumnVector(mFreeCount);
    mChi2 = 0.0;
    if (mDataMode)
    {
        evaluateData();
    }
    else
    {
        mChi2 = mModel->evaluateChi2(mParameters, mFreeIndices, mAlpha, mBeta);
    }
    // Every evaluation has its entry: the start point takes entry 0 and the descent stops once the
    // entries are used up.
    mParameterHistory.setColumn(mEvaluationCount, mParameters);
    mChi2History[Index(mEvaluationCount)] = mChi2;
    ++mEvaluationCount;
}

void LeastSquaresFit::evaluateData()
{
    for (size_t i = 0; i < mX.size(); ++i)
    {
        const double f = mModel->evaluate(mX[i], mParameters, mDerivatives);
        const double w = 1.0 / (mSigma[i] * mSigma[i]);
        const double dy = mY[i] - f;
        for (int32_t a = 0; a < mFreeCount; ++a)
        {
            const double t = mDerivatives.at(mFreeIndices[Index(a)]) * w;
            for (int32_t b = 0; b <= a; ++b)
            {
                mAlpha.element(a, b) += t * mDerivatives.at(mFreeIndices[Index(b)]);
            }
            mBeta[a] += dy * t;
        }
        mChi2 += dy * dy * w;
    }
    // Only the lower triangle was summed; alpha is symmetric, so the upper one is copied.
    for (int32_t a = 0; a < mFreeCount; ++a)
    {
        for (int32_t b = 0; b < a; ++b)
        {
            mAlpha.element(b, a) = mAlpha.value(a, b);
        }
    }
}

void LeastSquaresFit::fit()
{
    mIterationsThisCall = 0;
    if (mFlags >= FIRST_ERROR)
    {
        return;
    }
    if ((mFlags & stopBits) == 0 && mEvaluationCount >= mMaxEvaluations)
    {
        // The start point has used the only evaluation: a step would have no history entry left.
        mRmsChi = std::sqrt(mChi2 / mDataCount);
        mFlags |= MAX_EVALUATIONS;
    }
    while ((mFlags & stopBits) == 0 && iterate())
    {
    }
    finish();
}

bool LeastSquaresFit::iterate()
{
    // The entry that evaluate will fill; taken now, because evaluate advances the count.
    const size_t entry = Index(mEvaluationCount);
    for (int32_t d = 0; d < mFreeCount; ++d)
    {
        const double diagonal = mBestAlpha.value(d, d);
        // The damping scale is the larger of the diagonal and |beta| / base step, which holds a
        // strongly damped step to about base step / lambda. Diagonal 4, beta 8, base step 1 and
        // lambda 0.5 give scale 8 and a damped diagonal of 8, so a lone parameter moves by 1
        // instead of the undamped 2.
        double s = std::fabs(mBestBeta.at(d) / mBaseSteps[Index(mFreeIndices[Index(d)])]);
        if (diagonal > s)
        {
            s = diagonal;
        }
        mScale[d] = s;
        mWork.setRow(d, mBestAlpha.getRow(d));
        mWork.element(d, d) = diagonal + mLambda * s;
        mDelta[d] = mBestBeta.at(d);
    }
    // With a single free parameter, index 1 lies outside and value answers 0 there.
    mAlphaCornerHistory.setColumn(mEvaluationCount, std::vector<double>{mBestAlpha.value(0, 0), mBestAlpha.value(1, 0),
                                                                          mBestAlpha.value(0, 1), mBestAlpha.value(1, 1)});
    if (mFreeCount == 2)
    {
        mBetaHistory.setColumn(mEvaluationCount, mBestBeta);
    }
    mLambdaHistory[entry] = mLambda;

    // Works in place: mDelta enters as beta and leaves as the step, and mWork is overwritten, so
    // both are rebuilt for each iteration.
    const bool solved = Matrix::gaussJordan(mWork, mDelta, mSolverThreshold);
    if (!solved)
    {
        // A singular system: a pure gradient step instead.
        for (int32_t d = 0; d < mFreeCount; ++d)
        {
            // The failed solver may have left mDelta partly reduced, so it is formed anew from
            // beta. A scale of 0 implies a beta of 0, hence no step.
            const double s = mScale.at(d);
            mDelta[d] = s > 0.0 ? mBestBeta.at(d) / (mLambda * s) : 0.0;
        }
        ++mGradientStepCount;
    }
    mSolveHistory[entry] = solved ? 1 : 0;

    for (int32_t d = 0; d < mFreeCount; ++d)
    {
        // Entries of fixed parameters stay 0 from setup, so the sum below leaves those parameters
        // unchanged.
        mStep[mFreeIndices[Index(d)]] = mDelta.at(d);
    }
    mParameters = mBestParameters + mStep;
    // Recorded as solved, before clamping; the parameter history gets the clamped point.
    mStepHistory.setColumn(mEvaluationCount, mStep);
    mStepNormHistory[entry] = mStep.norm();
    clampParameters();
    evaluate();

    mRmsChi = std::sqrt(mChi2 / mDataCount);
    mRelChange = -1.0;
    // An equal or NaN Chi-square counts as a rejected step. Acceptance lowers lambda for a bolder
    // next step; rejection raises it for a shorter one from the same best point. With a factor of
    // 10, lambda 0.01 becomes 0.001 or 0.1.
    if (mChi2 < mPreviousChi2)
    {
        mLambda /= mLambdaFactor;
        mBestChi2 = mChi2;
        mBestParameters = mParameters;
        mBestAlpha = mAlpha;
        mBestBeta = mBeta;
        mFlags |= STEP_IMPROVED;
        mRelChange = std::fabs(mChi2 - mPreviousChi2) / mPreviousChi2;
        // The count of consecutive descents is tested before its increment: with a minimum of 2,
        // the third descent in a row is the first that can stop on a small change.
        if (mDescentCount >= mMinDescentSteps && mRelChange < mRelChangeThreshold)
        {
            mFlags |= REL_CHANGE_BELOW;
        }
        ++mDescentCount;
        mPreviousChi2 = mChi2;
        // The value 1 marks a solved system and 2 an improvement, so 3 means both and 2 an
        // improving gradient step.
        mSolveHistory[entry] |= 2;
    }
    else
    {
        mDescentCount = 0;
        mLambda *= mLambdaFactor;
    }
    if (mDescentCount >= mMaxDescentSteps)
    {
        mFlags |= MAX_DESCENT_STEPS;
    }
    if (mEvaluationCount >= mMaxEvaluations)
    {
        mFlags |= MAX_EVALUATIONS;
    }
    if (mGradientStepCount >= mMaxGradientSteps)
    {
        mFlags |= MAX_GRADIENT_STEPS;
    }
    // Cleared first, so that a request left from before this point does not count.
    mUserStop = false;
    mModel->checkStop(*this);
    if (mUserStop)
    {
        mFlags |= USER_STOP;
    }
    mStatus = mBoundFlags | mFlags;
    mStatusHistory[entry] = mStatus;
    mModel->iterationDone(*this);
    // An abort or a reached per-call limit pauses the descent without a stop bit, so a later fit
    // call can resume. A limit of 0 or less means none.
    return !mAbortRequest && !(mMaxIterationsPerCall > 0 && ++mIterationsThisCall >= mMaxIterationsPerCall);
}

void LeastSquaresFit::finish()
{
    // Tested only after the loop, so a small value does not end a descent by itself, but the bit
    // keeps a later fit call from iterating. With threshold 0 the first test cannot hold, and a
    // value of exactly 0 is reported by the second.
    if (mRmsChi < mRmsThreshold)
    {
        mFlags |= RMS_BELOW;
    }
    else if (mRmsChi == 0.0)
    {
        mFlags |= CHI2_ZERO;
    }
    mStatus = mBoundFlags | mFlags;
    if ((mStatus & covarianceBits) == 0)
    {
        return;
    }
    // The undamped alpha of the best point is inverted into mWork. mDelta merely fills the place
    // of the right-hand side, and its content is lost.
    mWork = mBestAlpha;
    mCovarianceValid = Matrix::gaussJordan(mWork, mDelta, mSolverThreshold);
    if (!mCovarianceValid)
    {
        return;
    }
    // Rows and columns of fixed parameters keep the 0 from setup.
    for (int32_t i = 0; i < mFreeCount; ++i)
    {
        for (int32_t j = 0; j < mFreeCount; ++j)
        {
            mCovariance.element(mFreeIndices[Index(i)], mFreeIndices[Index(j)]) = mWork.value(i, j);
        }
    }
}

// The separator follows the last text too. Set bits that have no table entry add nothing.
std::string LeastSquaresFit::statusText() const
{
    std::string text;
    for (const StatusText& each : statusTexts)
    {
        if ((mStatus & each.bit) != 0)
        {
            text += each.text;
            text += ", ";
        }
    }
    return text;
}
