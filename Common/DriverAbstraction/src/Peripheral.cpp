/*
 * Gives a peripheral default handlers that act on nothing: they ignore their arguments, write a
 * trace line with the unit and the handler's name, and return 0. The driver pointer is kept as
 * given and is not deleted here.
 */
#include "Peripheral.h"

#include "Trace.h"

namespace
{
TraceScope peripheralScope("PeripheralTrace");
}  // namespace

Peripheral::Peripheral(DriverBase* driver, uint32_t unit) : mDriver(driver), mUnit(unit) {}

Peripheral::~Peripheral() = default;

int32_t Peripheral::Alloc(uintptr_t)
{
    return traceDefault("Alloc");
}

int32_t Peripheral::Free(uintptr_t)
{
    return traceDefault("Free");
}

int32_t Peripheral::HandleEX(uint32_t)
{
    return traceDefault("HandleEX");
}

int32_t Peripheral::HandleRX(uintptr_t, uint32_t, uint32_t)
{
    return traceDefault("HandleRX");
}

int32_t Peripheral::HandleTX(uintptr_t, uint32_t, uint32_t)
{
    return traceDefault("HandleTX");
}

int32_t Peripheral::traceDefault(const char* handler) const
{
    TRACE_STREAM(peripheralScope, 1, "Peripheral unit " << mUnit << " " << handler);
    return 0;
}
