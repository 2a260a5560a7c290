/*
 * Holds the single instance and the step counter in two file-wide atomics, so both can be reached
 * without a lock.
 */
#include "PelkoSamplerSimulFPGA.h"

#include "Assertion.h"
#include "FPGADriver.h"

#include <atomic>

namespace
{
std::atomic<PelkoSamplerSimulFPGA*> theInstance{nullptr};
std::atomic<int32_t> counter{0};

constexpr int32_t STEP_UP = 4;
constexpr int32_t STEP_DOWN = -1;
constexpr int32_t HIGHEST = 5;
}  // namespace

PelkoSamplerSimulFPGA::PelkoSamplerSimulFPGA()
{
    PelkoSamplerSimulFPGA* none = nullptr;
    if (!theInstance.compare_exchange_strong(none, this))
        PANIC("VxSamplerSimulFPGA");
}

PelkoSamplerSimulFPGA::~PelkoSamplerSimulFPGA()
{
    // Empties the slot only if it holds this object, so a rejected second one leaves the first in
    // place.
    PelkoSamplerSimulFPGA* self = this;
    (void)theInstance.compare_exchange_strong(self, nullptr);
}

PelkoSamplerSimulFPGA* PelkoSamplerSimulFPGA::instance()
{
    return theInstance.load();
}

int32_t PelkoSamplerSimulFPGA::operate()
{
    if (fpga == nullptr)
        fpga = FPGADriver::instance();
    int32_t current = counter.load();
    int32_t next = 0;
    // A failed exchange reloads current and the step is worked out again: 1 + 4 = 5 passes, 2 + 4
    // = 6 does not and gives 1.
    do
        next = current + STEP_UP <= HIGHEST ? current + STEP_UP : current + STEP_DOWN;
    while (!counter.compare_exchange_weak(current, next));
    return next;
}
