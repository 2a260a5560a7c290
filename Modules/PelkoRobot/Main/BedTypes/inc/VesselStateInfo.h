#pragma once

#include "ODF_LocationAddress.h"
#include "ODF_PlateGrid.h"
#include "VesselContent.h"

#include <string>

// One vessel position of the sample bed as the robot module passes it around: where it is, what it
// holds, the user's name of the payload and the geometry of its plate grid. A plain value.
struct VesselStateInfo
{
    ODF_LocationAddress location;
    VesselContent content;
    std::string name;
    ODF_PlateGrid grid;

    // The location, ",UN='" name "',", the content, ",GT=" and the grid type in lower-case hex.
    std::string toString() const;
    // toString, then ",VM=" volume, ",DI=" diameter, ",BD=" depth of the grid and ",AC=" position.
    std::string toStringLong() const;
};
