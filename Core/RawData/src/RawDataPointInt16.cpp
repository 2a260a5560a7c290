/*
 * Holds a 16-bit integer as a raw-data point; one SerializeValue call serves every mode, because
 * serializeI16 works on the member itself.
 */
#include "RawDataPointInt16.h"

#include <ostream>

#include "SerializeBase.h"

RawDataPointInt16::RawDataPointInt16(uint16_t source, int16_t value) : RawDataPoint(KIND), value(value)
{
    SetSourceNumber(source);
}

void RawDataPointInt16::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeI16(value, mode, cursor, remaining);
}

void RawDataPointInt16::PrintValue(std::ostream& out) const { out << value; }
