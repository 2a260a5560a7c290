#pragma once

#include <cstdint>
#include <map>

// The angular layout of a splitter valve in drive encoder counts (1440 a revolution): the offset of
// position index 0 and the distance between two indexes, taken from the valve tag in tenths of a degree,
// and the tag's map from valve position to position index.
//
// Used by the valve's process only.
class ActiveSplitterEncoder
{
public:
    static constexpr uint16_t COUNTS_PER_REVOLUTION = 1440;

    ActiveSplitterEncoder() = default;
    // An empty map gives positions 1 to positionCount the indexes 0 to positionCount - 1. The tag's angles
    // may be negative.
    ActiveSplitterEncoder(int16_t offsetTenths, int16_t stepTenths, const std::map<uint8_t, uint8_t>& positions,
                          uint8_t positionCount);
    virtual ~ActiveSplitterEncoder();

    uint16_t offset() const { return encoderOffset; }
    uint16_t step() const { return encoderStep; }
    // The encoder count of a valve position; false for a position that the layout does not have.
    bool position(uint8_t valvePosition, uint16_t& counts) const;

private:
    uint16_t encoderOffset = 0;
    uint16_t encoderStep = 0;
    std::map<uint8_t, uint8_t> indexes;
};
