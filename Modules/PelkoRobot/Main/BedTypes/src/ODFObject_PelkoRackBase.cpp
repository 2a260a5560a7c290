/*
 * Holds a rack: its spans, its extension, its reference marks and its plate or plate-loading
 * locations, which it owns and keeps by index. PopulateFromJson reads these parts in a fixed order
 * because later ones are checked against earlier ones, and ContributeToVariant writes them back.
 * Derived racks differ by three constructor settings: where the extension comes from, the least
 * number of marks and the mark height. Copies are deep, so no two racks share a location.
 */
#include "ODFObject_PelkoRackBase.h"

#include "CAVariant.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "PlateLoadingLocation.h"
#include "PlateLocation.h"
#include "RackJsonKeys.h"
#include "RackLocation.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoRackBase, ODFObject_TypeBase, SignalType::KIND_OTHER, "ODFObject_PelkoRackBase")

namespace
{
ODFObject_TypeBase* NewRackBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoRackBase(nameKey, userCookie, objectNumber);
}
} // namespace

const ODF_TypeDescriptor ODFObject_PelkoRackBase::typeDescriptor("[RackBase]", "q4msamplerbimzelrack", NewRackBase);

// Used by the factory for a plain base rack: extension as read, at least 2 marks, mark height 0.0.
ODFObject_PelkoRackBase::ODFObject_PelkoRackBase(const std::string& nameKey, const std::string& userCookie,
                                                 uint32_t objectNumber)
    : ODFObject_PelkoRackBase(nameKey, userCookie, objectNumber, false, 2, 0.0)
{
}

ODFObject_PelkoRackBase::ODFObject_PelkoRackBase(const std::string& nameKey, const std::string& userCookie,
                                                 uint32_t objectNumber, bool fromSpans, int32_t leastRefmarks,
                                                 double markHeight)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber), extensionFromSpans(fromSpans),
      minRefmarks(leastRefmarks), refmarkHeight(markHeight)
{
}

// Written by hand because the locations are held by unique_ptr, which cannot be copied. A new
// member must be added to copyRack, or copies will lack it.
ODFObject_PelkoRackBase::ODFObject_PelkoRackBase(const ODFObject_PelkoRackBase& other) : ODFObject_TypeBase(other)
{
    copyRack(other);
}

ODFObject_PelkoRackBase& ODFObject_PelkoRackBase::operator=(const ODFObject_PelkoRackBase& other)
{
    // copyRack empties this rack first, so assigning a rack to itself without this test would lose
    // its locations.
    if (this != &other)
    {
        ODFObject_TypeBase::operator=(other);
        copyRack(other);
    }
    return *this;
}

// Defined here, where RackLocation is a complete type, as unique_ptr needs that to delete the
// locations.
ODFObject_PelkoRackBase::~ODFObject_PelkoRackBase() = default;

void ODFObject_PelkoRackBase::copyRack(const ODFObject_PelkoRackBase& other)
{
    locations.clear();
    refmarkPositions.clear();
    refmarkRadii.clear();
    trayspan = other.trayspan;
    rackspan = other.rackspan;
    for (const auto& [index, location] : other.locations)
    {
        // clone() keeps the location's actual kind, which a copy through the base type would cut
        // off.
        locations[index].reset(location->clone());
    }
    extensionlo = other.extensionlo;
    extensionhi = other.extensionhi;
    extensionFromSpans = other.extensionFromSpans;
    minRefmarks = other.minRefmarks;
    refmarkPositions = other.refmarkPositions;
    refmarkRadii = other.refmarkRadii;
    refmarkHeight = other.refmarkHeight;
}

