#include "DiagADCUnit.h"

#include "Assertion.h"
#include "FPGADriver.h"

#include <string>
#include <vector>

namespace
{
constexpr uint16_t START_CONVERSION = 0x1;
constexpr uint16_t RESULTS_READY = 0x2;
constexpr uint16_t CLEAR_BOTH = 0xFFFC;
}  // namespace

DiagADCUnit::DiagADCUnit(uint8_t count, uint32_t dataAddress, uint32_t controlAddress, uint8_t interruptSource)
    : count(count), dataAddress(dataAddress), controlAddress(controlAddress), interruptSource(interruptSource),
      values(std::make_unique<std::atomic<uint16_t>[]>(count))
{
}

void DiagADCUnit::trigger() const
{
    FPGADriver::instance()->OrToRegisterLow16(controlAddress, START_CONVERSION);
}

bool DiagADCUnit::service()
{
    FPGADriver* fpga = FPGADriver::instance();
    if ((fpga->GetRegister16(controlAddress) & RESULTS_READY) == 0)
        return false;
    fpga->AndToRegisterLow16(controlAddress, CLEAR_BOTH);
    std::vector<uint16_t> read(count);
    fpga->GetRegisterBlock16(dataAddress, read.data(), count);
    for (uint8_t i = 0; i < count; ++i)
        values[i].store(read[i], std::memory_order_relaxed);
    return true;
}

uint16_t DiagADCUnit::value(uint8_t index) const
{
    if (index >= count)
    {
        PANIC(("unexpected channel " + std::to_string(index) + ", max channels " + std::to_string(count)).c_str());
        return 0;
    }
    return values[index].load(std::memory_order_relaxed);
}
