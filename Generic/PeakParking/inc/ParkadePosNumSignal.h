#pragma once

#include <cstdint>

#include "SigBase.h"

// To "Parkade": the most positions a parking sequence may use in a deck (0 or less: no limit).
//
// Threads: owned by one process at a time.
class ParkadePosNumSignal : public SigBase
{
    TYPED_OBJECT(ParkadePosNumSignal)

public:
    ParkadePosNumSignal();
    explicit ParkadePosNumSignal(int32_t positionLimit);
    ~ParkadePosNumSignal() override;

    int32_t getPositionLimit() const { return positionLimit; }

private:
    int32_t positionLimit = 0;
};
