#pragma once

#include "Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// One calibrated coordinate translation, asked and answered: the scope asked for (by level, or by its
// keys), the nominal position in millimetres, and what the translation used and gave. A plain value.
struct CalibTrnsl
{
    // Scope "Domain" by range, at the origin.
    CalibTrnsl() = default;
    // The given level by range.
    CalibTrnsl(int32_t scope, const Vector3& nominal);
    // The scope of these keys: none Global, one Base, two Domain, more -1. Pass a vector: a braced single
    // key would make the level form.
    CalibTrnsl(const std::vector<int32_t>& scopeKeys, const Vector3& nominal);

    bool isCalib() const { return IsCalib; }

    // "RangeNotScopeMode=<0|1>, ScopeKeys=(<keys>), CalibTrnsl.Scope=<level>, XYZ_Nom=<vector>,
    // AllowScopeLevelFallB.=<0|1>, UseRobotSimul.=<0|1>, ScopeKeysAct=(<keys>),
    // CalibTrnsl.ScopeAct=<level>, IsCalib=<0|1>, XYZ_Calib=<vector>".
    std::string toString() const;

    bool RangeNotScopeMode = true;
    std::vector<int32_t> ScopeKeys;
    int32_t Scope = 2;
    Vector3 XYZ_Nom;
    bool AllowScopeLevelFallB = false;
    bool UseRobotSimul = false;
    std::vector<int32_t> ScopeKeysAct;
    int32_t ScopeAct = -1;
    bool IsCalib = false;
    Vector3 XYZ_Calib;
};
