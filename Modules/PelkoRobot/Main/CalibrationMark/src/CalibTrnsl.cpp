/*
 * Builds translation queries and prints them. Both constructors here set XYZ_Calib to the nominal
 * position, so a query not yet answered already holds a usable position while IsCalib is false.
 */
#include "CalibTrnsl.h"

#include "CalibNames.h"

namespace
{
// The number of keys is the level: {4} gives 1, {4, 2} gives 2, {4, 2, 1} gives -1.
int32_t ScopeOfKeys(size_t count) { return count <= 2 ? static_cast<int32_t>(count) : -1; }
} // namespace

CalibTrnsl::CalibTrnsl(int32_t scope, const Vector3& nominal) : Scope(scope), XYZ_Nom(nominal), XYZ_Calib(nominal) {}

CalibTrnsl::CalibTrnsl(const std::vector<int32_t>& scopeKeys, const Vector3& nominal)
    : RangeNotScopeMode(false), ScopeKeys(scopeKeys), Scope(ScopeOfKeys(scopeKeys.size())), XYZ_Nom(nominal),
      XYZ_Calib(nominal)
{
}

std::string CalibTrnsl::toString() const
{
    return std::string("RangeNotScopeMode=") + calibFlagText(RangeNotScopeMode) + ", ScopeKeys=(" + calibKeysText(ScopeKeys) +
           ")" + ", CalibTrnsl.Scope=" + calibScopeLevelName(Scope) + ", XYZ_Nom=" + XYZ_Nom.ToString() +
           ", AllowScopeLevelFallB.=" + calibFlagText(AllowScopeLevelFallB) + ", UseRobotSimul.=" + calibFlagText(UseRobotSimul) +
           ", ScopeKeysAct=(" + calibKeysText(ScopeKeysAct) + ")" + ", CalibTrnsl.ScopeAct=" +
           calibScopeLevelName(ScopeAct) + ", IsCalib=" + calibFlagText(IsCalib) + ", XYZ_Calib=" + XYZ_Calib.ToString();
}
