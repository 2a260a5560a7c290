#pragma once

#include "ParameterSet.h"

#include <string>

// The tunable parameters of the transport: the dynamic y clearance of its paths and the drop and settling
// zones it gives the Y and theta motors. Read and changed by index 0 to 7; a new value inside the
// index's range, bounds included, is taken. A plain value: the device hands out copies and stores a
// changed copy back whole.
class TransportDefaultParams : public ParameterSet
{
public:
    const char* name() const override;
    bool access(ParameterAccess& request) override;

    // The three lines of the set's values.
    std::string toString() const;

    double PathDynamicYClearance = 15000.0;
    double PathDynamicYClearanceBoundaryPointFactorSlope = 1.0 / 30.0;
    double YDropZoneSize = 500.0;
    double YSettlZoneSize = 1000.0;
    double YDropZoneSpeed = 5000.0;
    double ThetaDropZoneSize = 0.5;
    double ThetaSettlZoneSize = 1.0;
    double ThetaDropZoneSpeed = 1.0;
};
