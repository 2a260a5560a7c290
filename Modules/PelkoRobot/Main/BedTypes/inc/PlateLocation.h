#pragma once

#include "ODFObject_Plate.h"
#include "RackLocation.h"

// A rack location that holds a plate, with the plate's definition.
class PlateLocation : public RackLocation
{
public:
    PlateLocation();

    RackLocation* clone() const override;
    bool isPlateLocation() const override { return true; }
    // The base members, then the plate's own reading of the same node.
    void readJson(const ODF_JsonNode& node) override;
    void writeJson(CAVariant& object) const override;

    ODFObject_Plate plate;

protected:
    PlateLocation(const PlateLocation&) = default;
};
