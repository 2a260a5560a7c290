/*
 * Formats a location's calibration state as one line, with accessibility as 1 or 0.
 */
#include "LocationCalibState.h"

std::string LocationCalibState::toString() const
{
    return "CTR=(" + required.toString() + "),CTC=(" + current.toString() + "),IPA=" + std::to_string(accessible ? 1 : 0) +
           ",SC=" + stamp.toString();
}
