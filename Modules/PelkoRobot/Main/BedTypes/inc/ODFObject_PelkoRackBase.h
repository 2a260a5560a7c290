#pragma once

#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"
#include "ODF_Vector2D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class PlateLoadingLocation;
class PlateLocation;
class RackLocation;

// A rack of the sample bed: a carrier that spans drawers and container positions, with numbered
// locations that hold plates or that plates are loaded onto, its footprint and the reference marks
// that the calibration measures. Base of the rack types, which differ in their defaults; all read and
// write their data under the member "q4msamplerbimzelrack". Lengths in millimetres. An object is used
// by one thread at a time.
class ODFObject_PelkoRackBase : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_PelkoRackBase)

public:
    // A duplicate or unrecognised location.
    static constexpr int32_t ERROR_LOCATION = 30519;
    // Test commands: an empty argument list, and a first argument that names no plate location.
    static constexpr int32_t TEST_NO_ARGUMENTS = 30572;
    static constexpr int32_t TEST_NO_PLATE_LOCATION = 30573;

    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoRackBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoRackBase(const ODFObject_PelkoRackBase& other);
    ODFObject_PelkoRackBase& operator=(const ODFObject_PelkoRackBase& other);
    ~ODFObject_PelkoRackBase() override;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;
    // Commands 1000 to 1999 go to the plate of the location that the first argument names, with the
    // remaining arguments, which the plate's answer replaces.
    int32_t TestInterface(int32_t command, std::vector<int32_t>& values) override;

    // Keeps the location under its index and answers 0; a taken index drops the location and answers
    // 30519, which is also reported on the node when one is given.
    int32_t addLocation(std::unique_ptr<RackLocation> location, const ODF_JsonNode* node = nullptr);
    RackLocation* findLocation(int32_t index) const;
    PlateLocation* findPlateLocation(int32_t index) const;
    PlateLoadingLocation* findPlateLoadingLocation(int32_t index) const;

    int32_t trayspan = 1;
    int32_t rackspan = 1;
    std::map<int32_t, std::unique_ptr<RackLocation>> locations;
    ODF_Vector2D extensionlo;
    ODF_Vector2D extensionhi;
    // The footprint follows from the spans instead of being read.
    bool extensionFromSpans;
    // The least number of reference marks a definition must give.
    int32_t minRefmarks;
    std::vector<ODF_Vector2D> refmarkPositions;
    std::vector<double> refmarkRadii;
    double refmarkHeight;

protected:
    // The base of a rack type with its own defaults.
    ODFObject_PelkoRackBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber,
                            bool fromSpans, int32_t leastRefmarks, double markHeight);

private:
    void copyRack(const ODFObject_PelkoRackBase& other);
    void readLocations(const ODF_JsonNode& list);
    void readRefmarks(const ODF_JsonNode& list);
};
