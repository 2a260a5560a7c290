#pragma once

#include "SolventBottle.h"

// A solvent bottle that keeps its counter's numbers in a 12-byte non-volatile block of its name (value,
// second value and limit, 32 bits each, little-endian): written when a number has moved by a step of
// counter units or the limit changed, and given back to the counter after a restart before any level is
// judged on them.
//
// Threads as SolventBottle.
class SolventBottleSlave : public SolventBottle
{
public:
    static constexpr uint32_t BLOCK_SIZE = 12;

    SolventBottleSlave(const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t counterNumber,
                       double unit, int32_t nvStep);
    ~SolventBottleSlave() override;

    void setup(uint8_t key, int32_t eventController) override;
    void update(int32_t value, int32_t secondValue, int32_t limit) override;

private:
    // The first report: the stored numbers go back to the counter.
    void restore();
    void writeBlock();

    int32_t nvStep;
    // No block allocated yet: handles count from 0.
    static constexpr int32_t NO_HANDLE = -1;
    int32_t nvHandle = NO_HANDLE;
    bool loaded = false;
    // The restored numbers have not all come back from the counter yet: nothing is written or judged.
    bool restoring = false;
    int32_t stored[3] = {0, 0, 0};
};
