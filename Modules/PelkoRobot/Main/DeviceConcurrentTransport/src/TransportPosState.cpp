/*
 * Formats a position state as one line, with the name quoted.
 */
#include "TransportPosState.h"

std::string TransportPosState::toString() const
{
    return "PosState=" + std::to_string(PosState) + ", Name='" + Name + "', TRURC=(" + TRURC.ToString() +
           "), Tool=" + std::to_string(Tool);
}
