#pragma once

// The counted reference on the static core's platform services, which the static core manager holds
// while its thread runs; without one there is no reference to take. Slot: ServiceSlot<StaticCorePlatform>.
// Called on the static core manager's thread.
class StaticCorePlatform
{
public:
    // One more and one less reference.
    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    ~StaticCorePlatform() = default;
};
