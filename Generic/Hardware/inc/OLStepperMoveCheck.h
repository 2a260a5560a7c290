#pragma once

#include <cstdint>

// The check a drive action asks for at the end of its move, given by one value (the initialisation
// moves of the injection valve use 1000). A plain value the action carries.
class OLStepperMoveCheck
{
public:
    explicit OLStepperMoveCheck(int32_t value) : value(value) {}

    int32_t getValue() const { return value; }

private:
    int32_t value;
};
