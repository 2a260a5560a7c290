#pragma once

// The fan handler of the hardware services, to which the static main sends a fan setting.
// Slot: ServiceSlot<FanService>. Called by the static main, on the thread that builds and destroys it or
// on its own process's thread.
class FanService
{
public:
    virtual void sendFanSetting(int fan, int value) = 0;

protected:
    ~FanService() = default;
};
