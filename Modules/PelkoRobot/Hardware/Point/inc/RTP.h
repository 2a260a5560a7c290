#pragma once

#include <cstdint>
#include <string>

// A tool on the robot arm: a point at a radius (um) from the arm's pivot and at an angle (radians) from
// the arm. A plain value; the built-in tools are made on first use by any thread and kept until exit.
class RTP
{
public:
    RTP() = default;
    RTP(const std::string& name, int32_t toolIdx, double radius, double thetaOffset)
        : Name(name), ToolIdx(toolIdx), Radius(radius), Theta_offset(thetaOffset)
    {
    }

    static const RTP& needleTool();
    static const RTP& fcValveTool();
    static const RTP& reflectionSensorBeamTool();
    static const RTP& reflectionSensorDetectorTool();
    static const RTP& ytVirtualTool();

    // "RTP(Name=<name>,ToolIdx=<n>,Radius=<um>um,Theta_offset=<degrees>deg)".
    std::string toString() const;

    std::string Name;
    int32_t ToolIdx = 0;
    double Radius = 0.0;
    double Theta_offset = 0.0;
};
