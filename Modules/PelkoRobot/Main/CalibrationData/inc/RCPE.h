#pragma once

#include "CMR.h"
#include "RCP.h"

#include <cstdint>
#include <string>
#include <vector>

struct CMRC;

// The estimate of the robot's coordinate parameters from marks measured in both arm poses: per pair of
// measured poses of one mark the parameters that explain both robot positions, their mean and their RMS
// deviation. A plain value.
class RCPE
{
public:
    void estimate(const CMRC& points);

    // "<prefix>RCPE: N=<n>,Avg=<parameters>,RMSDev=<parameters>"; with points, for every used pair its
    // two records (prefix "<prefix>|.") and "<prefix>-<deviation>", each on a new line.
    std::string toString(const std::string& prefix, bool withPoints) const;

    std::string name;
    std::vector<CMR> normPose;
    std::vector<CMR> altPose;
    std::vector<bool> used;
    std::vector<RCP> deviations;
    int32_t N = 0;
    RCP Avg;
    RCP RMSDev;
};
