/*
 * Renders a path job as text of several lines for the trace: the requested and adjusted ends with
 * their validity flags, the options, and then the path's points.
 */
#include "PathComputationJob.h"

#include "DefaultFloatText.h"

std::string PathComputationJob::toString() const
{
    std::string text = " PCP_Start=" + PCP_Start.toString() + ", Valid_Start=" + (Valid_Start ? "1" : "0") +
                       "\n +PCP_Start_Adj=" + PCP_Start_Adj.toString() + "\n PCP_Dest=" + PCP_Dest.toString() +
                       ", Valid_Dest=" + (Valid_Dest ? "1" : "0") +
                       "\n +PCP_Destination_Adj=" + PCP_Destination_Adj.toString() +
                       "\n DynamicYClearance=" + DefaultFloatText(DynamicYClearance) +
                       ", DynamicYClearanceBoundaryPointFactorSlope=" +
                       DefaultFloatText(DynamicYClearanceBoundaryPointFactorSlope) +
                       ", YPos_LowerBound_StaticClearance=" + DefaultFloatText(YPos_LowerBound_StaticClearance) +
                       ", YPos_UpperBound_StaticClearance=" + DefaultFloatText(YPos_UpperBound_StaticClearance) +
                       ", DisableSegmentReductionPhase=" + (DisableSegmentReductionPhase ? "1" : "0") +
                       "\n Path computed by '" + calculatorName + "',LPCP_Path:";
    // Points are numbered from 0, and an empty path leaves nothing after the heading. The
    // threading test compares jobs by this text, so a field missing here would escape that
    // comparison.
    for (size_t index = 0; index < LPCP_Path.size(); ++index)
        text += "\n  " + std::to_string(index) + ": " + LPCP_Path[index].toString();
    return text;
}
