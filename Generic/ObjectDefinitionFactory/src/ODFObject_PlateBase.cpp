/*
 * Holds a plate's outer sizes and its well grids, keyed by grid index. PopulateFromJson reads the
 * sizes first and then passes the grids one by one to AddGrid, which admits a grid only if it
 * collides with none already held and fits the plate. Admitted grids also move two running values,
 * the next index address and the total height. ApplyDVDHSetValues later lays measured well values
 * over the grids, and ContributeToVariant writes the definition out again.
 */
#include "ODFObject_PlateBase.h"

#include "CAVariant.h"
#include "ODFObject_PlateBase_DVDHSetValues.h"
#include "ODF_GridMapAccess.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "ODF_PlateJsonKeys.h"
#include "SignalType.h"

#include <algorithm>
#include <cmath>

TYPED_OBJECT_DEFINE(ODFObject_PlateBase, ODFObject_TypeBase, SignalType::KIND_OTHER, "ODFObject_PlateBase")

namespace Keys = ODF_PlateJsonKeys;

namespace
{
ODFObject_TypeBase* NewPlateBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PlateBase(nameKey, userCookie, objectNumber);
}

// Two ranges [a, b] and [c, d] overlap when min(b, d) >= max(a, c).
bool Overlap(int64_t a, int64_t b, int64_t c, int64_t d)
{
    // Both ends belong to the range, so touching counts as overlap: [1, 5] and [5, 9] give 5 >= 5,
    // while [1, 4] and [5, 9] give 4 >= 5 and stay apart.
    return std::min(b, d) >= std::max(a, c);
}

bool RowColumnRangesOverlap(const ODF_PlateGrid& one, const ODF_PlateGrid& other)
{
    // Grids collide only when they share a column and a row; two grids on the same columns with
    // separate rows are accepted.
    return Overlap(one.FirstColumn(), one.LastColumn(), other.FirstColumn(), other.LastColumn()) &&
           Overlap(one.FirstRow(), one.LastRow(), other.FirstRow(), other.LastRow());
}

bool IdxAddressRangesOverlap(const ODF_PlateGrid& one, const ODF_PlateGrid& other)
{
    return Overlap(one.idxaddress_start_idx, one.LastIdxAddress(), other.idxaddress_start_idx, other.LastIdxAddress());
}
} // namespace

const ODF_TypeDescriptor ODFObject_PlateBase::typeDescriptor("PlateBase", "Plate", NewPlateBase);

ODFObject_PlateBase::ODFObject_PlateBase(const std::string& nameKey, const std::string& userCookie,
                                         uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_PlateBase::Clone() const
{
    return new ODFObject_PlateBase(*this);
}

const ODF_TypeDescriptor& ODFObject_PlateBase::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_PlateBase::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode plate = root.Member(Keys::plate);
    plate.Member(Keys::length).ReadDouble(mLength, 10.0, 1000.0);
    plate.Member(Keys::width).ReadDouble(mWidth, 10.0, 1000.0);
    plate.Member(Keys::height).ReadDouble(mHeight, 0.0, 1000.0);
    // The plate's own height is the starting value, which AddGrid raises for taller grids.
    mTotalHeight = mHeight;
    // Must be read before the grids, because AddGrid consults it for each of them.
    plate.Member(Keys::rcrangeoverlap).ReadInt(mRcRangeOverlap, 0, 1);
    const ODF_JsonNode grids = plate.Member(Keys::grids);
    if (!ODF_PlateGrid::CheckGridCount(grids))
    {
        return;
    }
    for (uint32_t i = 0; i < grids.Size(); ++i)
    {
        const ODF_JsonNode element = grids.Element(i);
        ODF_PlateGrid grid;
        // Preset before ReadJson, so a start address that ReadJson leaves alone continues after
        // the grids admitted so far.
        grid.idxaddress_start_idx = mNextIndexAddress;
        grid.ReadJson(element);
        // The result is not needed here: a refused grid is reported at its element and the loop
        // goes on with the next one.
        AddGrid(grid, &element);
    }
}

// The total height and the next index address are left out because PopulateFromJson derives them
// again from the sizes and grids.
void ODFObject_PlateBase::ContributeToVariant(CAVariant& object) const
{
    CAVariant plate(VARIANT_OBJECT);
    ODF_KeyValuePair(Keys::length, CAVariant(mLength)).AddTo(plate);
    ODF_KeyValuePair(Keys::width, CAVariant(mWidth)).AddTo(plate);
    ODF_KeyValuePair(Keys::height, CAVariant(mHeight)).AddTo(plate);
    ODF_KeyValuePair(Keys::rcrangeoverlap, CAVariant(mRcRangeOverlap)).AddTo(plate);
    CAVariant grids(VARIANT_VECTOR);
    for (const auto& entry : mGrids)
    {
        grids.PushBack(entry.second.ToVariant());
    }
    ODF_KeyValuePair(Keys::grids, grids).AddTo(plate);
    ODF_KeyValuePair(Keys::plate, plate).AddTo(object);
}

