#include "CMR.h"

#include "CalibNames.h"
#include "DefaultFloatText.h"
#include "PhysPosYTZ.h"
#include "Vector3.h"

namespace
{
constexpr double MM_PER_UM = 0.001;
} // namespace

std::string CMR::toString(const std::string& prefix) const
{
    const Vector3 nominal(nominalX * MM_PER_UM, nominalY * MM_PER_UM, nominalHeight_mm);
    const Vector3 measured(measuredX * MM_PER_UM, measuredY * MM_PER_UM, nominalHeight_mm);
    const Vector3 measuredMean(measuredMeanX * MM_PER_UM, measuredMeanY * MM_PER_UM, nominalHeight_mm);
    return prefix + "CMR: SL=" + calibScopeLevelName(scopeLevel) + ",SK=(" + calibKeysText(scopeKeys) + ")" +
           ",PID=" + std::to_string(markId) + ",S=" + std::to_string(stamp) + ",CS=" +
           calibStateName(calibrationState) + "\n" + prefix + " XYZ_Nom=" + nominal.ToString() +
           ",RN=" + DefaultFloatText(radius_mm) + ",ECH=" + calibFlagText(ech) + ",EAP=" + calibFlagText(eap) +
           ",Q=" + std::to_string(quality) + ",W=" + DefaultFloatText(weight) + "\n" + prefix +
           " YTZ_Act=" + PhysPosYTZ(robotY, robotTheta).toString() + ",XYZ_Act=" + measured.ToString() +
           ",XYZ_ActMean=" + measuredMean.ToString() + ",RMSScanDev=" + DefaultFloatText(rmsScanDev);
}
