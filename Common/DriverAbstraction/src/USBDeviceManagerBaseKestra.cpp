/*
 * Answers USB events without acting on them: drive arrival, removal and polling do nothing, a
 * failed access leaves a trace warning, and both hosted device calls return false whatever their
 * arguments are.
 */
#include "USBDeviceManagerBaseKestra.h"

#include "Trace.h"

namespace
{
TraceScope usbDeviceManagerScope("USBDeviceManagerBaseKestraTrace");
}  // namespace

USBDeviceManagerBaseKestra::~USBDeviceManagerBaseKestra() = default;

void USBDeviceManagerBaseKestra::DriveArrived(int32_t, int32_t)
{
}

void USBDeviceManagerBaseKestra::Poll()
{
}

void USBDeviceManagerBaseKestra::DriveRemoved()
{
}

void USBDeviceManagerBaseKestra::AccessFailed()
{
    TRACE_STREAM(usbDeviceManagerScope, 1, "WARNING: " << "USB Drive Access Error");
}

bool USBDeviceManagerBaseKestra::HostedDeviceArrived(const char*, const char*)
{
    return false;
}

bool USBDeviceManagerBaseKestra::HostedDeviceRemoved(const char*, const char*)
{
    return false;
}
