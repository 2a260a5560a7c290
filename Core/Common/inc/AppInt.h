#pragma once

#include <cstdint>

#include "AppIntProcessBase.h"

// The base of the interrupt-service processes: the thread handles its signals and serves every count
// that other code raises on the process's fast semaphore with serviceInterrupt. The subclass gives two
// values at construction (the simulated interrupt lines their marker 0xFFFF and their index).
//
// The loop and serviceInterrupt run on the process's own thread; Start, Stop and terminate are called
// by other processes.
class AppInt : public AppIntProcessBase
{
public:
    uint16_t getValue() const { return value; }
    uint8_t getIndex() const { return index; }

protected:
    AppInt(const char* name, uint16_t value, uint8_t index, uint32_t stackSize, int abortFlag);

private:
    bool isControlSignal(SigBase* signal) const override;
    // The interrupt loop.
    void runLoop() override;

    uint16_t value;
    uint8_t index;
};
