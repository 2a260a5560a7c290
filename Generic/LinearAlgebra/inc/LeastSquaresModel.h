#pragma once

#include <cstdint>
#include <vector>

class ColumnVector;
class LeastSquaresFit;
class Matrix;

// What a least-squares fit asks of its model: the evaluation of its mode, and hooks that observe the fit
// (each may stay empty). One object serves as model and as observer. Called on the thread that runs the
// fit.
class LeastSquaresModel
{
public:
    virtual ~LeastSquaresModel() = default;
    // After every (re)start of the fit.
    virtual void fitStarted(LeastSquaresFit&) {}
    // After every iteration of the descent.
    virtual void iterationDone(LeastSquaresFit&) {}
    // After every check that holds the parameters within their bounds.
    virtual void parametersClamped(LeastSquaresFit&) {}
    // The model's own stop criterion: it calls LeastSquaresFit::requestStop to end the descent.
    virtual void checkStop(LeastSquaresFit&) {}
    // Data mode: the model's value at x for all parameters; fills derivatives (as long as the parameters)
    // with the derivative by each parameter.
    virtual double evaluate(double /*x*/, const ColumnVector& /*parameters*/, ColumnVector& /*derivatives*/)
    {
        return 0.0;
    }
    // Function mode: Chi-square at the parameters; fills the curvature matrix alpha (free x free) and the
    // vector beta (free), both handed over zeroed. freeIndices are the indices of the free parameters,
    // rising.
    virtual double evaluateChi2(const ColumnVector& /*parameters*/, const std::vector<int32_t>& /*freeIndices*/,
                                Matrix& /*alpha*/, ColumnVector& /*beta*/)
    {
        return 0.0;
    }
};
