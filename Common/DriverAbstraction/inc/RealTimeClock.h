#pragma once

#include "ClockInterface.h"

#include <cstdint>

class I2CDriver;

// The board's real-time clock, a device on the I2C bus. On the PC it reads the calendar clock of the
// OS layer (the PC's clock with the program's own setting, see OSUtil::SetTime) and writes nothing to
// a device. Any process may call it once the static core has made it.
class RealTimeClock : public ClockInterface
{
public:
    static constexpr uint8_t DEVICE_ADDRESS = 104;

    // The one clock of the program, made by the first call with DEVICE_ADDRESS and the I2C driver's
    // instance, and destroyed at program exit.
    static RealTimeClock& GetInstance();

    // Nothing to set up on the PC.
    void Init() override;
    // Seconds since 1970 of the calendar clock.
    int64_t GetTime() override;

    uint8_t getDeviceAddress() const { return mDeviceAddress; }
    // The driver the clock was made with; null when there was no I2C driver then.
    I2CDriver* getDriver() const { return mDriver; }

private:
    RealTimeClock(uint8_t deviceAddress, I2CDriver* driver);

    uint8_t mDeviceAddress;
    I2CDriver* mDriver;
};
