#pragma once

class ColumnVector;

// Ready model functions for a data-mode fit (through FunctionModel): each answers the value at x and
// fills derivatives with the derivative by each parameter.
// p0 + p1 x.
double lineModel(double x, const ColumnVector& parameters, ColumnVector& derivatives);
// p0 + (p1 + p2 x) x.
double quadraticModel(double x, const ColumnVector& parameters, ColumnVector& derivatives);
// p0 + (p1 + (p2 + p3 x) x) x.
double cubicModel(double x, const ColumnVector& parameters, ColumnVector& derivatives);
// p0 + p1 sin(p2 + p3 x).
double sineModel(double x, const ColumnVector& parameters, ColumnVector& derivatives);
