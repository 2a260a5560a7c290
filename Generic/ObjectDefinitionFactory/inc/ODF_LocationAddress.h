#pragma once

#include <cstdint>
#include <string>

// The position on one plate: a grid (unit) with row and column, or an index address. A plain value.
struct ODF_PlateAddress
{
    int32_t unit = 0;
    int32_t row = 0;
    int32_t column = 0;
    int32_t indexAddress = 0;
    bool indexAddressed = false;

    // "U=1,R=3,C=4", or "U=1,IA=17" when index-addressed.
    std::string ToString() const;
};

// One position on the module's bed: tray, rack in the tray and the position on the rack's plate. All
// zero is the empty address. A plain value, copied whole.
struct ODF_LocationAddress
{
    int32_t tray = 0;
    int32_t rack = 0;
    ODF_PlateAddress plate;
    bool globalIndexAddress = false;

    // "T=1,R=2,U=1,R=3,C=4".
    std::string ToString() const;
};
