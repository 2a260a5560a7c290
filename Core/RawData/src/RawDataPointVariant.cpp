/*
 * Holds a variant as a point in packed form: the constructor packs it once, and SerializeValue
 * streams that byte block. Printing gives a fixed text and not the value.
 */
#include "RawDataPointVariant.h"

#include <ostream>

#include "CAVariant.h"
#include "RawDataByteBlock.h"

RawDataPointVariant::RawDataPointVariant(uint16_t source, const CAVariant& value)
    : RawDataPoint(KIND), packedValues(CAVariant::PackValues(value))
{
    SetSourceNumber(source);
}

RawDataPointVariant::RawDataPointVariant(uint16_t source, const CAVariant& value, const RawDataTimeStamp& stamp)
    : RawDataPointVariant(source, value)
{
    // The point gets its own copy of the stamp.
    AttachTimeStamp(std::make_unique<RawDataTimeStamp>(stamp));
}

void RawDataPointVariant::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeByteBlock(packedValues, mode, cursor, remaining);
}

void RawDataPointVariant::PrintValue(std::ostream& out) const { out << "variant data"; }
