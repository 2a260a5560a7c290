#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RawDataPoint.h"

// A point of many values at once (kind 16): a format word (1), eight 32-bit integers, seven numbers
// given as doubles and kept as integers in thousandths (the first, the fourth and the seventh in 64
// bits, the others in 32), then named 32-bit values. A value, like every point.
class RawDataPointComposite : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 16;
    static constexpr size_t INTEGER_COUNT = 8;
    static constexpr size_t NUMBER_COUNT = 7;

    RawDataPointComposite(uint16_t source, const std::array<int32_t, INTEGER_COUNT>& integers,
                          const std::array<double, NUMBER_COUNT>& numbers);

    // Appends a named value.
    void AddValue(const std::string& name, int32_t value);

    // A double in thousandths, the decimals below cut off.
    static int64_t Thousandths(double value);

protected:
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void PrintValue(std::ostream& out) const override;

private:
    uint32_t formatWord = 1;
    std::array<int32_t, INTEGER_COUNT> integers;
    int64_t number1;
    int32_t number2;
    int32_t number3;
    int64_t number4;
    int32_t number5;
    int32_t number6;
    int64_t number7;
    std::vector<std::pair<std::string, uint32_t>> namedValues;
};
