/*
 * Evaluates four curve models at one x for a least-squares fit: each returns the value and writes
 * the partial derivative by parameter k into derivatives[k]. The caller must supply a vector with
 * an entry for each parameter of the model.
 */
#include "ReadyModels.h"

#include "ColumnVector.h"

#include <cmath>

double lineModel(double x, const ColumnVector& parameters, ColumnVector& derivatives)
{
    derivatives[0] = 1.0;
    derivatives[1] = x;
    return parameters.at(0) + parameters.at(1) * x;
}

double quadraticModel(double x, const ColumnVector& parameters, ColumnVector& derivatives)
{
    derivatives[0] = 1.0;
    derivatives[1] = x;
    derivatives[2] = x * x;
    // Horner form: parameters 1, 2, 0.5 at x = 2 give 1 + (2 + 1) * 2 = 7.
    return parameters.at(0) + (parameters.at(1) + parameters.at(2) * x) * x;
}

double cubicModel(double x, const ColumnVector& parameters, ColumnVector& derivatives)
{
    derivatives[0] = 1.0;
    derivatives[1] = x;
    derivatives[2] = x * x;
    derivatives[3] = x * x * x;
    return parameters.at(0) + (parameters.at(1) + (parameters.at(2) + parameters.at(3) * x) * x) * x;
}

double sineModel(double x, const ColumnVector& parameters, ColumnVector& derivatives)
{
    const double phase = parameters.at(2) + parameters.at(3) * x;
    const double sine = std::sin(phase);
    // Derivative by the phase; the chain rule makes parameter 3's derivative this times x.
    const double slope = parameters.at(1) * std::cos(phase);
    derivatives[0] = 1.0;
    derivatives[1] = sine;
    derivatives[2] = slope;
    derivatives[3] = slope * x;
    return parameters.at(0) + parameters.at(1) * sine;
}
