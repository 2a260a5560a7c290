#pragma once

#include "RobotCoordinateTranslation_Base.h"

// The translation of the reflection sensor's detector, whose spot moves outward with height: every
// position set moves the tool's radius to the position's z. An object belongs to one thread at a time.
class RobotCoordTrans_ReflectionSensorDetector : public RobotCoordinateTranslation_Base
{
public:
    // At the detector's reference height, -28600 um.
    RobotCoordTrans_ReflectionSensorDetector();
    explicit RobotCoordTrans_ReflectionSensorDetector(const RCP& rcp);
    RobotCoordTrans_ReflectionSensorDetector(const PhysPosXYZ& position, const RCP& rcp);
    RobotCoordTrans_ReflectionSensorDetector(const PhysPosYTZ& position, const RCP& rcp);

    TranslationValidity setXYZ(const PhysPosXYZ& position) override;
    TranslationValidity setYTZ(const PhysPosYTZ& position) override;
    const char* name() const override;
    RobotCoordinateTranslation_Base* clone() const override;

    // The height of the detector and the tool radius that follows from it.
    void setDetectorZ(double z);
    double detectorZ() const { return mDetectorZ; }

private:
    double mDetectorZ = 0.0;
};
