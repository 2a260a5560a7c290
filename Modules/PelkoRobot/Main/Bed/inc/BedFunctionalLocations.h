#pragma once

#include "ODF_LocationAddress.h"

#include <cstdint>

// The functional locations of the bed configuration; each has every field NOT_SET while the built-in rack
// that serves it has not configured it. A plain value.
struct BedFunctionalLocations
{
    static constexpr int32_t NOT_SET = static_cast<int32_t>(0x80000000);

    // The address of a function without a location.
    static ODF_LocationAddress unset()
    {
        ODF_LocationAddress address;
        address.Set(NOT_SET, NOT_SET, NOT_SET, NOT_SET, NOT_SET);
        return address;
    }
    static bool isSet(const ODF_LocationAddress& address) { return address.tray != NOT_SET; }

    ODF_LocationAddress home = unset();
    ODF_LocationAddress waste = unset();
    ODF_LocationAddress needleWash = unset();
    ODF_LocationAddress draw = unset();
    ODF_LocationAddress needleMaintenance = unset();
    ODF_LocationAddress valveMaintenance = unset();
    ODF_LocationAddress robotPark = unset();
};
