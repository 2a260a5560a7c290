#include "ODF_LocationAddress.h"

std::string ODF_PlateAddress::ToString() const
{
    std::string text = "U=" + std::to_string(unit);
    if (indexAddressed)
    {
        return text + ",IA=" + std::to_string(indexAddress);
    }
    return text + ",R=" + std::to_string(row) + ",C=" + std::to_string(column);
}

std::string ODF_LocationAddress::ToString() const
{
    return "T=" + std::to_string(tray) + ",R=" + std::to_string(rack) + "," + plate.ToString();
}
