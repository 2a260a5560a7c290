#pragma once

#include <cstdint>

// The periods of the bus: the tick of network management and the router (100 ms), the window in which a
// node awaits answers to its request and the length of one life tick (950 ms; a silent node is dropped
// after five), and the least gap between two router ticks that are processed (50 ms). A test sets
// shorter ones before it starts the bus processes; Reset restores these.
//
// Threads: set before the bus runs; read by the bus processes.
class VeltoTiming
{
public:
    static constexpr uint32_t TICK_MS = 100;
    static constexpr uint32_t WINDOW_MS = 950;
    static constexpr uint32_t FLOOD_MS = 50;

    static void Set(uint32_t tickMs, uint32_t windowMs, uint32_t floodMs);
    static void Reset();
    static uint32_t Tick();
    static uint32_t Window();
    static uint32_t Flood();

    // Milliseconds from then to now on the 32-bit tick counter, across its wrap.
    static uint32_t Elapsed(uint32_t now, uint32_t then);
};
