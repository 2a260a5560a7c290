/*
 * Joins a rack location with a plate, both read from and written to the same JSON object, so their
 * member names must not clash.
 */
#include "PlateLocation.h"

#include "ODF_JsonNode.h"

PlateLocation::PlateLocation() : plate("", "", 0) {}

RackLocation* PlateLocation::clone() const
{
    return new PlateLocation(*this);
}

void PlateLocation::readJson(const ODF_JsonNode& node)
{
    RackLocation::readJson(node);
    plate.PopulateFromJson(node);
}

void PlateLocation::writeJson(CAVariant& object) const
{
    RackLocation::writeJson(object);
    plate.ContributeToVariant(object);
}
