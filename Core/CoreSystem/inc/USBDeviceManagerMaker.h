#pragma once

#include <memory>

class USBDeviceManagerBaseKestra;

// The hardware services' USB device manager of the module, which the static core owns.
// Slot: ServiceSlot<USBDeviceManagerMaker>. Called on the static core's thread.
class USBDeviceManagerMaker
{
public:
    virtual std::unique_ptr<USBDeviceManagerBaseKestra> createUsbDeviceManager() = 0;

protected:
    ~USBDeviceManagerMaker() = default;
};
