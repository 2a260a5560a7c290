#pragma once

class TotabSignal;

// A floating-point controller that its host registers by name (registerPID), so that "~PID" and "~PID?"
// read and change its gains, averaging count and limits: its command operation answers the two tokens.
class FloatPIDController
{
public:
    virtual ~FloatPIDController() = default;
    // 13200 sets, 13201 answers (Kp, Ki, Kd, averaging count, minimum, maximum); others are not
    // acknowledged.
    virtual void command(TotabSignal& command) = 0;
};
