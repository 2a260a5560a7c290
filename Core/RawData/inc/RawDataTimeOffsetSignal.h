#pragma once

#include "FixedPoint.h"
#include "SigBase.h"

// The head start of the next run for the raw-data manager: the offset in seconds is the value times
// the factor (the run timer gives minutes and -60). Only the thread that holds it touches it.
class RawDataTimeOffsetSignal : public SigBase
{
    TYPED_OBJECT(RawDataTimeOffsetSignal)

public:
    RawDataTimeOffsetSignal();
    RawDataTimeOffsetSignal(const FixedPoint& value, double factor);

    const FixedPoint& GetValue() const { return value; }
    double GetFactor() const { return factor; }
    // The offset in seconds.
    double GetSeconds() const { return value.toDouble() * factor; }

private:
    FixedPoint value;
    double factor = 1.0;
};
