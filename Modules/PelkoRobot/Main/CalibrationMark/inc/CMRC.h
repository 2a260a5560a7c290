#pragma once

#include "CMR.h"

#include <string>
#include <utility>
#include <vector>

// A named collection of calibration marks: the normal poses and, entry for entry, their alternative
// poses. A plain value.
struct CMRC
{
    CMRC() = default;
    explicit CMRC(std::string name) : name(std::move(name)) {}

    std::string name;
    std::vector<CMR> NormPose;
    std::vector<CMR> AltPose;
};
