#pragma once

#include "PCP.h"

#include <string>
#include <vector>

// A request for a path between two joint-plane points with its options, and its result. A path was
// computed when Valid_Start and Valid_Dest are both true; an adjusted end whose mode is not LCIM_FREE lay
// outside the corridor, and the caller moves there first. A plain value owned by its caller.
class PathComputationJob
{
public:
    PathComputationJob() = default;
    PathComputationJob(const PCP& start, const PCP& destination)
        : PCP_Start(start), PCP_Dest(destination), PCP_Start_Adj(start), PCP_Destination_Adj(destination)
    {
    }

    // The request and its result, one item a line, then one line per path point.
    std::string toString() const;

    PCP PCP_Start;
    bool Valid_Start = false;
    PCP PCP_Dest;
    bool Valid_Dest = false;
    PCP PCP_Start_Adj;
    PCP PCP_Destination_Adj;
    double DynamicYClearance = 5000.0;
    double DynamicYClearanceBoundaryPointFactorSlope = 0.1;
    double YPos_LowerBound_StaticClearance = 0.0;
    double YPos_UpperBound_StaticClearance = 0.0;
    bool DisableSegmentReductionPhase = false;
    std::string calculatorName;
    std::vector<PCP> LPCP_Path;
};
