/*
 * Holds a 32-bit integer as a raw-data point; serializeI32 gets the member itself, so a read
 * stores straight into it.
 */
#include "RawDataPointInt32.h"

#include <ostream>

#include "SerializeBase.h"

RawDataPointInt32::RawDataPointInt32(uint16_t source, int32_t value) : RawDataPoint(KIND), value(value)
{
    SetSourceNumber(source);
}

void RawDataPointInt32::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeI32(value, mode, cursor, remaining);
}

void RawDataPointInt32::PrintValue(std::ostream& out) const { out << value; }
