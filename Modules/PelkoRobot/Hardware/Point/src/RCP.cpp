/*
 * Provides the shared zero calibration and prints calibrations; Theta_corr is held in radians but
 * printed in degrees.
 */
#include "RCP.h"

#include "Angles.h"
#include "DefaultFloatText.h"

const RCP& RCP::zero()
{
    static const RCP zeroCalibration;
    return zeroCalibration;
}

std::string RCP::toString() const
{
    return "RCP(Theta_corr=" + DefaultFloatText(RadToDeg(Theta_corr)) + "deg,Radius_corr=" +
           DefaultFloatText(Radius_corr) + "um)";
}
