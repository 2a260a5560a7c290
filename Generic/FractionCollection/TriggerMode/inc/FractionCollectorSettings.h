#pragma once

#include <cstdint>
#include <string>

// The flow and fill settings of a fraction collector: flow (µl/min), maximum-fill mode, maximum fill
// (µl) and overfill mode, all 0 at first. Each setter stores the value and answers whether it changed.
// Used on the thread of the fraction-collection process that holds it.
class FractionCollectorSettings
{
public:
    bool setFlow(double value);
    bool setMaxFillMode(int32_t value);
    bool setMaxFill(double value);
    bool setOverfillMode(int32_t value);

    double getFlow() const { return flow; }
    int32_t getMaxFillMode() const { return max_fill_mode; }
    double getMaxFill() const { return max_fill; }
    int32_t getOverfillMode() const { return overfill_mode; }

    std::string toString() const;

private:
    double flow = 0.0;
    int32_t max_fill_mode = 0;
    double max_fill = 0.0;
    int32_t overfill_mode = 0;
};
