/*
 * Computes a PID output with a clamped integral part; integral holds the bare sum of inputs, and
 * ki is applied only where the product is needed.
 */
#include "FennoAntiWindupPID.h"

#include "PIDRegistry.h"
#include "TotabSignal.h"

namespace Fenno
{
AntiWindupPID::AntiWindupPID(const std::string& name, double kp, double ki, double kd, int32_t sampleCount,
                             double min, double max)
    : PID(name, kp, ki, kd, sampleCount, min, max)
{
}

AntiWindupPID::~AntiWindupPID() = default;

void AntiWindupPID::reset(double value)
{
    init(value, 0);
}

void AntiWindupPID::init(double newOutput, double input)
{
    e1 = input;
    e2 = input;
    output = newOutput;
    // Solved so that kp * input + ki * integral equals newOutput: kp 2, ki 0.5, input 10 and
    // output 50 give 60.
    integral = ki != 0 ? (newOutput - kp * input) / ki : 0;
    inputSum = 0;
    count = 0;
}

double AntiWindupPID::compute(double input)
{
    Parts parts;
    return computeParts(input, parts);
}

double AntiWindupPID::computeParts(double input, Parts& parts)
{
    double x = 0;
    if (!collect(input, x))
        return output;
    const double p = kp * x;
    if (ki != 0)
    {
        integral += x;
        if (min / ki > integral)
            integral = min / ki;
        else if (integral > max / ki)
            integral = max / ki;
    }
    double i = integral * ki;
    const double d = (x - e1) * kd;
    if ((p > max && p + d > max && i > 0) || (p < min && p + d < min && i < 0))
    {
        integral = 0;
        i = 0;
    }
    output = limited(p + i + d);
    parts = {p, i, d};
    endStep(x);
    return output;
}

void AntiWindupPID::command(TotabSignal& command)
{
    if (command.getToken() == PIDRegistry::TOKEN_SET)
    {
        const double newKi = command.getFloat(2, 0);
        if (newKi != ki)
            integral = newKi != 0 ? integral * ki / newKi : 0;
    }
    PID::command(command);
}
}  // namespace Fenno
