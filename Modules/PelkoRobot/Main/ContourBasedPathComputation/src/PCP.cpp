/*
 * Converts between joint positions and path control points, and turns points and their modes into
 * text.
 */
#include "PCP.h"

#include "Angles.h"
#include "DefaultFloatText.h"
#include "PhysPosYTZ.h"
#include "RCP.h"

// The z of the position is dropped and the mode stays LCIM_FREE.
PCP::PCP(const PhysPosYTZ& ytz, const RCP& rcp) : theta(ytz.theta - RadToDeg(rcp.Theta_corr)), Y(ytz.y)
{
}

std::string PCP::toString() const
{
    return "(Theta=" + DefaultFloatText(theta) + "deg, Y=" + DefaultFloatText(Y) +
           "um, limit-contour interaction mode=" + LimitContourInteractionModeText(lcim) + ")";
}

PhysPosYTZ toYTZ(const PCP& pcp, const RCP& rcp)
{
    // Theta_corr is in radians, theta in degrees: with a correction worth 2 degrees, a point at 10
    // becomes a joint angle of 12.
    return PhysPosYTZ(pcp.Y, pcp.theta + RadToDeg(rcp.Theta_corr), 0.0);
}

const char* LimitContourInteractionModeText(int32_t lcim)
{
    switch (lcim)
    {
    case LCIM_ADJ_LO_LIMIT:
        return "LCIM_ADJ_LO_LIMIT";
    case LCIM_ADJ_HI_LIMIT:
        return "LCIM_ADJ_HI_LIMIT";
    default:
        return "LCIM_FREE";
    }
}
