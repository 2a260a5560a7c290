#pragma once

#include "FennoPID.h"

namespace Fenno
{
// The positional form of the named controller: output := kp*x + ki*integral + kd*(x - e1), with the
// integral held so that its term stays within the limits, and cleared when the proportional part alone
// drives the output beyond a limit in the integral's direction (anti-windup). A change of ki through
// "~PID" rescales the integral so that the integral term keeps its value.
class AntiWindupPID : public PID
{
public:
    struct Parts
    {
        double p = 0;
        double i = 0;
        double d = 0;
    };

    AntiWindupPID(const std::string& name, double kp, double ki, double kd, int32_t sampleCount, double min,
                  double max);
    ~AntiWindupPID() override;

    void reset(double value) override;
    double compute(double input) override;
    void command(TotabSignal& command) override;
    // Bumpless start: the output stays at output for the input.
    virtual void init(double output, double input);
    // compute, with the three parts of the step (unchanged between steps).
    virtual double computeParts(double input, Parts& parts);

    double getIntegral() const { return integral; }

private:
    double integral = 0;
};
}  // namespace Fenno
