#include "ColumnVector.h"
#include "LeastSquaresFit.h"
#include "LeastSquaresModel.h"
#include "Matrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Chi-square (p0 - t0)^2 + (p1 - t1)^2 over the free parameters, with its curvature and gradient.
class Bowl : public LeastSquaresModel
{
public:
    Bowl(double t0, double t1) : target{t0, t1} {}

    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                        ColumnVector& beta) override
    {
        double chi2 = 0.0;
        for (size_t d = 0; d < freeIndices.size(); ++d)
        {
            const int32_t index = freeIndices[d];
            const double difference = parameters.at(index) - target[static_cast<size_t>(index)];
            chi2 += difference * difference;
            alpha.element(static_cast<int32_t>(d), static_cast<int32_t>(d)) = 1.0;
            beta[static_cast<int32_t>(d)] = -difference;
        }
        return chi2;
    }
    void checkStop(LeastSquaresFit& fit) override
    {
        if (stopAfter > 0 && ++iterations >= stopAfter)
        {
            fit.requestStop();
        }
    }

    std::vector<double> target;
    int stopAfter = 0;
    int iterations = 0;
};

struct Settings
{
    std::vector<bool> freeMask{true, true};
    std::vector<double> start{0.0, 0.0};
    std::vector<double> lower{-10.0, -10.0};
    std::vector<double> upper{10.0, 10.0};
    std::vector<double> steps{0.5, 0.5};
};

LeastSquaresFit MakeFit(LeastSquaresModel* model, const Settings& s, int32_t maxEvaluations = 20,
                        double rmsThreshold = 0.0)
{
    return LeastSquaresFit(model, s.freeMask, s.start, s.lower, s.upper, s.steps, maxEvaluations, 20, 0, 0.001,
                           rmsThreshold);
}
} // namespace

TEST(LeastSquaresFitTest, BadSettingsSetTheirErrorBitAndTheFitDoesNothing)
{
    Bowl bowl(1.0, 1.0);
    struct Case
    {
        const char* name;
        LeastSquaresModel* model;
        Settings settings;
        int32_t status;
    };
    Settings allFixed;
    allFixed.freeMask = {false, false};
    Settings crossedBounds;
    crossedBounds.lower = {0.0, 5.0};
    crossedBounds.upper = {1.0, 4.0};
    Settings zeroStep;
    zeroStep.steps = {0.5, 0.0};
    Settings shortMask;
    shortMask.freeMask = {true};
    Settings noParameters;
    noParameters.start = {};
    const Case cases[] = {
        {"no model", nullptr, Settings{}, LeastSquaresFit::ERROR_NO_MODEL},
        {"all fixed", &bowl, allFixed, LeastSquaresFit::ERROR_ALL_FIXED},
        {"bounds crossed", &bowl, crossedBounds, LeastSquaresFit::ERROR_BOUNDS},
        {"base step zero", &bowl, zeroStep, LeastSquaresFit::ERROR_BASE_STEP},
        {"mask too short", &bowl, shortMask, LeastSquaresFit::ERROR_LENGTH_MISMATCH},
        {"no parameters", &bowl, noParameters, LeastSquaresFit::ERROR_NO_PARAMETERS},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        LeastSquaresFit fit = MakeFit(each.model, each.settings);
        EXPECT_EQ(fit.status(), each.status);
        fit.fit();
        EXPECT_EQ(fit.status(), each.status);
        EXPECT_EQ(fit.evaluationCount(), 0);
    }
}

TEST(LeastSquaresFitTest, DescendsToTheMinimum)
{
    Bowl bowl(3.0, -1.0);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{});
    fit.fit();
    EXPECT_NEAR(fit.bestParameters().at(0), 3.0, 1e-3);
    EXPECT_NEAR(fit.bestParameters().at(1), -1.0, 1e-3);
    EXPECT_NE(fit.status() & LeastSquaresFit::STEP_IMPROVED, 0);
    EXPECT_EQ(fit.status() & LeastSquaresFit::HELD_AT_BOUND, 0);
    EXPECT_NEAR(fit.bestChi2(), 0.0, 1e-6);
}

TEST(LeastSquaresFitTest, AStartOnTheMinimumRejectsEveryStepUntilTheEvaluationLimit)
{
    Bowl bowl(0.0, 0.0);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{}, 5);
    fit.fit();
    EXPECT_EQ(fit.status(), LeastSquaresFit::MAX_EVALUATIONS | LeastSquaresFit::CHI2_ZERO);
    EXPECT_EQ(fit.evaluationCount(), 5);
    // Four rejected steps, each raising the damping tenfold from 0.1.
    EXPECT_NEAR(fit.lambda(), 1000.0, 1e-9);
}

TEST(LeastSquaresFitTest, AMinimumOutsideTheBoundsHoldsTheParameterAtTheBound)
{
    Bowl bowl(30.0, 0.5);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{});
    fit.fit();
    EXPECT_NE(fit.status() & LeastSquaresFit::HELD_AT_BOUND, 0);
    EXPECT_DOUBLE_EQ(fit.bestParameters().at(0), 10.0);
}

TEST(LeastSquaresFitTest, TheModelsStopCriterionEndsTheDescent)
{
    Bowl bowl(3.0, -1.0);
    bowl.stopAfter = 1;
    LeastSquaresFit fit = MakeFit(&bowl, Settings{});
    fit.fit();
    EXPECT_NE(fit.status() & LeastSquaresFit::USER_STOP, 0);
    EXPECT_EQ(fit.evaluationCount(), 2);
}

TEST(LeastSquaresFitTest, ResidualBelowTheTargetSetsItsBit)
{
    Bowl bowl(0.5, 0.5);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{}, 20, 0.01);
    fit.fit();
    EXPECT_NE(fit.status() & LeastSquaresFit::RMS_BELOW, 0);
    EXPECT_LT(fit.rmsChi(), 0.01);
}
