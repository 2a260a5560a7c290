#pragma once

#include "RackLocation.h"

// A rack location that plates are loaded onto, up to a largest plate height (millimetres).
class PlateLoadingLocation : public RackLocation
{
public:
    PlateLoadingLocation() = default;

    RackLocation* clone() const override;
    bool isPlateLoadingLocation() const override { return true; }
    // The base members, then "maxheight" in the member "plateloadinglocation".
    void readJson(const ODF_JsonNode& node) override;
    void writeJson(CAVariant& object) const override;

    double maxheight = 0.0;

protected:
    PlateLoadingLocation(const PlateLoadingLocation&) = default;
};
