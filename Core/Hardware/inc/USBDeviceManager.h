#pragma once

#include "USBDeviceManagerBaseKestra.h"

// The module's USB device manager: announces the USB drive (drive 1) to the event controllers of group
// 1 before the base does its part: trigger 336 when a drive arrives, 337 when it is removed, and on a
// failed access trigger 338 with the event 'V' 10190. A hosted device that comes or goes is handed to the
// core management. Called on the threads of the hardware services' processes, one call at a time.
class USBDeviceManager final : public USBDeviceManagerBaseKestra
{
public:
    static constexpr uint32_t GROUP = 1;
    static constexpr int32_t TRIGGER_ARRIVED = 336;
    static constexpr int32_t TRIGGER_REMOVED = 337;
    static constexpr int32_t TRIGGER_ACCESS_FAILED = 338;
    static constexpr int32_t EVENT_ACCESS_FAILED = 10190;

    void DriveArrived(int32_t first, int32_t second) override;
    void DriveRemoved() override;
    void AccessFailed() override;
    // Hand the device to the core management: true.
    bool HostedDeviceArrived(const char* type, const char* serial) override;
    bool HostedDeviceRemoved(const char* type, const char* serial) override;
};
