/*
 * Repairs channel settings: a gain that is not above zero, NaN included, becomes 1, and negative
 * offsets or noise become 0.
 */
#include "SimChannelParams.h"

#include "DefaultFloatText.h"

#include <algorithm>

SimChannelParams SimChannelParams::normalised() const
{
    SimChannelParams checked = *this;
    if (!(G > 0))
        checked.G = 1.0;
    checked.O = std::max(O, 0.0);
    checked.N = std::max(N, 0.0);
    return checked;
}

std::string SimChannelParams::toString() const
{
    return "O=" + DefaultFloatText(O) + ",G=" + DefaultFloatText(G) + ",N=" + DefaultFloatText(N);
}
