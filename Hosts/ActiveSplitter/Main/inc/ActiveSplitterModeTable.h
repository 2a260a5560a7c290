#pragma once

#include <cstdint>
#include <span>
#include <string>

// The switching modes of the splitter valves, one table per valve part number. Row 0 of every table is
// the rest row (frequency 0, first position 1, second position 0); a mode is a row from 1 on.
namespace ActiveSplitterModeTable
{
struct Row
{
    double frequency;
    uint16_t firstPosition;
    uint16_t secondPosition;
    uint32_t grooveSize;
};

// The table of the part number (compared over its first 9 characters); empty for a part number no table
// serves.
std::span<const Row> forPartNumber(const std::string& partNumber);
// Half a switching cycle of the frequency, in whole milliseconds.
uint16_t halfCycleMs(double frequency);
}  // namespace ActiveSplitterModeTable
