/*
 * Hands out the built-in tools as shared constants, each made on first use, with the radius in
 * micrometres and the offset in radians. A user that needs another radius changes its own copy, as
 * the detector's translation does.
 */
#include "RTP.h"

#include "Angles.h"
#include "DefaultFloatText.h"

namespace
{
// The reflection sensor's beam and detector sit at the same angle from the arm.
constexpr double REFLECTION_SENSOR_OFFSET = 0.1514945790731078;  // 8.68 degrees
}  // namespace

const RTP& RTP::needleTool()
{
    static const RTP tool("Needle-T", 1, 156000.0, 0.0);
    return tool;
}

const RTP& RTP::fcValveTool()
{
    static const RTP tool("FCValve-T", 2, 158000.0, 0.08115781021773633);  // 4.65 degrees
    return tool;
}

// Beam and detector share tool index 4, so the index alone does not tell them apart; name and
// radius do.
const RTP& RTP::reflectionSensorBeamTool()
{
    static const RTP tool("RflctnSensorBeam-T", 4, 151600.0, REFLECTION_SENSOR_OFFSET);
    return tool;
}

const RTP& RTP::reflectionSensorDetectorTool()
{
    static const RTP tool("RflctnSensorDetector-T", 4, 152600.0, REFLECTION_SENSOR_OFFSET);
    return tool;
}

const RTP& RTP::ytVirtualTool()
{
    static const RTP tool("YTVirtual-T", 0, 156000.0, 0.0);
    return tool;
}

std::string RTP::toString() const
{
    return "RTP(Name=" + Name + ",ToolIdx=" + std::to_string(ToolIdx) + ",Radius=" + DefaultFloatText(Radius) +
           "um,Theta_offset=" + DefaultFloatText(RadToDeg(Theta_offset)) + "deg)";
}
