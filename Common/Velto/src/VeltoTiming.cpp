#include "VeltoTiming.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> tick{VeltoTiming::TICK_MS};
std::atomic<uint32_t> window{VeltoTiming::WINDOW_MS};
std::atomic<uint32_t> flood{VeltoTiming::FLOOD_MS};
} // namespace

void VeltoTiming::Set(uint32_t tickMs, uint32_t windowMs, uint32_t floodMs)
{
    tick.store(tickMs);
    window.store(windowMs);
    flood.store(floodMs);
}

void VeltoTiming::Reset()
{
    Set(TICK_MS, WINDOW_MS, FLOOD_MS);
}

uint32_t VeltoTiming::Tick()
{
    return tick.load();
}

uint32_t VeltoTiming::Window()
{
    return window.load();
}

uint32_t VeltoTiming::Flood()
{
    return flood.load();
}

uint32_t VeltoTiming::Elapsed(uint32_t now, uint32_t then)
{
    return now >= then ? now - then : now - then - 1;
}
