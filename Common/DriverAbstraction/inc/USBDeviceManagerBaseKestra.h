#pragma once

#include "USBDeviceManagerInterface.h"

// The base of the module's USB device manager: on the PC it only warns about failed accesses to the USB
// drive (trace scope "USBDeviceManagerBaseKestraTrace", level 1). The module's manager calls these
// operations after its own work. Called by the module's manager on its own thread.
class USBDeviceManagerBaseKestra : public USBDeviceManagerInterface
{
public:
    ~USBDeviceManagerBaseKestra() override;

    void DriveArrived(int32_t first, int32_t second) override;
    void Poll() override;
    void DriveRemoved() override;
    // Traces "WARNING: USB Drive Access Error".
    void AccessFailed() override;
    // Hand nothing on: false.
    bool HostedDeviceArrived(const char* type, const char* serial) override;
    bool HostedDeviceRemoved(const char* type, const char* serial) override;
};
