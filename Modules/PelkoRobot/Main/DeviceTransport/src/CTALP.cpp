/*
 * Formats the record as text, including TRURC only when TRURCvalid is set.
 */
#include "CTALP.h"

std::string CTALP::toString() const
{
    std::string text;
    if (TRURCvalid)
        text = "TRURC=(" + TRURC.ToString() + "),";
    return text + "UM='" + UM + "',UP1=" + std::to_string(UP1);
}
