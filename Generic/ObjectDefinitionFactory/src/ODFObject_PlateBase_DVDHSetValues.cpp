/*
 * Holds replacement well values (depth, volume, diameter, height, shape) for the grids of a plate,
 * one record per grid index. PopulateFromJson reads the records and AddGrid stores them, keeping
 * track of the largest grid height. The set knows nothing of the plate it belongs to:
 * ODFObject_PlateBase::ApplyDVDHSetValues looks up each of its own grids here through GetGrid and
 * copies what it finds.
 */
#include "ODFObject_PlateBase_DVDHSetValues.h"

#include "CAVariant.h"
#include "ODF_GridMapAccess.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "ODF_PlateGrid.h"
#include "ODF_PlateJsonKeys.h"
#include "SignalType.h"

#include <algorithm>

TYPED_OBJECT_DEFINE(ODFObject_PlateBase_DVDHSetValues, ODFObject_TypeBase, SignalType::KIND_OTHER,
                    "ODFObject_PlateBase_DVDHSetValues")

namespace Keys = ODF_PlateJsonKeys;

namespace
{
ODFObject_TypeBase* NewPlateBaseDVDHSetValues(const std::string& nameKey, const std::string& userCookie,
                                              uint32_t objectNumber)
{
    return new ODFObject_PlateBase_DVDHSetValues(nameKey, userCookie, objectNumber);
}

using Record = ODFObject_PlateBase_DVDHSetValues::Record;
} // namespace

// The descriptor lower-cases both texts, so the JSON key equals the one
// ODFObject_Plate_DVDHSetValues registers.
const ODF_TypeDescriptor ODFObject_PlateBase_DVDHSetValues::typeDescriptor("PlateBaseDVDHSetValues",
                                                                            "PlateDVDHSetValues",
                                                                            NewPlateBaseDVDHSetValues);

ODFObject_PlateBase_DVDHSetValues::ODFObject_PlateBase_DVDHSetValues(const std::string& nameKey,
                                                                     const std::string& userCookie,
                                                                     uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_PlateBase_DVDHSetValues::Clone() const
{
    // The copy takes the records with it and belongs to the caller.
    return new ODFObject_PlateBase_DVDHSetValues(*this);
}

const ODF_TypeDescriptor& ODFObject_PlateBase_DVDHSetValues::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_PlateBase_DVDHSetValues::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode set = root.Member(Keys::platedvdh);
    const ODF_JsonNode grids = set.Member(Keys::gridsdvdh);
    // The same count check as for a plate's grids; when it fails the set gets no records from this
    // definition.
    if (!ODF_PlateGrid::CheckGridCount(grids))
    {
        return;
    }
    for (uint32_t i = 0; i < grids.Size(); ++i)
    {
        const ODF_JsonNode element = grids.Element(i);
        // A fresh record for each element, so a value missing in one grid falls back to the
        // record's default and not to the previous grid's value.
        Record record;
        element.Member(Keys::grid_idx).ReadInt(record.grid_idx, 1, 1000);
        element.Member(Keys::depth).ReadDouble(record.depth, 0.0, 1000.0);
        element.Member(Keys::volume).ReadDouble(record.volume, 0.0, 2000000000.0);
        // Shares the plate grid's reader, so a diameter is written the same way in both kinds of
        // definition.
        ODF_PlateGrid::ReadDiameter(element.Member(Keys::diameter), record.diameter);
        element.Member(Keys::grid_height).ReadDouble(record.grid_height, 5.0, 1000.0);
        element.Member(Keys::isrectangular).ReadBool(record.isrectangular);
        element.Member(Keys::wellbsf).ReadDouble(record.wellbsf, 0.0, 1.0);
        // A duplicate is reported at its element and skipped; the remaining elements are still
        // read.
        AddGrid(record, &element);
    }
}

// Builds the nesting that PopulateFromJson reads: the vector of grids inside the set, and the set
// inside the object. The largest grid height is left out, being derived from the records.
void ODFObject_PlateBase_DVDHSetValues::ContributeToVariant(CAVariant& object) const
{
    CAVariant grids(VARIANT_VECTOR);
    for (const auto& [index, record] : mRecords)
    {
        CAVariant grid(VARIANT_OBJECT);
        ODF_KeyValuePair(Keys::grid_idx, CAVariant(record.grid_idx)).AddTo(grid);
        ODF_KeyValuePair(Keys::depth, CAVariant(record.depth)).AddTo(grid);
        ODF_KeyValuePair(Keys::volume, CAVariant(record.volume)).AddTo(grid);
        ODF_KeyValuePair(Keys::diameter, record.diameter.ToVariant()).AddTo(grid);
        // The flag goes out as the number 1 or 0, not as a boolean.
        ODF_KeyValuePair(Keys::isrectangular, CAVariant(record.isrectangular ? 1 : 0)).AddTo(grid);
        ODF_KeyValuePair(Keys::wellbsf, CAVariant(record.wellbsf)).AddTo(grid);
        ODF_KeyValuePair(Keys::grid_height, CAVariant(record.grid_height)).AddTo(grid);
        grids.PushBack(grid);
    }
    CAVariant set(VARIANT_OBJECT);
    ODF_KeyValuePair(Keys::gridsdvdh, grids).AddTo(set);
    ODF_KeyValuePair(Keys::platedvdh, set).AddTo(object);
}

int32_t ODFObject_PlateBase_DVDHSetValues::AddGrid(const Record& record, const ODF_JsonNode* node)
{
    // emplace does not overwrite: of two records for grid 1 the first stays, and the second yields
    // ERROR_GRID, with a message only if a node was given.
    if (!mRecords.emplace(record.grid_idx, record).second)
    {
        if (node != nullptr)
        {
            node->Error(ERROR_GRID, Keys::grid_idx.text() + " " + std::to_string(record.grid_idx) +
                                        ": multiply defined");
        }
        return ERROR_GRID;
    }
    // Reached only by accepted records, so a refused duplicate cannot raise the height.
    mLargestGridHeight = std::max(mLargestGridHeight, record.grid_height);
    return 0;
}

// Null when the set has no record for the grid, which ApplyDVDHSetValues takes as leaving that
// grid alone. The return type stands outside the class scope and therefore uses the alias declared
// above. The pointer leads into mRecords and must not outlive this set.
const Record* ODFObject_PlateBase_DVDHSetValues::GetGrid(int32_t gridIdx) const
{
    const auto found = mRecords.find(gridIdx);
    return found == mRecords.end() ? nullptr : &found->second;
}

std::vector<int32_t> ODFObject_PlateBase_DVDHSetValues::GetGridIndexes() const
{
    return ODF_GridMapAccess::Indexes(mRecords);
}

// This getter and those below pass the lookup result and a member pointer to CopyMember, and
// return no sign of whether the grid was found.
void ODFObject_PlateBase_DVDHSetValues::GetDepth(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &Record::depth, out);
}

void ODFObject_PlateBase_DVDHSetValues::GetVolume(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &Record::volume, out);
}

void ODFObject_PlateBase_DVDHSetValues::GetDiameter(int32_t gridIdx, ODF_Vector2D& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &Record::diameter, out);
}

void ODFObject_PlateBase_DVDHSetValues::GetGridHeight(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &Record::grid_height, out);
}
