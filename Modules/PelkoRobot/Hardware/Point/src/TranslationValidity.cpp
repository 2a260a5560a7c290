/*
 * Prints each flag as 0 or 1; any nonzero value counts as 1, as in allValid.
 */
#include "TranslationValidity.h"

std::string TranslationValidity::toString() const
{
    return "(ValidXYZ_XPos=" + std::to_string(ValidXYZ_XPos != 0 ? 1 : 0) +
           ", ValidYTZ_YPos=" + std::to_string(ValidYTZ_YPos != 0 ? 1 : 0) +
           ", ValidYTZ_Angle=" + std::to_string(ValidYTZ_Angle != 0 ? 1 : 0) + ")";
}
