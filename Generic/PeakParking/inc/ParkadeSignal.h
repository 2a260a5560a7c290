#pragma once

#include <cstdint>

#include "SigBase.h"

// A parking request of a valve for "Parkade", or the parking position "Parkade" tells a valve to take:
// the position (a double) and four further words of the request.
//
// Threads: owned by one process at a time.
class ParkadeSignal : public SigBase
{
    TYPED_OBJECT(ParkadeSignal)

public:
    ParkadeSignal();
    ParkadeSignal(double position, int32_t a, int32_t b, int32_t c, int32_t d);
    ~ParkadeSignal() override;

    double getPosition() const { return position; }
    int32_t getA() const { return a; }
    int32_t getB() const { return b; }
    int32_t getC() const { return c; }
    int32_t getD() const { return d; }

private:
    double position = 0.0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
};
