/*
 * Writes the simulation settings as one line, giving the curves only as point counts and P2 only
 * in mode 1, where it is used.
 */
#include "BubbleSimParams.h"

#include "DefaultFloatText.h"

std::string BubbleSimParams::describeSimParams() const
{
    const char* modeText = mode == 0 ? "same" : mode == 1 ? "specific" : "???";
    std::string text = std::string("M=") + modeText + ",VSS=" + DefaultFloatText(VSS) + ",P1=" + std::to_string(P1.size());
    if (mode == 1)
        text += ",P2=" + std::to_string(P2.size());
    return text + ",CSPN(" + CSPN.toString() + "),CSPV(" + CSPV.toString() + ")";
}
