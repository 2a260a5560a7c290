/*
 * Tests LeastSquaresFit with small models whose minimum is known in closed form, so expected
 * parameters, covariances and evaluation counts can be worked out by hand. Bowl and its kin
 * compute Chi-square themselves, while the data fits pass points with errors and a FunctionModel
 * around a ready model. Building a fit with valid settings already evaluates the start point, so a
 * model has to be configured before that, and fit() continues from there. Evaluation counts and
 * entry 0 of the histories therefore include the start.
 */
#include "ColumnVector.h"
#include "FunctionModel.h"
#include "LeastSquaresFit.h"
#include "LeastSquaresModel.h"
#include "Matrix.h"
#include "ReadyModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Chi-square (p0 - t0)^2 + (p1 - t1)^2 over the free parameters, with its curvature and gradient.
class Bowl : public LeastSquaresModel
{
public:
    Bowl(double t0, double t1) : target{t0, t1} {}

    // beta holds half the negative gradient, which points to the target, and the matching
    // curvature is 1. alpha and beta are indexed by position d among the free parameters,
    // parameters and target by the parameter's own index. Only the diagonal is written, so the
    // other cells of alpha must arrive as zero.
    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                        ColumnVector& beta) override
    {
        double chi2 = offset;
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
    // Added to every Chi-square: a large one makes every relative change small.
    double offset = 0.0;
    int stopAfter = 0;
    int iterations = 0;
};

// Default settings of a two-parameter fit: both free, starting at the origin within -10 to 10. A
// test changes only the lists it is about.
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

// An invalid fit must keep the status it was built with: calling fit() evaluates nothing and adds
// no bit.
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
    // The other lists keep two entries, yet only the missing-parameters bit is expected, not the
    // length mismatch as well.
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
    // beta is zero here, so a step goes nowhere and cannot lower Chi-square. Of the 5 evaluations
    // one is the start point, which leaves four steps.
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
    // The start point plus one iteration: the criterion is asked after the iteration's evaluation.
    EXPECT_EQ(fit.evaluationCount(), 2);
}

TEST(LeastSquaresFitTest, ResidualBelowTheTargetSetsItsBit)
{
    // The start has Chi-square 0.5 and so an rms of 0.71, above the target 0.01; the bit can only
    // come from the descent.
    Bowl bowl(0.5, 0.5);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{}, 20, 0.01);
    fit.fit();
    EXPECT_NE(fit.status() & LeastSquaresFit::RMS_BELOW, 0);
    EXPECT_LT(fit.rmsChi(), 0.01);
}

namespace
{
// A bowl that writes down every call the fit makes of it.
class RecordingBowl : public Bowl
{
public:
    RecordingBowl() : Bowl(3.0, -1.0) {}

    void fitStarted(LeastSquaresFit&) override { calls += "started "; }
    void iterationDone(LeastSquaresFit& fit) override
    {
        calls += "done ";
        if (abortAfterEach)
        {
            fit.setAbortRequest(true);
        }
    }
    void parametersClamped(LeastSquaresFit&) override { calls += "clamped "; }
    // Replaces Bowl's version without calling it, so stopAfter has no effect here.
    void checkStop(LeastSquaresFit&) override { calls += "check "; }
    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                        ColumnVector& beta) override
    {
        calls += "evaluate ";
        return Bowl::evaluateChi2(parameters, freeIndices, alpha, beta);
    }

    // The calls in order, each word with a trailing blank, which is why the expected strings end
    // in one.
    std::string calls;
    bool abortAfterEach = false;
};

// Chi-square (p0 - 3)^2 with a curvature matrix of zeros: the descent works, the covariance cannot.
class FlatCurvature : public LeastSquaresModel
{
public:
    // Writes only beta[0], so alpha and beta[1] must arrive as zeros; it also takes parameter 0 to
    // be the first free one.
    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>&, Matrix&,
                        ColumnVector& beta) override
    {
        beta[0] = 3.0 - parameters.at(0);
        return (parameters.at(0) - 3.0) * (parameters.at(0) - 3.0);
    }
};

struct Points
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> sigma;
};

LeastSquaresFit MakeDataFit(const Points& points, LeastSquaresModel* model, const std::vector<bool>& freeMask,
                            const std::vector<double>& start, int32_t maxEvaluations = 50)
{
    const std::vector<double> lower(start.size(), -100.0);
    const std::vector<double> upper(start.size(), 100.0);
    const std::vector<double> steps(start.size(), 1.0);
    return LeastSquaresFit(points.x, points.y, points.sigma, model, freeMask, start, lower, upper, steps,
                           maxEvaluations, 50, 0, 1e-10, 0.0);
}
} // namespace

