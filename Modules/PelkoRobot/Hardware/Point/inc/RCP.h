#pragma once

#include <string>

// The calibration of the robot against the bed: an angle (radians) subtracted from the arm angle and a
// length (um) added to every tool radius. A plain value.
class RCP
{
public:
    RCP() = default;
    RCP(double thetaCorr, double radiusCorr) : Theta_corr(thetaCorr), Radius_corr(radiusCorr) {}

    // The shared zero calibration of translations made without one; made on first use by any thread.
    static const RCP& zero();

    // "RCP(Theta_corr=<degrees>deg,Radius_corr=<um>um)".
    std::string toString() const;

    double Theta_corr = 0.0;
    double Radius_corr = 0.0;
};
