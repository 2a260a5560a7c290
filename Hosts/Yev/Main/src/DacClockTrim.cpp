/*
 * Turns level reports into a clock divider: hold smooths each level, the line fit collects them,
 * and once it yields a slope, nextDivider corrects the divider and the fit starts empty.
 */
#include "DacClockTrim.h"

#include "SlidingLineFit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double CLOCK = 50000000.0;
constexpr double CLOCK_BASE = 500000.0;
constexpr uint8_t REPORTS_PER_STEP = 10;
}  // namespace

DacClockTrim::DacClockTrim() : fit(std::make_unique<SlidingLineFit>(WINDOW)) {}

DacClockTrim::~DacClockTrim() = default;

void DacClockTrim::restart()
{
    divider = 0;
    fit->reset();
}

void DacClockTrim::hold(uint16_t level)
{
    // Rises and drops of one pass at once; with held at 100 and level at 90, every tenth report
    // lowers held by one.
    if (level + 1 >= held || held == 0)
    {
        held = level;
        holdCount = 0;
    }
    else if (++holdCount >= REPORTS_PER_STEP)
    {
        holdCount = 0;
        --held;
    }
}

bool DacClockTrim::addReport(uint16_t level, uint8_t repeat)
{
    for (uint32_t i = 0; i <= repeat; ++i)
    {
        hold(level);
        fit->add(held);
    }
    double slope = 0.0;
    double intercept = 0.0;
    if (!fit->fit(slope, intercept))
        return false;
    fit->reset();
    divider = nextDivider(divider, slope);
    return true;
}

int16_t DacClockTrim::nextDivider(int16_t divider, double slope)
{
    // A rising level lowers the divider: from 0, a slope of 0.1 gives 50000000 / 100.01, rounded
    // 499950, so -50 before clamping.
    const double next = std::floor(CLOCK / (CLOCK / (divider + CLOCK_BASE) + slope / 10.0) + 0.5) - CLOCK_BASE;
    if (std::isnan(next))
        return divider;
    return static_cast<int16_t>(std::clamp(next, double{LOWEST_DIVIDER}, double{HIGHEST_DIVIDER}));
}