// Each text ends in a comma and a blank, the last one too, and several are joined in the order the
// three-error case shows.
TEST(LeastSquaresFitTest, StatusTextNamesEverySetBitThatHasAText)
{
    Bowl bowl(0.0, 0.0);
    FunctionModel line(lineModel);
    Settings allFixed;
    allFixed.freeMask = {false, false};
    Settings everythingWrong;
    everythingWrong.lower = {0.0, 5.0};
    everythingWrong.upper = {1.0, 4.0};
    everythingWrong.steps = {0.5, -1.0};
    const std::vector<bool> free{true, true};
    const std::vector<double> start{0.0, 0.0};
    // Run before the table is built: Case holds a fit by value, so the copy has to bring along the
    // status reached here.
    LeastSquaresFit perfect = MakeFit(&bowl, Settings{}, 3);
    perfect.fit();
    struct Case
    {
        const char* name;
        LeastSquaresFit fit;
        int32_t status;
        const char* text;
    };
    // Empty braces in Settings replace the default values, so the no-parameters case has five
    // empty lists; the bounds-short case gives two parameters but one lower bound.
    const Case cases[] = {
        {"all fixed", MakeFit(&bowl, allFixed), LeastSquaresFit::ERROR_ALL_FIXED, "Error: all parameters are fixed., "},
        {"three errors", MakeFit(nullptr, everythingWrong),
         LeastSquaresFit::ERROR_NO_MODEL | LeastSquaresFit::ERROR_BOUNDS | LeastSquaresFit::ERROR_BASE_STEP,
         "Error: no model function defined., Error: parameter array bounds range mismatch., "
         "Error: parameter base-step not positive definite., "},
        {"no data", MakeDataFit(Points{}, &line, free, start), LeastSquaresFit::ERROR_NO_DATA,
         "Error: data array length 0., "},
        {"sigma short", MakeDataFit(Points{{0, 1}, {1, 2}, {1}}, &line, free, start), LeastSquaresFit::ERROR_DATA_LENGTH,
         "Error: data arrays length mismatch., "},
        {"no parameters", MakeFit(&bowl, Settings{{}, {}, {}, {}, {}}), LeastSquaresFit::ERROR_NO_PARAMETERS,
         "Error: parameter array length 0., "},
        {"bounds short", MakeFit(&bowl, Settings{{true, true}, {0, 0}, {0}, {1, 1}, {1, 1}}),
         LeastSquaresFit::ERROR_LENGTH_MISMATCH, "Error: parameter arrays length mismatch., "},
        {"perfect start", perfect, LeastSquaresFit::CHI2_ZERO | LeastSquaresFit::MAX_EVALUATIONS,
         "Chi-Square zero., Max. iter. count of Chi-Square evaluations reached., "},
        {"just built", MakeFit(&bowl, Settings{}), 0, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.fit.status(), each.status);
        EXPECT_EQ(each.fit.statusText(), each.text);
    }
}

TEST(LeastSquaresFitTest, DataModeFitsALineThroughThreePoints)
{
    FunctionModel line(lineModel);
    const Points points{{0, 1, 2}, {1, 3, 5}, {1, 1, 1}};
    LeastSquaresFit fit = MakeDataFit(points, &line, {true, true}, {0.0, 0.0});
    fit.fit();
    EXPECT_NEAR(fit.bestParameters().at(0), 1.0, 1e-6);
    EXPECT_NEAR(fit.bestParameters().at(1), 2.0, 1e-6);
    EXPECT_NEAR(fit.bestChi2(), 0.0, 1e-10);
    // The mask drops the two lowest status bits, so this needs some other bit to be set once the
    // fit has ended.
    EXPECT_NE(fit.status() & ~0x3, 0);
    // The covariance of a straight line with unit errors is the inverse of [[3, 3], [3, 5]].
    ASSERT_TRUE(fit.covarianceValid());
    // The determinant is 3 * 5 - 3 * 3 = 6, so the inverse is [[5, -3], [-3, 3]] / 6.
    EXPECT_NEAR(fit.covariance().value(0, 0), 5.0 / 6.0, 1e-9);
    EXPECT_NEAR(fit.covariance().value(0, 1), -0.5, 1e-9);
    EXPECT_NEAR(fit.covariance().value(1, 0), -0.5, 1e-9);
    EXPECT_NEAR(fit.covariance().value(1, 1), 0.5, 1e-9);
}

