/*
 * Limits the three numeric settings of a channel to their ranges in a copy and prints the settings
 * as text; EI passes through unchanged.
 */
#include "BubbleChannelParams.h"

#include "DefaultFloatText.h"

#include <algorithm>

BubbleChannelParams BubbleChannelParams::normalised() const
{
    BubbleChannelParams clamped = *this;
    clamped.AWSS = std::clamp(AWSS, 0.0, 1000.0);
    clamped.EDTS = std::clamp(EDTS, 0.0, 65535.0);
    clamped.EDWL = std::clamp(EDWL, 0.0, 1000.0);
    return clamped;
}

std::string BubbleChannelParams::toString() const
{
    return "AWSS=" + DefaultFloatText(AWSS) + ",EDTS=" + DefaultFloatText(EDTS) + ",EDWL=" + DefaultFloatText(EDWL) +
           ",EI=" + (EI ? "1" : "0");
}
