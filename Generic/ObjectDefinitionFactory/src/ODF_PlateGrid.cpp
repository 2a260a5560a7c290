#include "ODF_PlateGrid.h"

#include "CAVariant.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "ODF_PlateJsonKeys.h"

#include <algorithm>

namespace Keys = ODF_PlateJsonKeys;

// Counts and numbers are worked in 64 bits: a value out of its range is kept as read, and no sum or
// product of int32 values may overflow.
namespace
{
int64_t Columns(const ODF_PlateGrid& grid)
{
    return grid.grid_num_points.x;
}

int64_t Rows(const ODF_PlateGrid& grid)
{
    return grid.grid_num_points.y;
}
} // namespace

void ODF_PlateGrid::ReadDiameter(const ODF_JsonNode& node, ODF_Vector2D& diameter)
{
    node.ReadVector2D(diameter, 0.0, 100.0);
    if (node.Size() > 0)
    {
        const CAVariant& first = node.value().At(0);
        const VariantKind kind = first.GetKind();
        if ((kind == VARIANT_INT || kind == VARIANT_UINT || kind == VARIANT_FLOAT) && first.GetDouble() < 0.5)
        {
            node.Element(0).ReportOutOfRange(0.5, 100.0);
        }
    }
}

bool ODF_PlateGrid::CheckGridCount(const ODF_JsonNode& grids)
{
    if (!grids.IsPresent())
    {
        return false;
    }
    if (!grids.value().IsVector())
    {
        grids.ReportArrayExpected();
        return false;
    }
    if (grids.Size() < 1 || grids.Size() > 20)
    {
        grids.ReportOutOfRange(1.0, 20.0);
        return false;
    }
    return true;
}

void ODF_PlateGrid::ReadJson(const ODF_JsonNode& node)
{
    node.Member(Keys::grid_idx).ReadInt(grid_idx, 1, 1000);
    node.Member(Keys::grid_type).ReadInt(grid_type, 0, 0);
    node.Member(Keys::grid_num_points).ReadVector2I(grid_num_points, 1, 500);
    node.Member(Keys::grid_offset).ReadVector2D(grid_offset, -500.0, 500.0);
    node.Member(Keys::grid_distance).ReadVector2D(grid_distance, -100.0, 100.0);
    node.Member(Keys::grid_offsetshift_evenrc).ReadVector2D(grid_offsetshift_evenrc, -500.0, 500.0);
    node.Member(Keys::isindexaddressed).ReadBool(isindexaddressed);
    const ODF_JsonNode start = node.Member(Keys::rc_start_idx);
    if (start.IsPresent())
    {
        start.ReadVector2I(rc_start_idx, 1, 500);
    }
    node.Member(Keys::rc_origin).ReadInt(rc_origin, 1, 4);
    node.Member(Keys::idxaddress_origin).ReadInt(idxaddress_origin, 1, 4);
    node.Member(Keys::idxaddress_start_idx).ReadInt(idxaddress_start_idx, 0, 0);
    node.Member(Keys::idxaddress_runsfastincolumns).ReadInt(idxaddress_runsfastincolumns, 0, 1);
    node.Member(Keys::idxaddress_meander).ReadInt(idxaddress_meander, 0, 1);
    node.Member(Keys::idxaddress_global).ReadBool(idxaddress_global);
    node.Member(Keys::depth).ReadDouble(depth, 0.0, 200.0);
    node.Member(Keys::volume).ReadDouble(volume, 0.0, 200000000.0);
    ReadDiameter(node.Member(Keys::diameter), diameter);
    node.Member(Keys::isrectangular).ReadBool(isrectangular);
    node.Member(Keys::wellbsf).ReadDouble(wellbsf, 0.0, 1.0);
    node.Member(Keys::grid_height).ReadDouble(grid_height, 5.0, 1000.0);
    node.Member(Keys::issealed).ReadBool(issealed);
    node.Member(Keys::pusherTouch).ReadBool(pusherTouch);
    node.Member(Keys::isFunnel).ReadBool(isFunnel);
}

