#pragma once

#include <cstdint>

// What the hardware services tell the module's USB device manager about the USB drive, and the two
// requests that hand a hosted device (type and serial texts) to the core management. Called by the
// hardware services on the threads of their processes; each implementation orders the calls itself.
class USBDeviceManagerInterface
{
public:
    virtual ~USBDeviceManagerInterface() = default;

    // A drive arrived; the two words describe it.
    virtual void DriveArrived(int32_t first, int32_t second) = 0;
    // Called between the drive events; no manager has work for it.
    virtual void Poll() = 0;
    virtual void DriveRemoved() = 0;
    // The check after an access to the USB drive failed.
    virtual void AccessFailed() = 0;
    // A hosted device of this type and serial number came or went; true when it was handed on.
    virtual bool HostedDeviceArrived(const char* type, const char* serial) = 0;
    virtual bool HostedDeviceRemoved(const char* type, const char* serial) = 0;
};
