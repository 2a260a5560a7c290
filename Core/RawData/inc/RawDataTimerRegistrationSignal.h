#pragma once

#include <cstdint>

#include "SigBase.h"

// A source's request to the raw-data timer process for run-boundary signals: word 0 start signals
// only, 1 stop signals only, any other both (every sender passes 1). Only the thread that holds it
// touches it: its maker until it is sent, then its receiver.
class RawDataTimerRegistrationSignal : public SigBase
{
    TYPED_OBJECT(RawDataTimerRegistrationSignal)

public:
    explicit RawDataTimerRegistrationSignal(int32_t word = 1);

    int32_t GetWord() const { return word; }

private:
    int32_t word;
};
