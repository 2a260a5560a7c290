#pragma once

#include <cstdint>

// The hosted-core count and limit of the running core management, for the processes that decide
// whether one more slave can be hosted. Slot: ServiceSlot<HostingCounters>; filled by the core
// management while it exists. Any thread.
class HostingCounters
{
public:
    virtual uint8_t getMaxHostedCores() const = 0;
    virtual uint8_t getHostedCoreCount() const = 0;

protected:
    ~HostingCounters() = default;
};

// The hosting limit's setting, for the commands that change it. Slot: ServiceSlot<HostingLimits>;
// filled by the core management while it exists. Any thread.
class HostingLimits : public HostingCounters
{
public:
    virtual void setMaxHostedCores(uint8_t limit) = 0;
    // Back to the configured limit.
    virtual void resetMaxHostedCores() = 0;

protected:
    ~HostingLimits() = default;
};
