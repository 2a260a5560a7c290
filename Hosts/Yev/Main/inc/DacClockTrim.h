#pragma once

#include <cstdint>
#include <memory>

class SlidingLineFit;

// The clock trim of the interface box's DAC: from the DAC's buffer level reports it keeps a held level
// that follows every rise at once and falls by at most one step per 10 reports, fits a line through the
// last 10000 held levels and, each time the window is full, turns the line's slope into a new clock
// divider, so that the DAC consumes its samples as fast as the partner produces them.
//
// Used by the analog-out client's thread only.
class DacClockTrim
{
public:
    static constexpr uint32_t WINDOW = 10000;
    static constexpr int16_t LOWEST_DIVIDER = -1024;
    static constexpr int16_t HIGHEST_DIVIDER = 1023;

    DacClockTrim();
    virtual ~DacClockTrim();

    // Divider 0 and an empty fit; the held level stays.
    void restart();
    // A report of level, repeated repeat more times; true when it gave a new divider.
    bool addReport(uint16_t level, uint8_t repeat);
    int16_t getDivider() const { return divider; }
    uint16_t getHeldLevel() const { return held; }
    // The divider after divider for a level slope (change per held level): the DAC clock
    // 50000000 / (divider + 500000) corrected by slope / 10, clamped to the divider's range.
    static int16_t nextDivider(int16_t divider, double slope);

private:
    void hold(uint16_t level);

    std::unique_ptr<SlidingLineFit> fit;
    int16_t divider = 0;
    uint16_t held = 0;
    uint8_t holdCount = 0;
};
