/*
 * Gives the display text of the numeric codes used by calibration records. A number without a name
 * is no error: it gets UNKNOWN, Unknown or [INVALID]. The pointers are to literals that need no
 * freeing.
 */
#include "CalibNames.h"

const char* calibDataOriginName(int32_t origin)
{
    switch (origin)
    {
    case CDO_PERM_SERVICE:
        return "Perm/Service";
    case CDO_PERM_ONTHEFLY:
        return "Perm/On-the-fly";
    case CDO_RUNTIME_KEPT_LAST_BEST:
        return "Runtime/kept last best";
    case CDO_PRESENT:
        return "Present";
    default:
        return "[INVALID]";
    }
}

const char* calibScopeLevelName(int32_t level)
{
    switch (level)
    {
    case 0:
        return "Global";
    case 1:
        return "Base";
    case 2:
        return "Domain";
    default:
        return "Unknown";
    }
}

const char* calibStateName(int32_t state)
{
    switch (state)
    {
    case 1:
        return "NONE";
    case 2:
        return "ok";
    default:
        return "UNKNOWN";
    }
}

const char* calibUpdateResultName(int32_t result)
{
    switch (result)
    {
    case 1:
        return "update_ok";
    case 2:
        return "not_modified";
    // 3 has no name and falls to UNKNOWN with the other unlisted numbers.
    case 4:
        return "ERROR";
    case 5:
        return "TOOLESSPOINTS";
    case 6:
        return "DEVIATIONTOOLARGE";
    case 7:
        return "POINTSSINGULAR";
    default:
        return "UNKNOWN";
    }
}

std::string calibKeysText(const std::vector<int32_t>& keys)
{
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The separator goes before each key but the first, so no keys give an empty text and
        // there is no trailing comma.
        text += (i == 0 ? "" : ", ") + std::to_string(keys[i]);
    }
    return text;
}

const char* calibFlagText(bool value) { return value ? "1" : "0"; }
