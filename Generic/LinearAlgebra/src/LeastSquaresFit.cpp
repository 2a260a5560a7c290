#include "LeastSquaresFit.h"

#include "LeastSquaresModel.h"

#include <algorithm>
#include <cmath>

LeastSquaresFit::LeastSquaresFit(LeastSquaresModel* model, const std::vector<bool>& freeMask,
                                 const std::vector<double>& initialParameters,
                                 const std::vector<double>& lowerBounds, const std::vector<double>& upperBounds,
                                 const std::vector<double>& baseSteps, int32_t maxEvaluations,
                                 int32_t maxDescentSteps, int32_t minDescentSteps, double relChangeThreshold,
                                 double rmsThreshold)
    : mModel(model), mLowerBounds(lowerBounds), mUpperBounds(upperBounds), mBaseSteps(baseSteps),
      mMaxEvaluations(std::max(maxEvaluations, 1)), mMinDescentSteps(std::max(minDescentSteps, 0)),
      mRelChangeThreshold(std::max(relChangeThreshold, 1e-8)), mRmsThreshold(std::max(rmsThreshold, 0.0))
{
    mMaxDescentSteps = std::max(maxDescentSteps, mMinDescentSteps);
    if (mModel == nullptr)
    {
        mFlags |= ERROR_NO_MODEL;
    }
    const size_t count = initialParameters.size();
    if (count < 1)
    {
        mFlags |= ERROR_NO_PARAMETERS;
    }
    else if (freeMask.size() < count)
    {
        mFlags |= ERROR_LENGTH_MISMATCH;
    }
    else
    {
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
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                if (lowerBounds[i] > upperBounds[i])
                {
                    mFlags |= ERROR_BOUNDS;
                }
            }
            if (baseSteps.size() < count)
            {
                mFlags |= ERROR_LENGTH_MISMATCH;
            }
            else if (std::any_of(baseSteps.begin(), baseSteps.begin() + static_cast<std::ptrdiff_t>(count),
                                 [](double step) { return !(step > 0.0); }))
            {
                mFlags |= ERROR_BASE_STEP;
            }
        }
    }
    mStatus = mFlags;
    const int32_t freeCount = static_cast<int32_t>(mFreeIndices.size());
    mParameters = ColumnVector(initialParameters);
    mBestParameters = ColumnVector(static_cast<int32_t>(count));
    mAlpha = Matrix(freeCount, freeCount);
    mBestAlpha = mAlpha;
    mBeta = ColumnVector(freeCount);
    mBestBeta = mBeta;
    start();
}

void LeastSquaresFit::start()
{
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
    clampParameters();
    mBestParameters = mParameters;
    evaluate();
    mBestChi2 = mChi2;
    mPreviousChi2 = mChi2;
    mBestAlpha = mAlpha;
    mBestBeta = mBeta;
    mStatus = 0;
    mUserStop = false;
    mModel->fitStarted(*this);
}

void LeastSquaresFit::clampParameters()
{
    bool moved = false;
    for (int32_t index : mFreeIndices)
    {
        const size_t i = static_cast<size_t>(index);
        double& parameter = mParameters[index];
        if (parameter < mLowerBounds[i])
        {
            parameter = mLowerBounds[i];
            moved = true;
        }
        if (parameter > mUpperBounds[i])
        {
            parameter = mUpperBounds[i];
            moved = true;
        }
    }
    mBoundFlags = moved ? HELD_AT_BOUND : 0;
    mModel->parametersClamped(*this);
}

void LeastSquaresFit::evaluate()
{
    const int32_t freeCount = static_cast<int32_t>(mFreeIndices.size());
    mAlpha = Matrix(freeCount, freeCount);
    mBeta = ColumnVector(freeCount);
    mChi2 = mModel->evaluateChi2(mParameters, mFreeIndices, mAlpha, mBeta);
    ++mEvaluationCount;
}

void LeastSquaresFit::fit()
{
    constexpr int32_t stopBits = ~(REL_CHANGE_BELOW - 1);
    if (mFlags >= FIRST_ERROR)
    {
        return;
    }
    const int32_t freeCount = static_cast<int32_t>(mFreeIndices.size());
    while ((mFlags & stopBits) == 0)
    {
        Matrix work(freeCount, freeCount);
        Matrix delta(freeCount, 1);
        std::vector<double> scale(static_cast<size_t>(freeCount));
        for (int32_t d = 0; d < freeCount; ++d)
        {
            double s = std::fabs(mBestBeta.at(d) / mBaseSteps[static_cast<size_t>(mFreeIndices[static_cast<size_t>(d)])]);
            s = std::max(s, mBestAlpha.value(d, d));
            scale[static_cast<size_t>(d)] = s;
            for (int32_t c = 0; c < freeCount; ++c)
            {
                work.element(d, c) = mBestAlpha.value(d, c);
            }
            work.element(d, d) = mBestAlpha.value(d, d) + mLambda * s;
            delta.element(d, 0) = mBestBeta.at(d);
        }
        if (!Matrix::gaussJordan(work, delta, mSolverThreshold))
        {
            // A singular system: a pure gradient step instead.
            for (int32_t d = 0; d < freeCount; ++d)
            {
                const double s = scale[static_cast<size_t>(d)];
                delta.element(d, 0) = s > 0.0 ? mBestBeta.at(d) / (mLambda * s) : 0.0;
            }
            ++mGradientStepCount;
        }
        mParameters = mBestParameters;
        for (int32_t d = 0; d < freeCount; ++d)
        {
            mParameters[mFreeIndices[static_cast<size_t>(d)]] += delta.value(d, 0);
        }
        clampParameters();
        evaluate();
        mRmsChi = std::sqrt(mChi2);
        mRelChange = -1.0;
        if (mChi2 < mPreviousChi2)
        {
            mLambda /= mLambdaFactor;
            mBestChi2 = mChi2;
            mBestParameters = mParameters;
            mBestAlpha = mAlpha;
            mBestBeta = mBeta;
            mFlags |= STEP_IMPROVED;
            mRelChange = std::fabs(mChi2 - mPreviousChi2) / mPreviousChi2;
            if (mDescentCount >= mMinDescentSteps && mRelChange < mRelChangeThreshold)
            {
                mFlags |= REL_CHANGE_BELOW;
            }
            ++mDescentCount;
            mPreviousChi2 = mChi2;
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
        mUserStop = false;
        mModel->checkStop(*this);
        if (mUserStop)
        {
            mFlags |= USER_STOP;
        }
        mStatus = mBoundFlags | mFlags;
        mModel->iterationDone(*this);
    }
    if (mRmsChi < mRmsThreshold)
    {
        mFlags |= RMS_BELOW;
    }
    else if (mRmsChi == 0.0)
    {
        mFlags |= CHI2_ZERO;
    }
    mStatus = mBoundFlags | mFlags;
}
