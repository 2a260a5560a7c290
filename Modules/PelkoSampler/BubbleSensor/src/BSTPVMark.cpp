/*
 * Converts a mark's tick stamp into seconds and renders the mark as text, leaving out each volume
 * whose valid flag is not set.
 */
#include "BSTPVMark.h"

#include "DefaultFloatText.h"

double BSTPVMark::timeSeconds() const
{
    return static_cast<double>(timeStamp.GetTicks()) * SAMPLE_PERIOD_MS / 1000.0;
}

std::string BSTPVMark::describe() const
{
    std::string text = "TimePosVolMark: time=" + DefaultFloatText(timeSeconds());
    if (measuredVolumeValid)
        text += ", vol_meas=" + DefaultFloatText(measuredVolume) + "ul";
    if (controlVolumeValid)
        text += ", vol_ctrl=" + DefaultFloatText(controlVolume) + "ul";
    return text + ", cnts=" + std::to_string(MPPC) + "cnts";
}
