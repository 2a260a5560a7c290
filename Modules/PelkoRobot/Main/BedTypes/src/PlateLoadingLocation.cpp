/*
 * Extends a rack location by a maximum height, kept in a nested JSON object. Both directions run
 * the base class first and then handle the nested part.
 */
#include "PlateLoadingLocation.h"

#include "CAVariant.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "RackJsonKeys.h"

RackLocation* PlateLoadingLocation::clone() const
{
    return new PlateLoadingLocation(*this);
}

void PlateLoadingLocation::readJson(const ODF_JsonNode& node)
{
    RackLocation::readJson(node);
    // Accepts heights from 0 to 100.
    node.Member(RackJsonKeys::plateloadinglocation).Member(RackJsonKeys::maxheight).ReadDouble(maxheight, 0.0, 100.0);
}

void PlateLoadingLocation::writeJson(CAVariant& object) const
{
    RackLocation::writeJson(object);
    // The extra level mirrors the path that readJson follows.
    CAVariant loading(VARIANT_OBJECT);
    ODF_KeyValuePair(RackJsonKeys::maxheight, CAVariant(maxheight)).AddTo(loading);
    ODF_KeyValuePair(RackJsonKeys::plateloadinglocation, loading).AddTo(object);
}
