#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The calibration's enumerations, kept as 32-bit integers in the records, and their texts.

// Where calibration data comes from; ordered: a required level is met by an equal or higher value. -1
// is the level before any data.
enum CalibDataOrigin : int32_t
{
    CDO_NONE = -1,
    CDO_PERM_SERVICE = 0,
    CDO_PERM_ONTHEFLY = 1,
    CDO_RUNTIME_KEPT_LAST_BEST = 2,
    CDO_PRESENT = 3,
};

enum CalibScopeLevel : int32_t
{
    CSL_GLOBAL = 0,
    CSL_BASE = 1,
    CSL_DOMAIN = 2,
};

enum CalibState : int32_t
{
    CS_UNKNOWN = 0,
    CS_NONE = 1,  // not measured
    CS_OK = 2,    // measured
};

enum CalibUpdateResult : int32_t
{
    CUR_UPDATE_OK = 1,
    CUR_NOT_MODIFIED = 2,
    CUR_TRANSFORM_SET = 3,  // a transform was given instead of fitted; it has no text of its own
    CUR_ERROR = 4,
    CUR_TOOLESSPOINTS = 5,
    CUR_DEVIATIONTOOLARGE = 6,
    CUR_POINTSSINGULAR = 7,
};

// 0 "Perm/Service", 1 "Perm/On-the-fly", 2 "Runtime/kept last best", 3 "Present", else "[INVALID]".
const char* calibDataOriginName(int32_t origin);
// 0 "Global", 1 "Base", 2 "Domain", else "Unknown".
const char* calibScopeLevelName(int32_t level);
// 1 "NONE", 2 "ok", else "UNKNOWN".
const char* calibStateName(int32_t state);
// 1 "update_ok", 2 "not_modified", 4 "ERROR", 5 "TOOLESSPOINTS", 6 "DEVIATIONTOOLARGE",
// 7 "POINTSSINGULAR", else "UNKNOWN".
const char* calibUpdateResultName(int32_t result);
// The keys of a scope separated by ", ".
std::string calibKeysText(const std::vector<int32_t>& keys);
// A flag as the calibration texts print it: "1" or "0".
const char* calibFlagText(bool value);
