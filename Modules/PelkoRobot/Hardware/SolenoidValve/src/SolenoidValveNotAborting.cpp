#include "SolenoidValveNotAborting.h"

#include "FPGADriver.h"
#include "SolenoidValveTrace.h"
#include "Trace.h"

#include <algorithm>

namespace
{
constexpr uint32_t BITS_PER_VALVE = 3;
constexpr uint32_t VALVE_MASK = 7;

uint32_t valveShift(uint8_t valve) { return BITS_PER_VALVE * valve; }
}  // namespace

SolenoidValveNotAborting::SolenoidValveNotAborting(uint8_t valveCount, uint32_t controlRegister, uint16_t divisor,
                                                   uint16_t scale)
    : valveCount(std::min(valveCount, MAX_VALVES)), controlRegister(controlRegister), divisor(divisor), scale(scale)
{
    present.fill(1);
}

SolenoidValveNotAborting::~SolenoidValveNotAborting() = default;

uint32_t SolenoidValveNotAborting::driveCode(int32_t mode)
{
    switch (mode)
    {
    case MODE_OPEN:
        return 3;
    case MODE_CLOSE:
        return 1;
    case MODE_OVERDRIVE:
        return 7;
    default:
        return 0;
    }
}

uint32_t SolenoidValveNotAborting::readControl() const { return FPGADriver::instance()->GetRegister32(controlRegister); }

void SolenoidValveNotAborting::writeRegister(uint32_t address, uint32_t value)
{
    if (address != 0)
        FPGADriver::instance()->SetRegister32(address, value);
}

void SolenoidValveNotAborting::setValve(uint8_t valve, int32_t mode)
{
    if (valve >= valveCount)
        return;
    const uint32_t shift = valveShift(valve);
    const uint32_t mask = VALVE_MASK << shift;
    const uint32_t bits = driveCode(mode) << shift;
    const uint32_t old = readControl();
    FPGADriver::instance()->ModifyRegister32(controlRegister, mask, bits);
    TRACE_STREAM(solenoidValveScope, 1,
                 "SolenoidValveNotAborting::setValve(): read oct" << std::oct << old << " wrote oct"
                                                                  << ((old & ~mask) | bits));
}

void SolenoidValveNotAborting::writeRegisterA(int32_t value) { writeRegister(registerA, (value + divisor / 2) / divisor); }

uint32_t SolenoidValveNotAborting::getNoOfValvesActive()
{
    const uint32_t value = readControl();
    uint32_t count = 0;
    for (uint8_t valve = 0; valve < valveCount; ++valve)
        count += isActiveCode((value >> valveShift(valve)) & VALVE_MASK) ? 1 : 0;
    TRACE_STREAM(solenoidValveScope, 1,
                 "SolenoidValveNotAborting::getNoOfValvesActive(): " << std::hex << value << " means " << count);
    return count;
}

void SolenoidValveNotAborting::writeRegisterB(int32_t value)
{
    const int64_t clamped = std::clamp(value, 0, REGISTER_B_FULL_SCALE);
    writeRegister(registerB,
                  static_cast<uint32_t>((clamped * scale + REGISTER_B_FULL_SCALE / 2) / REGISTER_B_FULL_SCALE));
}

void SolenoidValveNotAborting::writeRegisterC(int32_t value) { writeRegister(registerC, (value + divisor / 2) / divisor); }

bool SolenoidValveNotAborting::isCurrentFlowing() { return (readControl() & CURRENT_FLOWING) != 0; }

bool SolenoidValveNotAborting::isErrorSeen()
{
    if (errorLatch != 0)
        return false;
    errorLatch = isError() ? 1 : 0;
    return errorLatch != 0;
}

bool SolenoidValveNotAborting::isError() { return (readControl() & ERROR) != 0; }

void SolenoidValveNotAborting::clearError()
{
    FPGADriver::instance()->ModifyRegister32(controlRegister, ERROR, 0);
    errorLatch = 0;
}

void SolenoidValveNotAborting::markPresent(uint8_t valve)
{
    if (valve < valveCount)
        present[valve] = 1;
}

bool SolenoidValveNotAborting::isPresent(uint8_t valve) { return valve < valveCount && present[valve] != 0; }
