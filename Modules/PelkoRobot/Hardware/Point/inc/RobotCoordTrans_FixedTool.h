#pragma once

#include "RobotCoordinateTranslation_Base.h"

// The translation of a tool whose geometry never changes: the tool and the class name are fixed, the
// calibration and the first position come with the constructor. The built-in tools' classes below are
// its instances. An object belongs to one thread at a time.
template <const RTP& (*Tool)(), const char* Name>
class RobotCoordTrans_FixedTool : public RobotCoordinateTranslation_Base
{
public:
    RobotCoordTrans_FixedTool() : RobotCoordTrans_FixedTool(RCP::zero()) {}
    explicit RobotCoordTrans_FixedTool(const RCP& rcp) : RobotCoordinateTranslation_Base(Tool(), rcp) {}
    RobotCoordTrans_FixedTool(const PhysPosXYZ& position, const RCP& rcp) : RobotCoordTrans_FixedTool(rcp)
    {
        setXYZ(position);
    }
    RobotCoordTrans_FixedTool(const PhysPosYTZ& position, const RCP& rcp) : RobotCoordTrans_FixedTool(rcp)
    {
        setYTZ(position);
    }

    const char* name() const override { return Name; }
    RobotCoordinateTranslation_Base* clone() const override { return new RobotCoordTrans_FixedTool(*this); }
};

inline constexpr char RobotCoordTrans_NeedleName[] = "RobotCoordTrans_Needle";
inline constexpr char RobotCoordTrans_FCValveName[] = "RobotCoordTrans_FCValve";
inline constexpr char RobotCoordTrans_ReflectionSensorBeamName[] = "RobotCoordTrans_ReflectionSensorBeam";
inline constexpr char RobotCoordTrans_YTVirtualToolName[] = "RobotCoordTrans_YTVirtualTool";

using RobotCoordTrans_Needle = RobotCoordTrans_FixedTool<&RTP::needleTool, RobotCoordTrans_NeedleName>;
using RobotCoordTrans_FCValve = RobotCoordTrans_FixedTool<&RTP::fcValveTool, RobotCoordTrans_FCValveName>;
using RobotCoordTrans_ReflectionSensorBeam =
    RobotCoordTrans_FixedTool<&RTP::reflectionSensorBeamTool, RobotCoordTrans_ReflectionSensorBeamName>;
using RobotCoordTrans_YTVirtualTool = RobotCoordTrans_FixedTool<&RTP::ytVirtualTool, RobotCoordTrans_YTVirtualToolName>;
