#include "VesselContent.h"

#include "DefaultFloatText.h"

std::string VesselContent::toString() const
{
    return "V=" + DefaultFloatText(volume_ul);
}

double VesselContent::fillHeight(double volume) const
{
    // 1.27323954474 is 4 / pi: the area of the circle is diameter^2 * pi / 4.
    return volume * 1.27323954474 / (diameter * diameter);
}
