#pragma once

#include <cstdint>

// The program's interrupt controller: connects handler functions to the interrupt sources 0 to 31.
// This host has no interrupt hardware, so the controller is the simulated one: the simulated FPGA and
// simulated devices raise a source with requestInterrupt, which calls the source's handler at once on
// the caller's thread. The handler table is kept by source alone: one source on two units is one entry.
// One controller per program, which the static core main owns.
//
// Any thread may call the entry points; a handler may run on a timer's thread while the process that
// installed it runs on.
class InterruptController
{
public:
    // A handler without arguments; its result is the request's.
    using Handler = int (*)();
    static constexpr uint32_t SOURCE_COUNT = 32;

    // A second controller panics "2nd instance of InterruptController" and becomes the program's all
    // the same.
    InterruptController();
    ~InterruptController();
    InterruptController(const InterruptController&) = delete;
    InterruptController& operator=(const InterruptController&) = delete;

    // The controller's start: from now on handlers may be installed and requested.
    void init();
    // Whether the program's controller exists and has started (no panic either way).
    static bool isRunning();

    // Without a controller each entry point panics "InterruptController not initialized", before init
    // "SimulatedInterruptController not initialized", and for a source above 31 "invalid source"; then it
    // does nothing and answers 0. Otherwise installHandler and removeHandler answer 1.
    // A source that has a handler panics "source already active" and takes the new one.
    static int installHandler(int32_t unit, Handler handler, uint32_t source);
    // A source without a handler panics "source not active".
    static int removeHandler(int32_t unit, uint32_t source);
    // The source's handler's result, 0 when it has none. The argument is not used.
    static int requestInterrupt(uint32_t source, int32_t argument);
};
