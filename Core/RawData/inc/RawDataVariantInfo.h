#pragma once

#include <cstdint>
#include <vector>

#include "RawDataInfo.h"

class CAVariant;

// The description of a source whose points are variant values (kind 29999, data type 17): it carries
// the layout descriptor of the last variant seen, so that a controller can read the packed values of
// the points. A value.
class RawDataVariantInfo : public RawDataInfo
{
public:
    static constexpr uint16_t KIND = 29999;
    static constexpr uint16_t DATA_TYPE = 17;

    RawDataVariantInfo(uint16_t source, Rational timeBase, bool equidistant);
    RawDataVariantInfo(const RawDataVariantInfo& other) = default;

    // The plain form, then the descriptor length (int32) and the descriptor bytes.
    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void Print(std::ostream& out) const override;
    std::string GetUnitText() const override;

    // Takes the layout descriptor of the value; true when it differs from the stored one, which it then
    // replaces.
    bool UpdateLayout(const CAVariant& value);

private:
    std::vector<uint8_t> layout;
};
