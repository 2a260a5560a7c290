#pragma once

#include <cstdint>

// The settings of one peak-trigger input of the external connector (a remote-line input), numbered 1
// to 4. Used on the thread of its device's process.
class GPIOParametersComplete
{
public:
    explicit GPIOParametersComplete(int32_t number) : number(number) {}

    int32_t getNumber() const { return number; }

private:
    int32_t number;
};