TEST(LeastSquaresFitTest, DataModeWeighsByTheErrorsAndLeavesFixedParametersOutOfTheCovariance)
{
    // y = 2 + 0 x + 0.5 x^2 with the linear term held at 0; sigma 2 quarters every weight.
    FunctionModel quadratic(quadraticModel);
    Points points;
    for (double x : {-2.0, -1.0, 0.0, 1.0, 2.0})
    {
        points.x.push_back(x);
        points.y.push_back(2.0 + 0.5 * x * x);
        points.sigma.push_back(2.0);
    }
    LeastSquaresFit fit = MakeDataFit(points, &quadratic, {true, false, true}, {0.0, 0.0, 0.0});
    fit.fit();
    EXPECT_NEAR(fit.bestParameters().at(0), 2.0, 1e-6);
    EXPECT_EQ(fit.bestParameters().at(1), 0.0);
    EXPECT_NEAR(fit.bestParameters().at(2), 0.5, 1e-6);
    ASSERT_TRUE(fit.covarianceValid());
    // alpha = J^T J / 4 over the columns 1 and x^2: [[5, 10], [10, 34]] / 4; its inverse is
    // [[34, -10], [-10, 5]] x 4 / 70.
    const Matrix& covariance = fit.covariance();
    // The covariance is indexed by parameter, not by position among the free ones, so the x^2 term
    // sits at index 2 and the fixed parameter leaves row and column 1 zero.
    EXPECT_NEAR(covariance.value(0, 0), 34.0 * 4.0 / 70.0, 1e-9);
    EXPECT_NEAR(covariance.value(0, 2), -10.0 * 4.0 / 70.0, 1e-9);
    EXPECT_NEAR(covariance.value(2, 2), 5.0 * 4.0 / 70.0, 1e-9);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(covariance.value(1, i), 0.0);
        EXPECT_EQ(covariance.value(i, 1), 0.0);
    }
}

