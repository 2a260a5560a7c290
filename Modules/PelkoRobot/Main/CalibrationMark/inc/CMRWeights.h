#pragma once

#include "Vector3.h"

#include <string>

// How a calibration fit weighs the residual of a mark: Weight0 along a direction, Weight1 across it.
// A plain value.
struct CMRWeights
{
    // ", Weight_Dir0=<vector>, Weight0=<value>, Weight1=<value>".
    std::string toString() const;
    bool operator==(const CMRWeights&) const = default;

    Vector3 Weight_Dir0{1.0, 0.0, 0.0};
    double Weight0 = 1.0;
    double Weight1 = 1.0;
};
