#include "PID.h"

#include "TotabSignal.h"

#include <algorithm>
#include <cmath>

namespace
{
// The low 32 bits of a wide value.
int32_t low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// A 32-bit sum or product that wraps, as the controller's hardware form does, without overflow.
uint32_t wrap(int64_t value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(value));
}

int32_t rounded(float value)
{
    return static_cast<int32_t>(std::lround(value));
}
}  // namespace

PID::PID(int32_t kp, int32_t ki, int32_t kd, int32_t outputMinimum, int32_t outputMaximum, uint32_t averagingCount)
    : kp(kp), ki(ki), kd(kd), outputMinimum(outputMinimum), outputMaximum(outputMaximum), averagingCount(averagingCount)
{
    setIncrementalGains(kp, ki, kd);
}

PID::~PID() = default;

bool PID::collect(int32_t error, int64_t& mean)
{
    inputSum += error;
    ++sampleCounter;
    if (sampleCounter < averagingCount)
        return false;
    mean = inputSum / static_cast<int64_t>(sampleCounter);
    return true;
}

// Held within the limits before it is narrowed, so that a large result keeps its sign.
int32_t PID::limited(int64_t value) const
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, outputMinimum, outputMaximum));
}

void PID::endStep(int32_t mean)
{
    e2 = e1;
    e1 = mean;
    inputSum = 0;
    sampleCounter = 0;
}

int32_t PID::update(int32_t error, int32_t& p, int32_t& i, int32_t& d)
{
    int64_t e = 0;
    if (!collect(error, e))
        return output;
    const int64_t proportional = kp * e;
    if (ki != 0)
    {
        integral += e;
        const int32_t lower = outputMinimum / ki;
        const int32_t upper = outputMaximum / ki;
        if (integral < lower)
            integral = lower;
        if (integral > upper)
            integral = upper;
    }
    const int64_t integralPart = ki * integral;
    const int64_t derivative = kd * (e - e1);
    // The sums are wider than each part: a part may take up to 63 bits.
    const __int128 withoutIntegral = static_cast<__int128>(proportional) + derivative;
    const __int128 whole = withoutIntegral + integralPart;
    __int128 result = whole;
    if ((withoutIntegral > outputMaximum && whole > outputMaximum) ||
        (withoutIntegral < outputMinimum && whole < outputMinimum))
    {
        integral = 0;
        result = withoutIntegral;
    }
    output = limited(static_cast<int64_t>(std::clamp<__int128>(result, INT64_MIN, INT64_MAX)));
    endStep(static_cast<int32_t>(e));
    p = low32(proportional);
    i = low32(integralPart);
    d = low32(derivative);
    return output;
}

int32_t PID::updateIncremental(int32_t error)
{
    int64_t e = 0;
    if (!collect(error, e))
        return output;
    const uint32_t sum = wrap(output) + wrap(q0) * wrap(e) + wrap(q1) * wrap(e1) + wrap(q2) * wrap(e2);
    output = std::clamp(static_cast<int32_t>(sum), outputMinimum, outputMaximum);
    endStep(static_cast<int32_t>(e));
    return output;
}

void PID::setIncrementalGains(int32_t newKp, int32_t newKi, int32_t newKd)
{
    kp = newKp;
    ki = newKi;
    kd = newKd;
    q0 = static_cast<int64_t>(kp) + ki + kd;
    q1 = -static_cast<int64_t>(kp) - 2 * static_cast<int64_t>(kd);
    q2 = kd;
}

void PID::command(TotabSignal& command)
{
    switch (command.getToken())
    {
    case 13200:
        setIncrementalGains(rounded(command.getFloat(1, 0)), rounded(command.getFloat(2, 0)), rounded(command.getFloat(3, 0)));
        if (command.argCount() > 4)
            averagingCount = static_cast<uint32_t>(command.getInt(4, 0));
        if (command.argCount() > 5)
        {
            outputMinimum = rounded(command.getFloat(5, 0));
            outputMaximum = rounded(command.getFloat(6, 0));
        }
        command.setAck(1);
        break;
    case 13201:
        (void)command.setFloat(static_cast<float>(kp), 1, 0);
        (void)command.setFloat(static_cast<float>(ki), 2, 0);
        (void)command.setFloat(static_cast<float>(kd), 3, 0);
        (void)command.setInt(static_cast<int32_t>(averagingCount), 4, 0);
        (void)command.setFloat(static_cast<float>(outputMinimum), 5, 0);
        (void)command.setFloat(static_cast<float>(outputMaximum), 6, 0);
        command.setAck(1);
        break;
    default:
        command.setAck(0);
        break;
    }
}
