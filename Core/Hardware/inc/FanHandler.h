#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "FanHandler": the owner of a core's fans. The static core's handler is the one of the
// module's own cores too (core types 2 and 4); each hosted slave core (type 6) has one of its own. No
// fan of this build is added to it yet, so it polls nothing and serves only the system signals.
//
// Runs on its own thread; create and destroy are called on the thread that runs the core's phases.
class FanHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    // By the calling block's core type: 2 and 4 create and start the module's handler ("2nd instance"
    // when it exists), 6 one for the block; any other type panics "unexpected block".
    static void create();
    // Ends and deletes the handler that create made for the calling block's core type ("no instance"
    // when there is none, "unexpected block" for another type).
    static void destroy();
    // The handler of the calling block's core type; none after the panics of destroy.
    static FanHandler* instance();

    ~FanHandler() override;
    void sigHandler(SigBase* signal) override;

    // Whether it is the module's handler rather than a hosted slave's.
    bool isMainCore() const { return mainCore; }

private:
    explicit FanHandler(bool mainCore);

    const bool mainCore;
};
