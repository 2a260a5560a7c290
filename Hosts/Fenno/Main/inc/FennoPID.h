#pragma once

#include <cstdint>
#include <string>

#include "FloatPIDController.h"

namespace Fenno
{
// A named floating-point PID controller in the incremental form: every sampleCount inputs are averaged
// into one control step, output := output + q0*x + q1*e1 + q2*e2, held within [min, max]. It registers
// itself under its name in the calling block, so that "~PID" and "~PID?" change and read its gains,
// averaging count and limits.
//
// Made, used and deleted by one process; the debug commands reach it in the block's parser.
class PID : public FloatPIDController
{
public:
    PID(const std::string& name, double kp, double ki, double kd, int32_t sampleCount, double min, double max);
    ~PID() override;
    PID(const PID&) = delete;
    PID& operator=(const PID&) = delete;

    virtual void reset(double value);
    virtual double compute(double input);
    // 13200 sets the gains (then averaging count, then limits), 13201 answers them; others are not
    // acknowledged.
    void command(TotabSignal& command) override;

    double getOutput() const { return output; }
    double getMin() const { return min; }
    double getMax() const { return max; }
    // The output limits from the next step on.
    void setLimits(double low, double high)
    {
        min = low;
        max = high;
    }

protected:
    // Adds the input; true with the step's averaged input once sampleCount inputs are in.
    bool collect(double input, double& x);
    // Ends the step of averaged input x.
    void endStep(double x);
    double limited(double value) const;
    void setGains(double newKp, double newKi, double newKd);

    std::string name;
    double kp = 0;
    double ki = 0;
    double kd = 0;
    double min;
    double max;
    int32_t sampleCount;
    int32_t count = 0;
    double inputSum = 0;
    double q0 = 0;
    double q1 = 0;
    double q2 = 0;
    double output = 0;
    double e1 = 0;
    double e2 = 0;
};
}  // namespace Fenno