void ODFObject_PlateBase::ReportGrid(const ODF_JsonNode* node, const ODF_PlateGrid& grid,
                                     const std::string& reason) const
{
    // Grids added without a JSON node are refused silently; their caller has just the return code.
    if (node != nullptr)
    {
        node->Error(ERROR_GRID, Keys::grid_idx.text() + " " + std::to_string(grid.grid_idx) + reason);
    }
}

// Answers 0 when the grid is taken, else ERROR_GRID with the plate unchanged. The loop runs
// through all held grids before refusing, so every overlap gets its own message; the later checks
// stop at the first failure.
int32_t ODFObject_PlateBase::AddGrid(const ODF_PlateGrid& grid, const ODF_JsonNode* node)
{
    bool overlaps = false;
    for (const auto& [index, held] : mGrids)
    {
        if (mRcRangeOverlap == 0 && RowColumnRangesOverlap(grid, held))
        {
            ReportGrid(node, grid, ": row-column-range overlap with grid " + std::to_string(index));
            overlaps = true;
        }
        // Checked whatever mRcRangeOverlap says, since ConvertIdxAddressToGRC has to find one grid
        // from the address alone.
        if (IdxAddressRangesOverlap(grid, held))
        {
            ReportGrid(node, grid, ": index-address-range overlap with grid " + std::to_string(index));
            overlaps = true;
        }
    }
    if (overlaps)
    {
        return ERROR_GRID;
    }
    if (mGrids.count(grid.grid_idx) != 0)
    {
        ReportGrid(node, grid, ": multiply defined");
        return ERROR_GRID;
    }
    if (!grid.FitsIntoPlate(ODF_Vector2D(std::fabs(mLength), std::fabs(mWidth))))
    {
        ReportGrid(node, grid, ": geometrical grid range exceeds plate dimensions");
        return ERROR_GRID;
    }
    mGrids.emplace(grid.grid_idx, grid);
    const int64_t next = grid.LastIdxAddress() + 1;
    // The next address never moves back: a grid ending at 96 sets it to 97, and a later one ending
    // at 50 leaves it there. It is capped at INT32_MAX.
    if (next > mNextIndexAddress)
    {
        mNextIndexAddress = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
    }
    mTotalHeight = std::max(mTotalHeight, grid.grid_height);
    return 0;
}

void ODFObject_PlateBase::ApplyDVDHSetValues(const ODFObject_PlateBase_DVDHSetValues& dvdh)
{
    // Starts afresh from the plate height, as new grid heights may be lower: with a plate of 14
    // and its only grid going from 20 to 12, the total falls to 14.
    mTotalHeight = mHeight;
    for (auto& [index, grid] : mGrids)
    {
        // Grids without a record keep their values, and records for unknown grids have no effect.
        // Index, numbering and origin of a grid are not touched.
        if (const ODFObject_PlateBase_DVDHSetValues::Record* record = dvdh.GetGrid(index))
        {
            grid.depth = record->depth;
            grid.volume = record->volume;
            grid.diameter = record->diameter;
            grid.isrectangular = record->isrectangular;
            grid.wellbsf = record->wellbsf;
            grid.grid_height = record->grid_height;
        }
        mTotalHeight = std::max(mTotalHeight, grid.grid_height);
    }
}

// Null for an unknown index. The pointer leads into mGrids, so it must not outlive this plate.
const ODF_PlateGrid* ODFObject_PlateBase::GetGrid(int32_t gridIdx) const
{
    const auto found = mGrids.find(gridIdx);
    return found == mGrids.end() ? nullptr : &found->second;
}

std::vector<int32_t> ODFObject_PlateBase::GetGridIndexes() const
{
    return ODF_GridMapAccess::Indexes(mGrids);
}

// Like the getters below it returns no success flag; a caller that must know whether the grid
// exists asks GetGrid.
void ODFObject_PlateBase::GetGridType(int32_t gridIdx, int32_t& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &ODF_PlateGrid::grid_type, out);
}

void ODFObject_PlateBase::GetDepth(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &ODF_PlateGrid::depth, out);
}

void ODFObject_PlateBase::GetVolume(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &ODF_PlateGrid::volume, out);
}

void ODFObject_PlateBase::GetDiameter(int32_t gridIdx, ODF_Vector2D& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &ODF_PlateGrid::diameter, out);
}

void ODFObject_PlateBase::GetGridHeight(int32_t gridIdx, double& out) const
{
    ODF_GridMapAccess::CopyMember(GetGrid(gridIdx), &ODF_PlateGrid::grid_height, out);
}