ODFObject_TypeBase* ODFObject_PelkoRackBase::Clone() const
{
    return new ODFObject_PelkoRackBase(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoRackBase::GetTypeDescriptor() const
{
    return typeDescriptor;
}

// Takes ownership in every case. If the index is taken, the location already stored stays, the new
// one is destroyed and ERROR_LOCATION is returned; node may be null, and then nothing is reported.
int32_t ODFObject_PelkoRackBase::addLocation(std::unique_ptr<RackLocation> location, const ODF_JsonNode* node)
{
    // Read before the move below, after which location is null.
    const int32_t index = location->index;
    if (locations.count(index) != 0)
    {
        if (node != nullptr)
        {
            node->Error(ERROR_LOCATION, RackJsonKeys::locationIdx.text() + " " + std::to_string(index) +
                                            ": multiply defined");
        }
        return ERROR_LOCATION;
    }
    locations[index] = std::move(location);
    return 0;
}

// The rack keeps ownership; the pointer is valid only while that location stays in the rack. An
// unknown index gives nullptr.
RackLocation* ODFObject_PelkoRackBase::findLocation(int32_t index) const
{
    const auto found = locations.find(index);
    return found == locations.end() ? nullptr : found->second.get();
}

PlateLocation* ODFObject_PelkoRackBase::findPlateLocation(int32_t index) const
{
    RackLocation* location = findLocation(index);
    // The kind test is what makes the static_cast valid. A location of the other kind gives
    // nullptr, just like an unknown index.
    return location != nullptr && location->isPlateLocation() ? static_cast<PlateLocation*>(location) : nullptr;
}

PlateLoadingLocation* ODFObject_PelkoRackBase::findPlateLoadingLocation(int32_t index) const
{
    RackLocation* location = findLocation(index);
    return location != nullptr && location->isPlateLoadingLocation() ? static_cast<PlateLoadingLocation*>(location)
                                                                      : nullptr;
}

// Forwards commands 1000 to 1999 to the plate of the location named by the first value. With
// values {3, 7, 8} the plate at location 3 gets {7, 8}; if it makes that {7, 8, 42}, the caller
// sees {3, 7, 8, 42}. The error returns leave values unchanged.
int32_t ODFObject_PelkoRackBase::TestInterface(int32_t command, std::vector<int32_t>& values)
{
    if (command < 1000 || command > 1999)
    {
        return TEST_NOT_IMPLEMENTED;
    }
    if (values.empty())
    {
        return TEST_NO_ARGUMENTS;
    }
    PlateLocation* location = findPlateLocation(values.front());
    if (location == nullptr)
    {
        return TEST_NO_PLATE_LOCATION;
    }
    std::vector<int32_t> rest(values.begin() + 1, values.end());
    const int32_t result = location->plate.TestInterface(command, rest);
    // Keeps just the location index, since the plate may have changed the number of the other
    // values.
    values.resize(1);
    values.insert(values.end(), rest.begin(), rest.end());
    return result;
}

// The spans come first because the computed extension needs them, and the reference marks last
// because their positions are checked against the final extension.
void ODFObject_PelkoRackBase::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode rack = root.Member(RackJsonKeys::rack);
    rack.Member(RackJsonKeys::trayspan).ReadInt(trayspan, 1, 3);
    rack.Member(RackJsonKeys::rackspan).ReadInt(rackspan, 1, 2);
    readLocations(rack.Member(RackJsonKeys::locations));
    rack.Member(RackJsonKeys::extensionlo).ReadVector2D(extensionlo, -500.0, 500.0);
    // The low corner is the lower limit here, so a high corner below it is out of range.
    rack.Member(RackJsonKeys::extensionhi).ReadVector2D(extensionhi, extensionlo, ODF_Vector2D{500.0, 500.0});
    // Overrides the two corners just read. A trayspan of 2 and a rackspan of 1 give a high corner
    // of (110 + 54, 0 + 105) = (164, 105), with the low corner fixed at (-54, -105).
    if (extensionFromSpans)
    {
        extensionlo = ODF_Vector2D{-54.0, -105.0};
        // In doubles: a span out of its range is kept as read and reported, and may be any int32.
        extensionhi = ODF_Vector2D{(trayspan - 1.0) * 110.0 + 54.0, (rackspan - 1.0) * 220.0 + 105.0};
    }
    readRefmarks(rack.Member(RackJsonKeys::refmarks));
}

void ODFObject_PelkoRackBase::readLocations(const ODF_JsonNode& list)
{
    if (!list.CheckArraySize(1, 20))
    {
        return;
    }
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        const ODF_JsonNode element = list.Element(i);
        // Which kind of location it is: looked up without reporting the kind that is not there, and
        // without reporting the members of the one that is as unknown: the location reads them itself.
        const auto isPresent = [&element](const ODF_JsonKey& key) {
            ODF_JsonNode member = element.Member(key.text(), true);
            member.DisableUnknownKeyCheck();
            return member.IsPresent();
        };
        std::unique_ptr<RackLocation> location;
        if (isPresent(RackJsonKeys::plate))
        {
            location = std::make_unique<PlateLocation>();
        }
        else if (isPresent(RackJsonKeys::plateloadinglocation))
        {
            location = std::make_unique<PlateLoadingLocation>();
        }
        else
        {
            // The bad element is reported and skipped; the others are still read.
            element.Error(ERROR_LOCATION, "unknown location type");
            continue;
        }
        // Has to precede addLocation, which files the location under the index it holds by then.
        location->readJson(element);
        // The result can be ignored, as a duplicate index is already reported at the element.
        addLocation(std::move(location), &element);
    }
}

