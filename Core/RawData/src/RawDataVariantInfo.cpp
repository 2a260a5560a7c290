/*
 * Description of a variant source that also holds the byte layout of its values.
 * RawDataVariantSource calls UpdateLayout for each point and sends the description again when the
 * layout has changed.
 */
#include "RawDataVariantInfo.h"

#include <ostream>

#include "CAVariant.h"
#include "RawDataByteBlock.h"

RawDataVariantInfo::RawDataVariantInfo(uint16_t source, Rational timeBase, bool equidistant)
    : RawDataInfo(KIND, timeBase)
{
    SetSourceNumber(source);
    SetDataType(DATA_TYPE);
    SetEquidistant(equidistant);
}

void RawDataVariantInfo::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataInfo::Serialize(mode, cursor, remaining);
    SerializeByteBlock(layout, mode, cursor, remaining);
}

void RawDataVariantInfo::Print(std::ostream& out) const
{
    RawDataInfo::Print(out);
    out << ", data type: Variant data";
}

std::string RawDataVariantInfo::GetUnitText() const { return "variant"; }

// Returns true only if the stored layout was replaced, so further values of the same layout cause
// no new description.
bool RawDataVariantInfo::UpdateLayout(const CAVariant& value)
{
    std::vector<uint8_t> descriptor = CAVariant::LayoutDescriptor(value);
    if (descriptor == layout)
        return false;
    layout = std::move(descriptor);
    return true;
}
