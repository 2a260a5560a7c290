#pragma once

#include <cstdint>

#include "SigBase.h"

// To "Parkade": a parked snip that was lost: its valve position and park count (info is traced only).
//
// Threads: owned by one process at a time.
class ParkadeLostParkedSnipSignal : public SigBase
{
    TYPED_OBJECT(ParkadeLostParkedSnipSignal)

public:
    ParkadeLostParkedSnipSignal();
    ParkadeLostParkedSnipSignal(int32_t info, int32_t val, int32_t countSinceRun);
    ~ParkadeLostParkedSnipSignal() override;

    int32_t getInfo() const { return info; }
    int32_t getVal() const { return val; }
    int32_t getCountSinceRun() const { return countSinceRun; }

private:
    int32_t info = 0;
    int32_t val = 0;
    int32_t countSinceRun = 0;
};
