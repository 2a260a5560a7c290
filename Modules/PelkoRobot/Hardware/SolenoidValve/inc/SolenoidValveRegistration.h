#pragma once

#include <cstdint>

// Something a caller of the valve device wants to learn the device's process id from: queued before the
// start, told the id in INIT phase 1 and then deleted by the device. What it does with the id is the
// caller's; it is called on the device's thread.
class SolenoidValveRegistration
{
public:
    virtual ~SolenoidValveRegistration() = default;
    virtual void deliverProcessId(int32_t pid, int32_t argument) = 0;
};
