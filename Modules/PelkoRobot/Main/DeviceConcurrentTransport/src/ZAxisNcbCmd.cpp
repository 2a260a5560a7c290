/*
 * Turns a Z-axis command record into three lines of text, with the sub-command shown by name and
 * the numbers printed unconverted in the units their labels carry.
 */
#include "ZAxisNcbCmd.h"

#include <sstream>

const char* ZAxisNcbCmd::subCmdName(int32_t subCmd)
{
    switch (subCmd)
    {
    case HOMEPOS:
        return "HOMEPOS";
    case MOVETOZPOS:
        return "MOVETOZPOS";
    case MOVETOZPOS_RELTOTOP:
        return "MOVETOZPOS_RELTOTOP";
    case MOVETOZPOSABOVEBOTTOM_RELTOTOP:
        return "MOVETOZPOSABOVEBOTTOM_RELTOTOP";
    case MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM:
        return "MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM";
    default:
        // Every value without a case of its own also prints as QUERYPOS, so the text alone does
        // not prove that a query was sent.
        return "QUERYPOS";
    }
}

std::string ZAxisNcbCmd::toString() const
{
    std::ostringstream text;
    // No newline follows the last field.
    text << "NCB: SubCmd=" << subCmdName(SubCmd) << ", ZPos_um=" << ZPos_um
         << ", ZPosBtmSenseLowest_um=" << ZPosBtmSenseLowest_um
         << ", ZPosBtmSenseFinalRel_um=" << ZPosBtmSenseFinalRel_um << "\n"
         << " Speed_mmps=" << Speed_mmps << ", SpeedBtmSense_mmps=" << SpeedBtmSense_mmps
         << ", Current_mA=" << Current_mA << ", CurrentBtmSense_mA=" << CurrentBtmSense_mA << "\n"
         << " ZPosAct_um=" << ZPosAct_um << ", ZBottom_um=" << ZBottom_um
         << ", FoundBottom=" << (FoundBottom ? 1 : 0);
    return text.str();
}
