/*
 * Binds the free translation functions to one tool and one calibration and remembers the last
 * result. The setters store the given position, mark its frame and fill the other frame through
 * the virtual translate methods, so a derived class can change the geometry first. The remaining
 * methods pass the stored tool and calibration on without touching the stored positions.
 */
#include "RobotCoordinateTranslation_Base.h"

#include "Angles.h"
#include "FullParametricTranslation.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include <new>

// Until a setter runs, neither frame is marked as given and the validity still has its initial
// flags, which read as all valid.
RobotCoordinateTranslation_Base::RobotCoordinateTranslation_Base(const RTP& tool, const RCP& rcp)
    : mTool(tool), mRcp(rcp)
{
}

TranslationValidity RobotCoordinateTranslation_Base::setXYZ(const PhysPosXYZ& position)
{
    mXyz = position;
    mFromXYZ = 1;
    mFromYTZ = 0;
    // For an unreachable x, mYtz is reset to range POSE_UNKNOWN while mXyz keeps the position as
    // given.
    mValidity = translateToYTZ(mXyz, mYtz);
    return mValidity;
}

TranslationValidity RobotCoordinateTranslation_Base::setYTZ(const PhysPosYTZ& position)
{
    mYtz = position;
    mFromXYZ = 0;
    mFromYTZ = 1;
    // The y check stays on, so a joint y or theta outside its range leaves mXyz with zero
    // coordinates.
    mValidity = translateToXYZ(mYtz, mXyz, false);
    return mValidity;
}

TranslationValidity RobotCoordinateTranslation_Base::translateToYTZ(const PhysPosXYZ& position, PhysPosYTZ& out)
{
    return TranslateToYTZFullParametric(position, mTool, mRcp, out);
}

TranslationValidity RobotCoordinateTranslation_Base::translateToXYZ(const PhysPosYTZ& position, PhysPosXYZ& out,
                                                                    bool skipYCheck)
{
    return TranslateToXYZFullParametric(position, mTool, mRcp, out, skipYCheck);
}

TranslationValidity RobotCoordinateTranslation_Base::projectToYTZ(const PhysPosXYZ& position, PhysPosYTZ& out,
                                                                  double& dist)
{
    return ComputeXYZToYTZProjectionFullParametric(position, mTool, mRcp, out, dist);
}

bool RobotCoordinateTranslation_Base::computeRCPFromMirrorPoses(const PhysPosYTZ& ytz1, const PhysPosYTZ& ytz2,
                                                                RCP& out)
{
    return ComputeRCPFromMirrorPoses(ytz1, ytz2, mTool, out);
}

bool RobotCoordinateTranslation_Base::interpolatePoseInYBand(const PhysPosXYZ& xyzFrom, const PhysPosXYZ& xyzOther,
                                                             double midX, double yMin, double yMax,
                                                             PhysPosYTZ& ytzOut, PhysPosXYZ& xyzOut)
{
    return InterpolatePoseInYBand(xyzFrom, xyzOther, midX, yMin, yMax, mTool, mRcp, ytzOut, xyzOut);
}

const char* RobotCoordinateTranslation_Base::name() const
{
    return "RobotCoordinateTranslation_Base";
}

// Calls the virtual name(), so a derived object prints its own class. Before any position is set,
// the Cartesian one is printed first.
std::string RobotCoordinateTranslation_Base::toString(const std::string& indent) const
{
    const std::string given = mFromYTZ != 0 ? mYtz.toString() : mXyz.toString();
    const std::string computed = mFromYTZ != 0 ? mXyz.toString() : mYtz.toString();
    return std::string(name()) + ": " + given + "\n" + indent + " --> " + computed + "\n" + indent +
           " Status=" + mValidity.toString();
}

std::string RobotCoordinateTranslation_Base::toStringWithParams(const std::string& indent) const
{
    return toString(indent) + "\n" + indent + " " + mTool.toString() + "," + mRcp.toString();
}

// Each derived class needs its own override; this one would copy only the base part, and a
// detector would lose the link between height and radius. Unlike the factory below, it throws when
// memory runs out.
RobotCoordinateTranslation_Base* RobotCoordinateTranslation_Base::clone() const
{
    return new RobotCoordinateTranslation_Base(*this);
}

// With a Theta_corr of 0.01 radians, about 0.573 degrees, a theta of 90 gives 89.427.
double RobotCoordinateTranslation_Base::thetaWithoutCorrection() const
{
    return mYtz.theta - RadToDeg(mRcp.Theta_corr);
}

// The number is the commands' own and not RTP::ToolIdx, which is 4 for both beam and detector. The
// new object has no position yet.
RobotCoordinateTranslation_Base* CreateTranslationForTool(int32_t toolNumber, const RCP& rcp)
{
    switch (toolNumber)
    {
    case 1:
        return new (std::nothrow) RobotCoordTrans_Needle(rcp);
    case 2:
        return new (std::nothrow) RobotCoordTrans_FCValve(rcp);
    case 3:
        return new (std::nothrow) RobotCoordTrans_ReflectionSensorBeam(rcp);
    case 4:
        return new (std::nothrow) RobotCoordTrans_ReflectionSensorDetector(rcp);
    default:
        return new (std::nothrow) RobotCoordTrans_YTVirtualTool(rcp);
    }
}
