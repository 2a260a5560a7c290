#pragma once

#include <cstdint>

class TotabSignal;

// A discrete PID controller in integer arithmetic: it averages N control errors into one step and then
// computes a new output, in the positional form (with anti-windup of its integral) or in the
// incremental form. The input is the control error; the controller keeps no set point. Intermediate
// products are 64 bits wide; the output stays within its limits.
//
// Used by one process only.
class PID
{
public:
    PID(int32_t kp, int32_t ki, int32_t kd, int32_t outputMinimum, int32_t outputMaximum, uint32_t averagingCount);
    virtual ~PID();

    // The positional form; p, i and d are written when a step was computed.
    int32_t update(int32_t error, int32_t& p, int32_t& i, int32_t& d);
    // The incremental (velocity) form.
    int32_t updateIncremental(int32_t error);
    // The gains and the coefficients of the incremental form.
    void setIncrementalGains(int32_t kp, int32_t ki, int32_t kd);

    // "~PID" (gains, averaging count, limits) and "~PID?" on this controller.
    virtual void command(TotabSignal& command);

    int32_t getOutput() const { return output; }
    int64_t getIntegral() const { return integral; }
    int64_t getQ0() const { return q0; }
    int64_t getQ1() const { return q1; }
    int32_t getQ2() const { return q2; }

private:
    // Adds the error; true with the step's mean error once N samples are in.
    bool collect(int32_t error, int64_t& mean);
    int32_t limited(int64_t value) const;
    void endStep(int32_t mean);

    int32_t kp;
    int32_t ki;
    int32_t kd;
    int32_t outputMinimum;
    int32_t outputMaximum;
    uint32_t averagingCount;
    uint32_t sampleCounter = 0;
    int32_t output = 0;
    int32_t e1 = 0;
    int32_t e2 = 0;
    int64_t inputSum = 0;
    int64_t integral = 0;
    int64_t q0 = 0;
    int64_t q1 = 0;
    int32_t q2 = 0;
};
