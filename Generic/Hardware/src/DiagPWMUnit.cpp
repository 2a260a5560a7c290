#include "DiagPWMUnit.h"

#include "Assertion.h"
#include "FPGADriver.h"

#include <string>

namespace
{
constexpr uint32_t CHANNEL_STRIDE = 32;
constexpr uint32_t PAIRS = 8;
constexpr uint16_t SAMPLED = 0x4000;
constexpr uint16_t INTERRUPT_PENDING = 0x8000;
constexpr uint16_t CLEAR_PENDING = 0x7FFF;
}  // namespace

DiagPWMUnit::DiagPWMUnit(uint8_t count, uint32_t dataAddress, uint32_t controlAddress, uint8_t interruptSource,
                         uint16_t averageLength)
    : count(count), dataAddress(dataAddress), controlAddress(controlAddress), interruptSource(interruptSource),
      raw(std::make_unique<std::atomic<uint16_t>[]>(count))
{
    for (uint8_t i = 0; i < count; ++i)
    {
        duties.emplace_back(averageLength);
        ratios.emplace_back(averageLength);
    }
}

void DiagPWMUnit::sample()
{
    FPGADriver* fpga = FPGADriver::instance();
    for (uint8_t i = 0; i < count; ++i)
    {
        uint16_t words[2 * PAIRS] = {};
        fpga->GetRegisterBlock16(dataAddress + CHANNEL_STRIDE * i, words, 2 * PAIRS);
        const uint16_t status = fpga->GetRegister16(controlAddress);
        if (i < 16 && (status & (1u << i)) != 0)
        {
            duties[i].fill(0);
            ratios[i].fill(0);
            raw[i].store(0, std::memory_order_relaxed);
            continue;
        }
        // Pairs with a zero word add nothing; the sums are divided by 8 all the same.
        uint32_t dutySum = 0;
        uint32_t ratioSum = 0;
        for (uint32_t pair = 0; pair < PAIRS; ++pair)
        {
            const uint32_t first = words[2 * pair];
            const uint32_t second = words[2 * pair + 1];
            if (first == 0 || second == 0)
                continue;
            dutySum += first * 65536u / second;
            ratioSum += static_cast<uint16_t>(second - first) * 65536u / first;
        }
        const uint32_t duty = dutySum >> 3;
        const uint32_t ratio = ratioSum >> 3;
        duties[i].add(static_cast<int32_t>(duty));
        ratios[i].add(static_cast<int32_t>(ratio));
        raw[i].store(static_cast<uint16_t>(duty), std::memory_order_relaxed);
    }
    fpga->OrToRegisterLow16(controlAddress, SAMPLED);
}

bool DiagPWMUnit::service() const
{
    FPGADriver* fpga = FPGADriver::instance();
    if ((fpga->GetRegister16(controlAddress) & INTERRUPT_PENDING) == 0)
        return false;
    fpga->AndToRegisterLow16(controlAddress, CLEAR_PENDING);
    return true;
}

bool DiagPWMUnit::checkIndex(uint8_t index) const
{
    if (index < count)
        return true;
    PANIC(("DiagPWM: unknown channel" + std::to_string(index)).c_str());
    return false;
}

uint16_t DiagPWMUnit::dutyRaw(uint8_t index) const
{
    return checkIndex(index) ? raw[index].load(std::memory_order_relaxed) : 0;
}

int32_t DiagPWMUnit::dutyAverage(uint8_t index) const
{
    return checkIndex(index) ? duties[index].average() : 0;
}

int32_t DiagPWMUnit::ratioAverage(uint8_t index) const
{
    return checkIndex(index) ? ratios[index].average() : 0;
}
