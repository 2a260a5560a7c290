/*
 * Builds the one-line text of the bubble-sensor settings.
 */
#include "BubbleSensorSettings.h"

#include "DefaultFloatText.h"

std::string BubbleSensorSettings::toString() const
{
    std::string text = "LIN=" + DefaultFloatText(ledNeedle) + ",LIV=" + DefaultFloatText(ledValve) +
                       ",AP=" + (armed ? "1" : "0");
    // The control text appears only when armed: "AP=0,CPN(" becomes "AP=1," plus the control text,
    // then ",CPN(".
    if (armed)
        text += "," + control.describeShort();
    return text + ",CPN(" + needle.toString() + "),CPV(" + valve.toString() + "),NE(" + noise.toString() + ")";
}
