/*
 * Answers the time from OSUtil, not from the device; the first GetInstance call builds the clock
 * with the I2C driver found then.
 */
#include "RealTimeClock.h"

#include "I2CDriver.h"
#include "OSUtilClock.h"

RealTimeClock::RealTimeClock(uint8_t deviceAddress, I2CDriver* driver) : mDeviceAddress(deviceAddress), mDriver(driver)
{
}

RealTimeClock& RealTimeClock::GetInstance()
{
    static RealTimeClock clock(DEVICE_ADDRESS, I2CDriver::GetInstance());
    return clock;
}

void RealTimeClock::Init()
{
}

int64_t RealTimeClock::GetTime()
{
    return OSUtil::GetTime();
}