CAVariant ODF_PlateGrid::ToVariant() const
{
    CAVariant grid(VARIANT_OBJECT);
    ODF_KeyValuePair(Keys::grid_idx, CAVariant(grid_idx)).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_type, CAVariant(grid_type)).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_num_points, grid_num_points.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_offset, grid_offset.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_distance, grid_distance.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_offsetshift_evenrc, grid_offsetshift_evenrc.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::isindexaddressed, CAVariant(isindexaddressed ? 1 : 0)).AddTo(grid);
    ODF_KeyValuePair(Keys::rc_origin, CAVariant(rc_origin)).AddTo(grid);
    ODF_KeyValuePair(Keys::rc_start_idx, rc_start_idx.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::idxaddress_origin, CAVariant(idxaddress_origin)).AddTo(grid);
    ODF_KeyValuePair(Keys::idxaddress_start_idx, CAVariant(idxaddress_start_idx)).AddTo(grid);
    ODF_KeyValuePair(Keys::idxaddress_runsfastincolumns, CAVariant(idxaddress_runsfastincolumns)).AddTo(grid);
    ODF_KeyValuePair(Keys::idxaddress_meander, CAVariant(idxaddress_meander)).AddTo(grid);
    ODF_KeyValuePair(Keys::idxaddress_global, CAVariant(idxaddress_global ? 1 : 0)).AddTo(grid);
    ODF_KeyValuePair(Keys::depth, CAVariant(depth)).AddTo(grid);
    ODF_KeyValuePair(Keys::volume, CAVariant(volume)).AddTo(grid);
    ODF_KeyValuePair(Keys::diameter, diameter.ToVariant()).AddTo(grid);
    ODF_KeyValuePair(Keys::isrectangular, CAVariant(isrectangular ? 1 : 0)).AddTo(grid);
    ODF_KeyValuePair(Keys::wellbsf, CAVariant(wellbsf)).AddTo(grid);
    ODF_KeyValuePair(Keys::grid_height, CAVariant(grid_height)).AddTo(grid);
    ODF_KeyValuePair(Keys::issealed, CAVariant(issealed ? 1 : 0)).AddTo(grid);
    ODF_KeyValuePair(Keys::pusherTouch, CAVariant(pusherTouch ? 1 : 0)).AddTo(grid);
    ODF_KeyValuePair(Keys::isFunnel, CAVariant(isFunnel ? 1 : 0)).AddTo(grid);
    return grid;
}

ODF_Vector2I ODF_PlateGrid::GetLastRowCol() const
{
    return ODF_Vector2I(static_cast<int32_t>(LastColumn()), static_cast<int32_t>(LastRow()));
}

bool ODF_PlateGrid::IsThisAValidPosition(int32_t row, int32_t column) const
{
    return FirstRow() <= row && row <= LastRow() && FirstColumn() <= column && column <= LastColumn();
}

bool ODF_PlateGrid::IsThisAValidIdxAddress(int32_t indexAddress) const
{
    return idxaddress_start_idx <= indexAddress && indexAddress <= LastIdxAddress();
}

void ODF_PlateGrid::MirrorToIdxOrigin(int64_t& ci, int64_t& ri) const
{
    if (idxaddress_origin == 0)
    {
        return;
    }
    const int64_t flip = (static_cast<int64_t>(rc_origin) - 1) ^ (static_cast<int64_t>(idxaddress_origin) - 1);
    if ((flip & 1) != 0)
    {
        ci = Columns(*this) - 1 - ci;
    }
    if ((flip & 2) != 0)
    {
        ri = Rows(*this) - 1 - ri;
    }
}

void ODF_PlateGrid::Meander(int64_t& ci, int64_t& ri) const
{
    if (idxaddress_meander == 0)
    {
        return;
    }
    if (idxaddress_runsfastincolumns != 0 && ci % 2 != 0)
    {
        ri = Rows(*this) - 1 - ri;
    }
    else if (idxaddress_runsfastincolumns == 0 && ri % 2 != 0)
    {
        ci = Columns(*this) - 1 - ci;
    }
}

