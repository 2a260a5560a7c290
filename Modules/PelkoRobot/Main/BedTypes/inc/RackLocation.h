#pragma once

#include "ODF_Vector2D.h"

#include <cstdint>

class CAVariant;
class ODF_JsonNode;

// One numbered location of a rack: its origin relative to the rack's origin (millimetres) and the
// rotation code of what it carries. The base kind, also used on its own; the kinds that hold or load
// plates derive from it. Owned by its rack and used on the rack's thread.
class RackLocation
{
public:
    RackLocation() = default;
    virtual ~RackLocation() = default;

    // A new copy of the same kind.
    virtual RackLocation* clone() const;
    virtual bool isPlateLoadingLocation() const { return false; }
    virtual bool isPlateLocation() const { return false; }
    // Takes "location_idx", "offset", "zoffset" and "rotation" where present; reports bad values.
    virtual void readJson(const ODF_JsonNode& node);
    // Adds the same members to the object.
    virtual void writeJson(CAVariant& object) const;

    int32_t index = 0;
    ODF_Vector2D offset;
    double zoffset = 0.0;
    int32_t rotation = 1;

protected:
    RackLocation(const RackLocation&) = default;
    RackLocation& operator=(const RackLocation&) = default;
};
