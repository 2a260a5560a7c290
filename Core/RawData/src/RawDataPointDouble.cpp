/*
 * Holds a double as a raw-data point and streams it through its 64-bit pattern, so no digits are
 * lost on the way.
 */
#include "RawDataPointDouble.h"

#include <bit>
#include <ostream>

#include "SerializeBase.h"

RawDataPointDouble::RawDataPointDouble(uint16_t source, double value) : RawDataPoint(KIND), value(value)
{
    SetSourceNumber(source);
}

void RawDataPointDouble::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The eight bytes of the IEEE 754 number, most significant first.
    uint64_t bits = std::bit_cast<uint64_t>(value);
    SerializeBase::serializeU64(bits, mode, cursor, remaining);
    // A size or write pass brings no new bits, so the value stays untouched.
    if (mode == SerializeBase::MODE_READ)
        value = std::bit_cast<double>(bits);
}

void RawDataPointDouble::PrintValue(std::ostream& out) const { out << value; }