bool ODF_PlateGrid::ConvertRowColToIdxAddress(int32_t row, int32_t column, int32_t& indexAddress) const
{
    if (!IsThisAValidPosition(row, column))
    {
        return false;
    }
    int64_t ci = static_cast<int64_t>(column) - FirstColumn();
    int64_t ri = static_cast<int64_t>(row) - FirstRow();
    MirrorToIdxOrigin(ci, ri);
    Meander(ci, ri);
    const int64_t offset = idxaddress_runsfastincolumns != 0 ? Rows(*this) * ci + ri : Columns(*this) * ri + ci;
    indexAddress = static_cast<int32_t>(idxaddress_start_idx + offset);
    return true;
}

bool ODF_PlateGrid::ConvertIdxAddressToRowCol(int32_t indexAddress, int32_t& row, int32_t& column) const
{
    if (!IsThisAValidIdxAddress(indexAddress))
    {
        return false;
    }
    // A valid index address means that columns times rows is positive, which it also is for two
    // negative counts (kept as read): the position found is checked.
    const int64_t k = static_cast<int64_t>(indexAddress) - idxaddress_start_idx;
    int64_t ri;
    int64_t ci;
    if (idxaddress_runsfastincolumns != 0)
    {
        ri = k % Rows(*this);
        ci = k / Rows(*this);
    }
    else
    {
        ri = k / Columns(*this);
        ci = k % Columns(*this);
    }
    Meander(ci, ri);
    MirrorToIdxOrigin(ci, ri);
    const int64_t r = ri + FirstRow();
    const int64_t c = ci + FirstColumn();
    if (!IsThisAValidPosition(static_cast<int32_t>(r), static_cast<int32_t>(c)) || r != static_cast<int32_t>(r) ||
        c != static_cast<int32_t>(c))
    {
        return false;
    }
    row = static_cast<int32_t>(r);
    column = static_cast<int32_t>(c);
    return true;
}

ODF_Vector2D ODF_PlateGrid::GetPosition(int32_t row, int32_t column) const
{
    const int64_t ci = static_cast<int64_t>(column) - FirstColumn();
    const int64_t ri = static_cast<int64_t>(row) - FirstRow();
    ODF_Vector2D position(grid_offset.x + grid_distance.x * static_cast<double>(ci),
                          grid_offset.y + grid_distance.y * static_cast<double>(ri));
    if (ci % 2 != 0)
    {
        position.y += grid_offsetshift_evenrc.y;
    }
    if (ri % 2 != 0)
    {
        position.x += grid_offsetshift_evenrc.x;
    }
    return position;
}

bool ODF_PlateGrid::FitsIntoPlate(const ODF_Vector2D& extent) const
{
    const int32_t firstRow = FirstRow();
    const int32_t firstColumn = FirstColumn();
    const int64_t lastRow = LastRow();
    const int64_t lastColumn = LastColumn();
    ODF_Vector2D low = GetPosition(firstRow, firstColumn);
    ODF_Vector2D high = low;
    auto include = [&](int64_t row, int64_t column, bool always) {
        if (row != static_cast<int32_t>(row) || column != static_cast<int32_t>(column))
        {
            return;
        }
        if (always || IsThisAValidPosition(static_cast<int32_t>(row), static_cast<int32_t>(column)))
        {
            const ODF_Vector2D p = GetPosition(static_cast<int32_t>(row), static_cast<int32_t>(column));
            low = ODF_Vector2D(std::min(low.x, p.x), std::min(low.y, p.y));
            high = ODF_Vector2D(std::max(high.x, p.x), std::max(high.y, p.y));
        }
    };
    include(firstRow + int64_t{1}, firstColumn, false);
    include(firstRow, firstColumn + int64_t{1}, false);
    include(lastRow - 1, lastColumn, false);
    include(lastRow, lastColumn - 1, false);
    include(lastRow, lastColumn, true);
    return low.x >= 0.0 && low.y >= 0.0 && high.x <= extent.x && high.y <= extent.y;
}
