// Times of the robot geometry's numerics: the Gauss-Jordan solve of a 4 x 4 and a 20 x 20 system, a
// calibration-sized least-squares fit (function mode, 10 free parameters, 20 evaluations, a model that
// costs next to nothing) and the rendering of a trace plot of 100 x 32 cells with 500 points and 20 lines.

#include "ColumnVector.h"
#include "LeastSquaresFit.h"
#include "LeastSquaresModel.h"
#include "Matrix.h"
#include "TextPlot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// A well-conditioned n x n matrix: a dominant diagonal with smaller values around it.
Matrix SystemMatrix(int32_t n)
{
    Matrix a(n, n);
    for (int32_t r = 0; r < n; ++r)
    {
        for (int32_t c = 0; c < n; ++c)
        {
            a.element(r, c) = r == c ? n + 1.0 : std::sin(r * 7.0 + c * 3.0);
        }
    }
    return a;
}

void GaussJordan(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Matrix a = SystemMatrix(n);
    ColumnVector b(n);
    for (int32_t i = 0; i < n; ++i)
    {
        b[i] = i + 1.0;
    }
    Matrix aWork;
    ColumnVector bWork;
    for (auto _ : state)
    {
        // The solve copies the system into the work matrices and inverts there, as its users do.
        if (!Matrix::solve(a, b, 1e-10, aWork, bWork))
        {
            std::abort();
        }
        benchmark::DoNotOptimize(bWork.at(0));
    }
}

// Chi-square (p - t)^T A (p - t) over all parameters, with its curvature A and gradient -A (p - t).
class QuadraticBowl : public LeastSquaresModel
{
public:
    explicit QuadraticBowl(int32_t n) : mCurvature(SystemMatrix(n)), mTarget(n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            mTarget[i] = 0.5 * i - 2.0;
        }
    }

    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>&, Matrix& alpha,
                        ColumnVector& beta) override
    {
        const int32_t n = parameters.size();
        double chi2 = 0.0;
        for (int32_t r = 0; r < n; ++r)
        {
            double gradient = 0.0;
            for (int32_t c = 0; c < n; ++c)
            {
                const double curvature = 0.5 * (mCurvature.value(r, c) + mCurvature.value(c, r));
                alpha.element(r, c) = curvature;
                gradient += curvature * (parameters.at(c) - mTarget.at(c));
            }
            beta[r] = -gradient;
            chi2 += (parameters.at(r) - mTarget.at(r)) * gradient;
        }
        return chi2;
    }

private:
    Matrix mCurvature;
    ColumnVector mTarget;
};

void CalibrationFit(benchmark::State& state)
{
    constexpr int32_t parameters = 10;
    constexpr int32_t maxEvaluations = 20;
    QuadraticBowl model(parameters);
    const std::vector<bool> free(parameters, true);
    const std::vector<double> start(parameters, 0.0);
    const std::vector<double> lower(parameters, -100.0);
    const std::vector<double> upper(parameters, 100.0);
    const std::vector<double> steps(parameters, 0.5);
    for (auto _ : state)
    {
        LeastSquaresFit fit(&model, free, start, lower, upper, steps, maxEvaluations, maxEvaluations, 0, 1e-8, 0.0);
        fit.fit();
        // Every evaluation is used: the time is that of the longest fit of this size.
        if (fit.evaluationCount() != maxEvaluations)
        {
            std::abort();
        }
        benchmark::DoNotOptimize(fit.bestParameters().at(0));
    }
}

void PlotRendering(benchmark::State& state)
{
    TextPlot plot;
    plot.SetSize(100, 32);
    plot.SetDotFill(true);
    for (int i = 0; i < 500; ++i)
    {
        plot.AddPoint(i * 0.1, std::sin(i * 0.05) * 20.0, "*");
    }
    for (int i = 0; i < 20; ++i)
    {
        plot.AddLine(i * 2.5, -20.0, i * 2.5 + 2.5, 20.0, "o");
    }
    for (auto _ : state)
    {
        // Any setter marks the plot for a new rendering.
        plot.SetDotFill(true);
        benchmark::DoNotOptimize(plot.GetText());
    }
}
} // namespace

BENCHMARK(GaussJordan)->Arg(4)->Arg(20)->Unit(benchmark::kNanosecond);
BENCHMARK(CalibrationFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlotRendering)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
