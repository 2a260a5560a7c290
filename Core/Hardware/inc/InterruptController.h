#pragma once

#include <cstdint>

class InterruptControllerBase;

// The program's interrupt controller: connects handler functions to the interrupt sources 0 to 31 of
// the units 0 to 12. The object that the static core main owns creates the implementation, held
// program-wide: the board's controller (HardwareInterruptController, over the bios driver "INTCTL") or,
// always on this host, the simulated one (SimulatedInterruptController), whose requestInterrupt calls the
// source's handler at once on the caller's thread. The handler table is kept by source alone: one
// source on two units is one entry.
//
// Any thread may call the entry points; a handler may run on a timer's thread while the process that
// installed it runs on.
class InterruptController
{
public:
    // A handler without arguments; its result is the request's.
    using Handler = int (*)();
    static constexpr uint32_t SOURCE_COUNT = 32;
    static constexpr int32_t UNIT_COUNT = 13;

    // hardware: the board's controller, else the simulated one. A second controller panics "2nd
    // instance of InterruptController" and becomes the program's all the same.
    explicit InterruptController(bool hardware = false);
    // Without an implementation panics "no instance of InterruptController".
    virtual ~InterruptController();
    InterruptController(const InterruptController&) = delete;
    InterruptController& operator=(const InterruptController&) = delete;

    // The controller's start: from now on handlers may be installed and requested.
    virtual void init();
    // The program's implementation, null when none exists.
    static InterruptControllerBase* getImplementation();
    // Whether the program's controller exists and has started (no panic either way).
    static bool isRunning();

    // Without a controller each entry point panics "InterruptController not initialized", then does
    // nothing and answers 0; the rest is the implementation's.
    static int installHandler(int32_t unit, Handler handler, uint32_t source);
    static int installHandler(uint8_t unit, Handler handler, uint32_t source)
    {
        return installHandler(static_cast<int32_t>(unit), handler, source);
    }
    static int removeHandler(int32_t unit, uint32_t source);
    static int removeHandler(uint8_t unit, uint32_t source) { return removeHandler(static_cast<int32_t>(unit), source); }
    // The source's handler's result, 0 when it has none. The argument is not used.
    static int requestInterrupt(uint32_t source, int32_t argument);
};
