#pragma once

#include <cstdint>
#include <string>

// The result of a coordinate translation: whether the Cartesian x is within the tool's reach and the
// joint y and theta within their axis ranges. A plain value.
class TranslationValidity
{
public:
    bool allValid() const { return ValidXYZ_XPos != 0 && ValidYTZ_YPos != 0 && ValidYTZ_Angle != 0; }
    // "(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1)".
    std::string toString() const;

    uint8_t ValidXYZ_XPos = 1;
    uint8_t ValidYTZ_YPos = 1;
    uint8_t ValidYTZ_Angle = 1;
};
