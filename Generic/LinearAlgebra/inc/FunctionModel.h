#pragma once

#include "LeastSquaresModel.h"

// The model of a data-mode fit given as a function of (x, parameters, derivatives), such as the ready
// models of ReadyModels.h; it observes nothing. Used on the fitting thread.
class FunctionModel : public LeastSquaresModel
{
public:
    using Function = double (*)(double x, const ColumnVector& parameters, ColumnVector& derivatives);

    explicit FunctionModel(Function function) : mFunction(function) {}

    double evaluate(double x, const ColumnVector& parameters, ColumnVector& derivatives) override
    {
        return mFunction(x, parameters, derivatives);
    }

private:
    Function mFunction;
};
