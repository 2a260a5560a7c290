#include "HardwareInterruptController.h"

#include "Assertion.h"
#include "BiosDriver.h"

namespace
{
constexpr uint32_t DRIVER_UNIT = 0;
constexpr bool FLAGS = true;
constexpr uint32_t SOURCES_PER_UNIT = 32;
}  // namespace

HardwareInterruptController::HardwareInterruptController() = default;

HardwareInterruptController::~HardwareInterruptController()
{
    if (!initialised)
        return;
    for (uint32_t unit = 0; unit < OPEN_UNITS; ++unit)
        if (driver->StopUnit(unit, FLAGS) != 1)
            PANIC("InterruptController: CloseUnit failed");
}

void HardwareInterruptController::init()
{
    driver = std::make_unique<BiosDriver>("INTCTL", DRIVER_UNIT);
    if (driver->DriverInit() != 1)
        PANIC("InterruptController: DriverInit failed");
    for (uint32_t unit = 0; unit < OPEN_UNITS; ++unit)
        if (driver->OpenUnit(unit, 0, nullptr, 0, FLAGS) != 1)
            PANIC("InterruptController: OpenUnit failed");
    initialised = true;
}

int HardwareInterruptController::writeHandler(int32_t unit, Handler handler, uint32_t source)
{
    if (!initialised)
    {
        PANIC("InterruptController: not initialized");
        return 0;
    }
    if (source >= InterruptController::SOURCE_COUNT)
    {
        PANIC("InterruptController: unknown source");
        return 0;
    }
    auto address = reinterpret_cast<uintptr_t>(handler);
    uint32_t length = sizeof address;
    return driver->Write(DRIVER_UNIT, static_cast<uint32_t>(unit) * SOURCES_PER_UNIT + source, &address, &length, FLAGS);
}

int HardwareInterruptController::installHandler(int32_t unit, Handler handler, uint32_t source)
{
    return writeHandler(unit, handler, source);
}

int HardwareInterruptController::removeHandler(int32_t unit, uint32_t source)
{
    return writeHandler(unit, nullptr, source);
}

int HardwareInterruptController::requestInterrupt(uint32_t, int32_t)
{
    PANIC("RequestInterrupt not allowed for hardware");
    return 0;
}
