#pragma once

#include <cstdint>
#include <vector>

class ColumnVector;
class LeastSquaresFit;
class Matrix;

// What a least-squares fit asks of its model: the evaluation, and hooks that observe the fit (each
// may stay empty). Called on the thread that runs the fit.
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
    // Chi-square at the parameters; fills the curvature matrix alpha (free x free) and the vector beta
    // (free), both handed over zeroed. freeIndices are the indices of the free parameters, rising.
    virtual double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices,
                                Matrix& alpha, ColumnVector& beta) = 0;
};
