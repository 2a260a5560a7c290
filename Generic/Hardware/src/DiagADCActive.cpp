#include "DiagADCActive.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "InterruptController.h"

#include <atomic>

namespace
{
// The program's active instance, which the interrupt handler serves.
std::atomic<DiagADCActive*>& activeInstance()
{
    static std::atomic<DiagADCActive*> instance{nullptr};
    return instance;
}
}  // namespace

DiagADCActive::DiagADCActive(uint8_t count, uint32_t dataAddress, bool externalTrigger)
    : AppTInt("DiagADC", PERIOD_MS, 8000, 0), channelCount(count), externalTrigger(externalTrigger)
{
    units[0] = std::make_unique<DiagADCUnit>(count, dataAddress, CONTROL_ADDRESS, INTERRUPT_SOURCE);
    activeInstance().store(this);
}

DiagADCActive::~DiagADCActive()
{
    DiagADCActive* self = this;
    activeInstance().compare_exchange_strong(self, nullptr);
    terminate();
}

void DiagADCActive::registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                                 uint8_t interruptSource)
{
    if (!registrationOpen)
    {
        PANIC("DiagADC: Too late for unit registration");
        return;
    }
    if (accessSize != 2)
    {
        PANIC("unexpected access size");
        return;
    }
    units[channelCount] = std::make_unique<DiagADCUnit>(count, dataAddress, controlAddress, interruptSource);
    channelCount = static_cast<uint8_t>(channelCount + count);
}

uint16_t DiagADCActive::readChannel(uint8_t channel) const
{
    if (channel >= channelCount)
    {
        PANIC("DiagADC: unknown channel");
        return 0;
    }
    const auto unit = std::prev(units.upper_bound(channel));
    return unit->second->value(static_cast<uint8_t>(channel - unit->first));
}

void DiagADCActive::trigger()
{
    for (const auto& [first, unit] : units)
        unit->trigger();
}

void DiagADCActive::tick()
{
    if (!externalTrigger)
        trigger();
}

void DiagADCActive::closeRegistration()
{
    registrationOpen = false;
    for (const auto& [first, unit] : units)
        InterruptController::installHandler(INTERRUPT_UNIT, &DiagADCActive::handleInterrupt, unit->getInterruptSource());
}

void DiagADCActive::removeHandlers()
{
    for (const auto& [first, unit] : units)
        InterruptController::removeHandler(INTERRUPT_UNIT, unit->getInterruptSource());
}

void DiagADCActive::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 4)
        closeRegistration();
    AppTInt::DefaultInitHandler(signal);
}

void DiagADCActive::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
        removeHandlers();
    AppTInt::DefaultDeInitHandler(signal);
}

int DiagADCActive::handleInterrupt()
{
    DiagADCActive* instance = activeInstance().load();
    if (instance == nullptr)
        return 0;
    for (const auto& [first, unit] : instance->units)
    {
        if (unit->service())
            return 1;
    }
    return 0;
}
