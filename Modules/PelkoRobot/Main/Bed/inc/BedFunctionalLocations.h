#pragma once

#include "ODF_LocationAddress.h"

// The functional locations of the bed configuration; each is the default address while the bed has no
// configuration. A plain value.
struct BedFunctionalLocations
{
    ODF_LocationAddress home;
    ODF_LocationAddress waste;
    ODF_LocationAddress needleWash;
    ODF_LocationAddress draw;
    ODF_LocationAddress needleMaintenance;
    ODF_LocationAddress valveMaintenance;
    ODF_LocationAddress robotPark;
};