TEST(LeastSquaresFitTest, ReadyModelsGiveTheirValuesAndDerivatives)
{
    // The models read just the leading entries they need, so one list of four serves all cases. At
    // x = 2 the cubic gives 1 + (2 + (0.5 + 0.25 * 2) * 2) * 2 = 9.
    const ColumnVector p(std::vector<double>{1.0, 2.0, 0.5, 0.25});
    struct Case
    {
        const char* name;
        FunctionModel::Function model;
        double value;
        std::vector<double> derivatives;
    };
    const double phase = 0.5 + 0.25 * 2.0;
    const Case cases[] = {
        {"line", lineModel, 5.0, {1, 2}},
        {"quadratic", quadraticModel, 7.0, {1, 2, 4}},
        {"cubic", cubicModel, 9.0, {1, 2, 4, 8}},
        {"sine", sineModel, 1.0 + 2.0 * std::sin(phase), {1, std::sin(phase), 2.0 * std::cos(phase), 4.0 * std::cos(phase)}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ColumnVector derivatives(4);
        EXPECT_DOUBLE_EQ(each.model(2.0, p, derivatives), each.value);
        for (size_t k = 0; k < each.derivatives.size(); ++k)
        {
            EXPECT_DOUBLE_EQ(derivatives.at(static_cast<int32_t>(k)), each.derivatives[k]);
        }
    }
}

TEST(LeastSquaresFitTest, HistoriesHoldOneEntryPerEvaluation)
{
    // A perfect start rejects every step: the damping grows tenfold per iteration.
    Bowl bowl(0.0, 0.0);
    LeastSquaresFit fit = MakeFit(&bowl, Settings{}, 4);
    fit.fit();
    ASSERT_EQ(fit.evaluationCount(), 4);
    // Entry 0 belongs to the start point, which needs no solve, so its damping and solve code are
    // 0; the first step then uses 0.1.
    EXPECT_EQ(fit.lambdaHistory(), (std::vector<double>{0.0, 0.1, 1.0, 10.0}));
    EXPECT_EQ(fit.chi2History(), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(fit.solveHistory(), (std::vector<int32_t>{0, 1, 1, 1}));
    const int32_t stop = LeastSquaresFit::MAX_EVALUATIONS;
    // Only the last entry carries the stop reason. The zero Chi-square bit is not expected here,
    // although status() reports it after the same kind of start in an earlier test.
    EXPECT_EQ(fit.statusHistory(), (std::vector<int32_t>{0, 0, 0, stop}));
    EXPECT_EQ(fit.alphaCornerHistory().cols(), 4);
    // One column per evaluation, holding the 2 x 2 corner of alpha as four values; the bowl's
    // curvature is the identity.
    EXPECT_EQ(fit.alphaCornerHistory().getColumn(2), (std::vector<double>{1, 0, 0, 1}));

    // A descent: the accepted steps carry bit 1 and the parameters evaluated are recorded.
    Bowl target(3.0, -1.0);
    LeastSquaresFit descent = MakeFit(&target, Settings{}, 3);
    descent.fit();
    ASSERT_EQ(descent.evaluationCount(), 3);
    // 3 is bit 0, system solved, plus bit 1, step accepted; the rejected steps above show 1 alone.
    EXPECT_EQ(descent.solveHistory(), (std::vector<int32_t>{0, 3, 3}));
    EXPECT_EQ(descent.parameterHistory().getColumn(0), (std::vector<double>{0.0, 0.0}));
    // Holds because the last step was accepted; after a rejected one the last evaluated parameters
    // would not be the best.
    EXPECT_EQ(descent.parameterHistory().getColumn(2), descent.bestParameters().getColumn(0));
    EXPECT_EQ(descent.chi2History()[0], 10.0);
    EXPECT_EQ(descent.chi2History()[2], descent.bestChi2());
    // Two free parameters: beta is recorded, the one of the start point first.
    EXPECT_EQ(descent.betaHistory().getColumn(1), (std::vector<double>{3.0, -1.0}));
    // Step and reached parameters coincide because the descent starts at the origin. The beta
    // checked above shares column 1 because it produced this step: target minus start = (3, -1).
    EXPECT_EQ(descent.stepHistory().getColumn(1), descent.parameterHistory().getColumn(1));
    EXPECT_DOUBLE_EQ(descent.stepNormHistory()[1], ColumnVector(descent.stepHistory(), 1).norm());
}

TEST(LeastSquaresFitTest, OneEvaluationEndsTheFitAtTheStartPoint)
{
    // Limits of 0 and below act like 1, because building the fit already spends one evaluation.
    for (int32_t maxEvaluations : {1, 0, -5})
    {
        SCOPED_TRACE(maxEvaluations);
        RecordingBowl bowl;
        LeastSquaresFit fit = MakeFit(&bowl, Settings{}, maxEvaluations);
        fit.fit();
        EXPECT_EQ(fit.status(), LeastSquaresFit::MAX_EVALUATIONS);
        EXPECT_EQ(fit.evaluationCount(), 1);
        EXPECT_EQ(fit.chi2History().size(), 1u);
        EXPECT_EQ(bowl.calls, "clamped evaluate started ");
        // Chi-square at the origin is 9 + 1 = 10; without data points its root is taken undivided.
        EXPECT_DOUBLE_EQ(fit.rmsChi(), std::sqrt(10.0));
        EXPECT_TRUE(fit.covarianceValid());
    }
}

TEST(LeastSquaresFitTest, ATinyRelativeChangeThresholdWorksAsTheSmallestOne)
{
    // The first step lowers Chi-square by about 9 of 1e9: a relative change below 1e-8.
    Bowl bowl(3.0, -1.0);
    // Set before the fits are built, as building one evaluates the start. Both can share the bowl,
    // which keeps no state between calls while stopAfter is 0.
    bowl.offset = 1e9;
    const Settings s;
    LeastSquaresFit zero(&bowl, s.freeMask, s.start, s.lower, s.upper, s.steps, 40, 40, 0, 0.0, 0.0);
    LeastSquaresFit smallest(&bowl, s.freeMask, s.start, s.lower, s.upper, s.steps, 40, 40, 0, 1e-8, 0.0);
    zero.fit();
    smallest.fit();
    // Were a threshold of 0 taken literally, any improvement would be large enough to go on;
    // stopping after the first step shows that 0 acts like 1e-8.
    EXPECT_EQ(zero.status(), LeastSquaresFit::STEP_IMPROVED | LeastSquaresFit::REL_CHANGE_BELOW);
    EXPECT_EQ(zero.evaluationCount(), 2);
    EXPECT_EQ(zero.status(), smallest.status());
    EXPECT_EQ(zero.evaluationCount(), smallest.evaluationCount());
}

TEST(LeastSquaresFitTest, ObserverCallsAbortAndTheIterationLimitPerCall)
{
    RecordingBowl bowl;
    LeastSquaresFit fit = MakeFit(&bowl, Settings{});
    EXPECT_EQ(bowl.calls, "clamped evaluate started ");
    bowl.calls.clear();
    // The limit counts the iterations of one fit() call, not of the whole fit: 1 + 2 = 3
    // evaluations, then 3 + 2 = 5.
    fit.setMaxIterationsPerCall(2);
    fit.fit();
    EXPECT_EQ(bowl.calls, "clamped evaluate check done clamped evaluate check done ");
    EXPECT_EQ(fit.evaluationCount(), 3);
    fit.fit();
    EXPECT_EQ(fit.evaluationCount(), 5);

    // 0 lifts the limit per call, so it is the abort raised in iterationDone that ends the next
    // call after a single iteration.
    fit.setMaxIterationsPerCall(0);
    bowl.abortAfterEach = true;
    fit.fit();
    EXPECT_EQ(fit.evaluationCount(), 6);
    // An aborted fit has no covariance yet; it is there once the resumed fit ends by itself.
    EXPECT_FALSE(fit.covarianceValid());
    bowl.abortAfterEach = false;
    fit.setAbortRequest(false);
    fit.fit();
    EXPECT_NE(fit.status() & ~0x3, 0);
    EXPECT_TRUE(fit.covarianceValid());
}

TEST(LeastSquaresFitTest, SetParametersRestartsTheFit)
{
    RecordingBowl bowl;
    LeastSquaresFit fit = MakeFit(&bowl, Settings{});
    fit.fit();
    const int32_t firstRun = fit.evaluationCount();
    ASSERT_GT(firstRun, 2);
    bowl.calls.clear();
    // Surplus values are dropped: the 99 disappears. The restart repeats the calls made at
    // construction, and Chi-square becomes (5 + 1)^2 = 36, as p0 sits on its target.
    fit.setParameters({3.0, 5.0, 99.0});
    EXPECT_EQ(bowl.calls, "clamped evaluate started ");
    EXPECT_EQ(fit.status(), 0);
    EXPECT_EQ(fit.evaluationCount(), 1);
    EXPECT_EQ(fit.bestChi2(), 36.0);
    EXPECT_EQ(fit.parameters().size(), 2);
    fit.fit();
    EXPECT_NEAR(fit.bestParameters().at(1), -1.0, 1e-3);

    // Too short a list is an error, unlike too long a one, and it keeps the next fit() from
    // evaluating anything.
    fit.setParameters({1.0});
    EXPECT_EQ(fit.status() & LeastSquaresFit::ERROR_LENGTH_MISMATCH, LeastSquaresFit::ERROR_LENGTH_MISMATCH);
    const int32_t evaluations = fit.evaluationCount();
    fit.fit();
    EXPECT_EQ(fit.evaluationCount(), evaluations);
}

TEST(LeastSquaresFitTest, ASingularSystemTakesAPureGradientStepAndASingularCurvatureNoCovariance)
{
    // The second parameter has neither curvature nor gradient: its row of the system is zero.
    FlatCurvature model;
    const std::vector<bool> free{true, true};
    const std::vector<double> start{0.0, 0.0};
    const std::vector<double> lower{-10.0, -10.0};
    const std::vector<double> upper{10.0, 10.0};
    const std::vector<double> steps{1.0, 1.0};
    LeastSquaresFit fit(&model, free, start, lower, upper, steps, 6, 20, 0, 1e-12, 0.0);
    fit.fit();
    // Each evaluation after the start came from a gradient step, since the zero row stays singular
    // as the damping changes.
    EXPECT_EQ(fit.gradientStepCount(), fit.evaluationCount() - 1);
    // Bit 0 clear means the step did not come from a solved system. With beta 3, base step 1 and
    // lambda 0.1 it is 3 / (0.1 * 3) = 10.
    EXPECT_EQ(fit.solveHistory()[1] & 1, 0);
    // A gradient step of beta / (lambda x |beta / base step|) moves p0 by 1 / lambda = 10 towards 3.
    EXPECT_NEAR(fit.parameterHistory().value(0, 1), 10.0, 1e-12);
    EXPECT_EQ(fit.parameterHistory().value(1, 1), 0.0);
    EXPECT_FALSE(fit.covarianceValid());
    EXPECT_NE(fit.status() & ~0x3, 0);
}
