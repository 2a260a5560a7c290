#pragma once

#include "Vector3.h"

#include <cstdint>
#include <string>

// What one vessel of the bed holds: its position, its volumes in microlitres and the inner diameter
// for fill heights. The code and extra fields are carried for the bed configuration that fills them.
// A plain value.
struct VesselContent
{
    Vector3 position;
    int32_t code = 0;
    double referenceVolume_ul = 0.0;
    double volume_ul = 0.0;
    double diameter = 1.0;
    int64_t extra = 0;

    // "V=" and the volume in the default stream form of a double.
    std::string toString() const;
    // The height of that volume in a cylinder of the content's diameter.
    double fillHeight(double volume) const;
    double fillHeightOfVolume() const { return fillHeight(volume_ul); }
    double fillHeightOfReferenceVolume() const { return fillHeight(referenceVolume_ul); }
};
