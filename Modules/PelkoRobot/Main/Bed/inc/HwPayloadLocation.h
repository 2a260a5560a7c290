#pragma once

#include "BedUnit.h"
#include "ChangeId.h"
#include "LocationCalibState.h"
#include "ODFObject_Plate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class HwLocationFrame;
class RackLocation;

// One location of a payload on the bed: the rack object's location definition, the plate it holds and
// the units of that plate's grids, the user grid it is mapped to and its calibration state. A location
// with a plate of its own has its units from the start; a plate-loading location has none until a plate
// is applied. Owned by its payload; used on the bed configuration manager's thread.
class HwPayloadLocation
{
public:
    HwPayloadLocation(const std::string& payloadName, int32_t index, const RackLocation& definition,
                      const HwLocationFrame& frame);

    // The unit of that grid index, or null.
    BedUnit* findUnit(int32_t unit) const;
    // "P[Built-in]" for a location's own plate, "P[" + name key + "]" for an applied one, "P[n/a]" without one.
    std::string plateText() const;
    // A copy of the plate with rotation 2 or 4 on an empty plate-loading location, one unit per grid of
    // the plate in grid order; the location's stamp takes the given one. RE_LOCATION_NOTPLATELOADLOC,
    // RE_LOCATION_NOTEMPTY or RE_INVALID_ROTATION change nothing.
    int32_t applyPlate(const ODFObject_Plate& plate, int32_t plateRotation, const ChangeId& changeStamp);
    // The applied plate and its units go; RE_LOCATION_NOTPLATELOADLOC, RE_LOCATION_EMPTY without one.
    int32_t takeOffPlate(const ChangeId& changeStamp);
    // The smallest well diameter of the units, not above 100.
    double smallestDiameter() const;

    int32_t index;
    const RackLocation& definition;
    const HwLocationFrame& frame;
    const ODFObject_Plate* plate = nullptr;
    int32_t rotation = 2;
    std::string name;
    std::string userName;
    bool loadingLocation;
    std::map<int32_t, std::unique_ptr<BedUnit>> units;
    // The plate a user put on a plate-loading location; plate points to it then.
    std::unique_ptr<ODFObject_Plate> appliedPlate;
    ChangeId stamp;
    LocationCalibState calibState;
};
