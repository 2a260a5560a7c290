#pragma once

#include <cstdint>

#include "SigBase.h"

class Fan;

// A change of a fan, the only way other processes change the fans of a fan handler: a new fan under
// its number (the handler takes it over), or a new duty and detection setting (-1: unchanged).
//
// Threads: owned by one process at a time.
class FanHandlerSignal : public SigBase
{
    TYPED_OBJECT(FanHandlerSignal)

public:
    static constexpr int32_t UNCHANGED = -1;

    FanHandlerSignal();
    FanHandlerSignal(int32_t index, int32_t duty, int32_t detection);
    FanHandlerSignal(int32_t index, Fan* fan);
    ~FanHandlerSignal() override;

    int32_t getIndex() const { return index; }
    int32_t getDuty() const { return duty; }
    int32_t getDetection() const { return detection; }
    // The fan to add, handed over (none for a setting).
    Fan* takeFan();

private:
    int32_t index = 0;
    int32_t duty = UNCHANGED;
    int32_t detection = UNCHANGED;
    Fan* fan = nullptr;
};
