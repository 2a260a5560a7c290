#pragma once

#include <cstdint>
#include <string>

class PhysPosYTZ;
class RCP;

// How a path control point came to lie where it is.
enum LimitContourInteractionMode : int32_t
{
    LCIM_FREE = 0,
    LCIM_ADJ_LO_LIMIT = 1,  // placed on the lower limit
    LCIM_ADJ_HI_LIMIT = 2,  // placed on the upper limit
};

// A path control point in the joint plane: theta in degrees without the calibration's angle, y in um.
// A plain value.
class PCP
{
public:
    PCP() = default;
    PCP(double theta, double y, int32_t lcim) : theta(theta), Y(y), lcim(lcim) {}
    // The point of a joint position: its theta without the calibration's angle.
    PCP(const PhysPosYTZ& ytz, const RCP& rcp);

    // "(Theta=<deg>deg, Y=<um>um, limit-contour interaction mode=<mode>)".
    std::string toString() const;

    double theta = 0.0;
    double Y = 0.0;
    int32_t lcim = LCIM_FREE;
};

// The joint position of a point (z 0) with the calibration's angle put back.
PhysPosYTZ toYTZ(const PCP& pcp, const RCP& rcp);
// The name of a mode; values without one print as "LCIM_FREE".
const char* LimitContourInteractionModeText(int32_t lcim);