// Accepts from minRefmarks to 4 marks; for any other size both lists stay as they were.
void ODFObject_PelkoRackBase::readRefmarks(const ODF_JsonNode& list)
{
    if (!list.CheckArraySize(static_cast<uint32_t>(minRefmarks), 4))
    {
        return;
    }
    // Positions and radii are parallel lists, so entry i of both belongs to the same mark and both
    // must have the same size.
    refmarkPositions.resize(list.Size());
    refmarkRadii.resize(list.Size(), 0.0);
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        const ODF_JsonNode mark = list.Element(i);
        mark.Member(RackJsonKeys::pos).ReadVector2D(refmarkPositions[i], extensionlo, extensionhi);
        mark.Member(RackJsonKeys::radius).ReadDouble(refmarkRadii[i], 1.0, 10.0);
    }
}

void ODFObject_PelkoRackBase::ContributeToVariant(CAVariant& object) const
{
    CAVariant rack(VARIANT_OBJECT);
    ODF_KeyValuePair(RackJsonKeys::trayspan, CAVariant(trayspan)).AddTo(rack);
    ODF_KeyValuePair(RackJsonKeys::rackspan, CAVariant(rackspan)).AddTo(rack);
    CAVariant list(VARIANT_VECTOR);
    for (const auto& entry : locations)
    {
        CAVariant location(VARIANT_OBJECT);
        // Each location writes its own kind of members, so this loop need not know which kind it
        // has.
        entry.second->writeJson(location);
        list.PushBack(location);
    }
    ODF_KeyValuePair(RackJsonKeys::locations, list).AddTo(rack);
    ODF_KeyValuePair(RackJsonKeys::extensionlo, extensionlo.ToVariant()).AddTo(rack);
    ODF_KeyValuePair(RackJsonKeys::extensionhi, extensionhi.ToVariant()).AddTo(rack);
    CAVariant marks(VARIANT_VECTOR);
    for (size_t i = 0; i < refmarkPositions.size(); ++i)
    {
        CAVariant mark(VARIANT_OBJECT);
        ODF_KeyValuePair(RackJsonKeys::pos, refmarkPositions[i].ToVariant()).AddTo(mark);
        // The index check keeps a radius list shorter than the positions from being read past its
        // end; such a mark gets radius 0.0.
        ODF_KeyValuePair(RackJsonKeys::radius, CAVariant(i < refmarkRadii.size() ? refmarkRadii[i] : 0.0)).AddTo(mark);
        marks.PushBack(mark);
    }
    ODF_KeyValuePair(RackJsonKeys::refmarks, marks).AddTo(rack);
    ODF_KeyValuePair(RackJsonKeys::rack, rack).AddTo(object);
}
