#include "ActiveSplitterEncoder.h"

namespace
{
constexpr int32_t TENTHS_PER_REVOLUTION = 3600;

// Truncated toward zero; a negative angle is kept in 16 bits, which the position's arithmetic turns back
// into the revolution.
uint16_t countsOf(int16_t tenths)
{
    return static_cast<uint16_t>(int32_t{tenths} * ActiveSplitterEncoder::COUNTS_PER_REVOLUTION / TENTHS_PER_REVOLUTION);
}
}  // namespace

ActiveSplitterEncoder::ActiveSplitterEncoder(int16_t offsetTenths, int16_t stepTenths,
                                             const std::map<uint8_t, uint8_t>& positions, uint8_t positionCount)
    : encoderOffset(countsOf(offsetTenths)), encoderStep(countsOf(stepTenths)), indexes(positions)
{
    if (indexes.empty())
        for (uint8_t index = 0; index < positionCount; ++index)
            indexes[static_cast<uint8_t>(index + 1)] = index;
}

ActiveSplitterEncoder::~ActiveSplitterEncoder() = default;

bool ActiveSplitterEncoder::position(uint8_t valvePosition, uint16_t& counts) const
{
    const auto found = indexes.find(valvePosition);
    if (found == indexes.end())
        return false;
    // The difference is taken in 16 bits; a negative one turns back into the revolution.
    auto e = static_cast<uint16_t>(encoderOffset - found->second * encoderStep);
    if (static_cast<int16_t>(e) < 0)
        e = static_cast<uint16_t>(COUNTS_PER_REVOLUTION - 1 - (UINT16_MAX - e) % COUNTS_PER_REVOLUTION);
    counts = e % COUNTS_PER_REVOLUTION;
    return true;
}
