/*
 * Keeps the detector's height and its tool radius in step and leaves the translation itself to the
 * base class. The radius lives in the object's own copy of the tool, so the shared constant stays
 * unchanged.
 */
#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include "RobotAxisBounds.h"

RobotCoordTrans_ReflectionSensorDetector::RobotCoordTrans_ReflectionSensorDetector()
    : RobotCoordTrans_ReflectionSensorDetector(RCP::zero())
{
}

RobotCoordTrans_ReflectionSensorDetector::RobotCoordTrans_ReflectionSensorDetector(const RCP& rcp)
    : RobotCoordinateTranslation_Base(RTP::reflectionSensorDetectorTool(), rcp)
{
    setDetectorZ(DETECTOR_REFERENCE_Z);
}

RobotCoordTrans_ReflectionSensorDetector::RobotCoordTrans_ReflectionSensorDetector(const PhysPosXYZ& position,
                                                                                   const RCP& rcp)
    : RobotCoordinateTranslation_Base(RTP::reflectionSensorDetectorTool(), rcp)
{
    // A virtual call in a constructor body runs this class's override, so the radius is set from
    // the position's z before the translation.
    setXYZ(position);
}

RobotCoordTrans_ReflectionSensorDetector::RobotCoordTrans_ReflectionSensorDetector(const PhysPosYTZ& position,
                                                                                   const RCP& rcp)
    : RobotCoordinateTranslation_Base(RTP::reflectionSensorDetectorTool(), rcp)
{
    setYTZ(position);
}

TranslationValidity RobotCoordTrans_ReflectionSensorDetector::setXYZ(const PhysPosXYZ& position)
{
    // Must come before the base call, which translates with the radius in mTool; the other way
    // round, the result would belong to the previous height.
    setDetectorZ(position.z);
    return RobotCoordinateTranslation_Base::setXYZ(position);
}

TranslationValidity RobotCoordTrans_ReflectionSensorDetector::setYTZ(const PhysPosYTZ& position)
{
    setDetectorZ(position.z);
    return RobotCoordinateTranslation_Base::setYTZ(position);
}

const char* RobotCoordTrans_ReflectionSensorDetector::name() const
{
    return "RobotCoordTrans_ReflectionSensorDetector";
}

RobotCoordinateTranslation_Base* RobotCoordTrans_ReflectionSensorDetector::clone() const
{
    return new RobotCoordTrans_ReflectionSensorDetector(*this);
}

// Sets height and radius together but does not translate again: positions already stored keep the
// values of the old radius until the next setXYZ or setYTZ.
void RobotCoordTrans_ReflectionSensorDetector::setDetectorZ(double z)
{
    mDetectorZ = z;
    mTool.Radius = DetectorRadiusForZ(z);
}
