#pragma once

// The fan handler of the hardware services, to which the static main sends a fan setting.
// Slot: ServiceSlot<FanService>.
class FanService
{
public:
    virtual void sendFanSetting(int fan, int value) = 0;

protected:
    ~FanService() = default;
};
