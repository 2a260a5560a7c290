/*
 * An incremental PID controller: each step adds a correction from the last three errors to the
 * previous output, so the output itself carries the integral. Inputs are averaged over sampleCount
 * calls before a step is made. Controllers register by name, and command reads or changes their
 * settings at run time.
 */
#include "FennoPID.h"

#include "PIDRegistry.h"
#include "TotabSignal.h"

#include <algorithm>

namespace Fenno
{
PID::PID(const std::string& name, double kp, double ki, double kd, int32_t sampleCount, double min, double max)
    : name(name), min(min), max(max), sampleCount(sampleCount == 0 ? 1 : sampleCount)
{
    registerPID(name, this);
    PID::reset(0);
    setGains(kp, ki, kd);
}

PID::~PID()
{
    unRegisterPID(name);
}

// Gains 3.5, 0.03 and 60 give q0 = 63.53, q1 = -123.5 and q2 = 60. Their sum is ki, so a constant
// error moves the output by ki times the error per step.
void PID::setGains(double newKp, double newKi, double newKd)
{
    kp = newKp;
    ki = newKi;
    kd = newKd;
    q0 = kp + ki + kd;
    q1 = -kp - 2 * kd;
    q2 = kd;
}

void PID::reset(double value)
{
    e1 = 0;
    e2 = 0;
    output = value;
    inputSum = 0;
    count = 0;
}

// Returns false until enough inputs are summed; only then is x set to their mean.
bool PID::collect(double input, double& x)
{
    inputSum += input;
    ++count;
    if (count < sampleCount)
        return false;
    x = inputSum / count;
    return true;
}

void PID::endStep(double x)
{
    inputSum = 0;
    count = 0;
    e2 = e1;
    e1 = x;
}

double PID::limited(double value) const
{
    // std::clamp needs ordered bounds. If max lies below min, both become min.
    return std::clamp(value, min, std::max(min, max));
}

double PID::compute(double input)
{
    double x = 0;
    if (!collect(input, x))
        return output;
    // The limited value is stored as the base of the next step, so the integral cannot grow beyond
    // the limits.
    output = limited(output + q0 * x + q1 * e1 + q2 * e2);
    endStep(x);
    return output;
}

void PID::command(TotabSignal& command)
{
    switch (command.getToken())
    {
    case PIDRegistry::TOKEN_SET:
        setGains(command.getFloat(1, 0), command.getFloat(2, 0), command.getFloat(3, 0));
        if (command.argCount() > 4)
        {
            const int32_t samples = command.getInt(4, 0);
            sampleCount = samples == 0 ? 1 : samples;
            count = 0;
        }
        if (command.argCount() > 5)
        {
            min = command.getFloat(5, 0);
            max = command.getFloat(6, 0);
        }
        command.setAck(1);
        break;
    case PIDRegistry::TOKEN_QUERY:
        (void)command.setFloat(static_cast<float>(kp), 1, 0);
        (void)command.setFloat(static_cast<float>(ki), 2, 0);
        (void)command.setFloat(static_cast<float>(kd), 3, 0);
        (void)command.setInt(sampleCount, 4, 0);
        (void)command.setFloat(static_cast<float>(min), 5, 0);
        (void)command.setFloat(static_cast<float>(max), 6, 0);
        command.setAck(1);
        break;
    default:
        command.setAck(0);
        break;
    }
}
}  // namespace Fenno
