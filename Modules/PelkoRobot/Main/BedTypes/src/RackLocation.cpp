/*
 * Reads and writes the members common to rack locations: index, offset, height offset and
 * rotation. Derived locations call these two methods before handling their own members, and
 * override clone so that a copy keeps its type.
 */
#include "RackLocation.h"

#include "CAVariant.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "RackJsonKeys.h"

RackLocation* RackLocation::clone() const
{
    return new RackLocation(*this);
}

void RackLocation::readJson(const ODF_JsonNode& node)
{
    // Indices count from 1; 0 is out of range.
    node.Member(RackJsonKeys::locationIdx).ReadInt(index, 1, 1000);
    node.Member(RackJsonKeys::offset).ReadVector2D(offset, -500.0, 500.0);
    node.Member(RackJsonKeys::zoffset).ReadDouble(zoffset, -500.0, 500.0);
    // An integer from 1 to 3.
    node.Member(RackJsonKeys::rotation).ReadInt(rotation, 1, 3);
}

void RackLocation::writeJson(CAVariant& object) const
{
    ODF_KeyValuePair(RackJsonKeys::locationIdx, CAVariant(index)).AddTo(object);
    ODF_KeyValuePair(RackJsonKeys::offset, offset.ToVariant()).AddTo(object);
    ODF_KeyValuePair(RackJsonKeys::zoffset, CAVariant(zoffset)).AddTo(object);
    ODF_KeyValuePair(RackJsonKeys::rotation, CAVariant(rotation)).AddTo(object);
}
