#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts of the calibration's scope levels, mark states and update results.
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
