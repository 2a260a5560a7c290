#pragma once

#include "RawDataTimeStampSignal.h"

// One sample of the interface box's analog input, in volts, on its way through the raw-data timer, which
// stamps it, back to the analog input's process.
class YevAnalogInSignal : public RawDataTimeStampSignal
{
    TYPED_OBJECT(YevAnalogInSignal)

public:
    YevAnalogInSignal();
    explicit YevAnalogInSignal(double volts);
    ~YevAnalogInSignal() override;

    double getValue() const { return value; }

private:
    double value = 0.0;
};
