#pragma once

#include <cstdint>

// The colours of the four status-LED states, program-wide, and their file "LEDColors.txt" on the FLASH
// drive (one line per state, red, green and blue in percent: "%d, %d, %d").
//
// Any thread may call every operation; one lock guards the table.
namespace LEDColorTable
{
struct Color
{
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    bool operator==(const Color&) const = default;
};

constexpr int32_t STATE_COUNT = 4;
constexpr const char* FILE_NAME = "LEDColors.txt";

// The colour of state 0..3 (0..255 a channel).
Color get(int32_t state);
void set(int32_t state, Color color);
// The value of a channel in percent, as the file and the colour query give it.
int32_t toPercent(uint8_t value);
// Sets the colour of a state from percents, each held to 0..100, and rewrites the file (not on a core
// without FLASH, which keeps the colours in memory).
void setPercent(int32_t state, int32_t red, int32_t green, int32_t blue);
// Reads the file over the table; a missing file leaves the table. Percents are held to 0..100.
void load();
// Back to the colours of a fresh start (off, green, yellow, red).
void reset();
}  // namespace LEDColorTable
