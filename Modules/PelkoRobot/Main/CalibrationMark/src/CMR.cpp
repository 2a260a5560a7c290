/*
 * Builds and updates the record of one calibration mark, which holds its position both over the
 * bed and as the detector's robot position. setMeasured goes from bed to robot and stamps the
 * record; recomputeActual goes the other way, from the stored robot position with the parameters
 * it is given, so the robot position has to be filled in first.
 */
#include "CMR.h"

#include "DefaultFloatText.h"
#include "PhysPosXYZ.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

namespace
{
// The detector's robot position over a bed point, on the side the pose asks for.
PhysPosYTZ DetectorOver(const Vector3& point, bool alternativePose, const RCP& rcp)
{
    PhysPosXYZ position(point);
    // The selector has to be set before the translation below is built from the position.
    position.poseSelector = alternativePose ? POSE_YT_INVERSE : POSE_YT_AUTO;
    return RobotCoordTrans_ReflectionSensorDetector(position, rcp).ytz();
}

Vector3 BedPointUnder(const PhysPosYTZ& position, const RCP& rcp)
{
    return RobotCoordTrans_ReflectionSensorDetector(position, rcp).xyz().toVector();
}
}  // namespace

CMR::CMR(int32_t PID, const Vector3& XYZ_Nom, double RN, int32_t Q) : PID(PID), XYZ_Nom(XYZ_Nom), RN(RN), Q(Q), CS(CS_NONE)
{
    S.renew();
}

void CMR::setMeasured(const Vector3& act, const Vector3& actMean, const RCP& rcp, double rmsScanDev)
{
    XYZ_Act = act;
    XYZ_ActMean = actMean;
    // EAP picks the pose, so it must hold its final value before this call.
    YTZ_Act = DetectorOver(act, EAP, rcp);
    YTZ_ActMean = DetectorOver(actMean, EAP, rcp);
    CS = CS_OK;
    RMSScanDev = rmsScanDev;
    S.renew();
}

void CMR::recomputeActual(const RCP& rcp)
{
    // Only the bed positions change; state, stamp and robot positions stay as they were.
    XYZ_Act = BedPointUnder(YTZ_Act, rcp);
    XYZ_ActMean = BedPointUnder(YTZ_ActMean, rcp);
}

std::string CMR::toString(const std::string& prefix) const
{
    return prefix + "CMR: SL=" + calibScopeLevelName(SL) + ",SK=(" + calibKeysText(SK) + ")" + ",PID=" +
           std::to_string(PID) + ",S=" + S.toString() + ",CS=" + calibStateName(CS) + "\n" + prefix +
           " XYZ_Nom=" + XYZ_Nom.ToString() + ",RN=" + DefaultFloatText(RN) + ",ECH=" + calibFlagText(ECH) +
           ",EAP=" + calibFlagText(EAP) + ",Q=" + std::to_string(Q) + ",W=" + DefaultFloatText(W) + "\n" + prefix +
           " YTZ_Act=" + YTZ_Act.toString() + ",XYZ_Act=" + XYZ_Act.ToString() + ",XYZ_ActMean=" +
           XYZ_ActMean.ToString() + ",RMSScanDev=" + DefaultFloatText(RMSScanDev);
}
