#pragma once

#include <cstdint>

class DriverBase;

// The events of one unit of a driver. The user of a unit derives from it, hands it to the driver when
// it opens the unit, and overrides the handlers it needs; the driver calls them on the thread that
// delivers the event. The defaults trace the call and answer 0.
//
// Arguments that may carry a buffer or frame address are machine words so that the address survives
// on this host; the others are 32-bit.
class Peripheral
{
public:
    Peripheral(DriverBase* driver, uint32_t unit);
    virtual ~Peripheral();

    virtual int32_t Alloc(uintptr_t argument);
    virtual int32_t Free(uintptr_t argument);
    // An error or other event of the unit.
    virtual int32_t HandleEX(uint32_t event);
    // A received frame or completed read.
    virtual int32_t HandleRX(uintptr_t data, uint32_t count, uint32_t status);
    // A finished transmission or completed write.
    virtual int32_t HandleTX(uintptr_t data, uint32_t count, uint32_t status);

    DriverBase* getDriver() const { return mDriver; }
    uint32_t getUnit() const { return mUnit; }

private:
    // Traces "Peripheral unit <unit> <handler>" and answers 0.
    int32_t traceDefault(const char* handler) const;

    DriverBase* mDriver;
    uint32_t mUnit;
};
