#pragma once

#include <cstdint>

// The command-protocol stack of a core as the core's main drives it: started in INIT phase 1 with the
// local socket handler, its dispatcher registered for the phased start, activated in INIT phase 6, told
// in DEINIT phase 1 that the core is taken down, stopped when it is destroyed. Made, driven and destroyed
// on the thread of the core's manager.
class ProtocolStack
{
public:
    virtual ~ProtocolStack() = default;

    // Creates and starts the stack's processes; localPid is the local socket handler (-1 for none).
    virtual void startProcesses(int32_t localPid) = 0;
    // The process to which command units and subscribers send their registrations.
    virtual int32_t dispatcherPid() const = 0;
    // Connection requests of controllers are accepted from now on.
    virtual void activate() = 0;
    // The core is taken down: the command units it serves for controllers elsewhere are closed, while
    // the bus still carries the news to their nodes.
    virtual void takeDown() = 0;
};
