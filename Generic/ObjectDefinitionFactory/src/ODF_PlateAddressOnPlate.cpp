// The operations of a plate address against the grids of a plate.
#include "ODFObject_PlateBase.h"
#include "ODF_LocationAddress.h"
#include "ODF_PlateGrid.h"

bool ODF_PlateAddress::IsValidIdxAddressIn(const ODF_PlateGrid& grid) const
{
    return grid.IsThisAValidIdxAddress(indexAddress);
}

bool ODF_PlateAddress::IsValidIdxAddressIn(const ODFObject_PlateBase& plate) const
{
    return plate.IsThisAValidIdxAddress(indexAddress);
}

bool ODF_PlateAddress::IsValidPositionIn(const ODF_PlateGrid& grid) const
{
    return grid.IsThisAValidPosition(row, column);
}

bool ODF_PlateAddress::IsValidPositionIn(const ODFObject_PlateBase& plate) const
{
    return plate.IsThisAValidPosition(unit, row, column);
}

bool ODF_PlateAddress::ConvertIdxAddressToRowColIn(const ODF_PlateGrid& grid)
{
    return grid.ConvertIdxAddressToRowCol(indexAddress, row, column);
}

bool ODF_PlateAddress::ConvertIdxAddressToGRCIn(const ODFObject_PlateBase& plate)
{
    return plate.ConvertIdxAddressToGRC(indexAddress, unit, row, column);
}

bool ODF_PlateAddress::ConvertRowColToIdxAddressIn(const ODF_PlateGrid& grid)
{
    return grid.ConvertRowColToIdxAddress(row, column, indexAddress);
}

bool ODF_PlateAddress::ConvertGRCToIdxAddressIn(const ODFObject_PlateBase& plate)
{
    if (!plate.ConvertGRCToIdxAddress(unit, row, column, indexAddress))
    {
        return false;
    }
    indexAddressed = true;
    return true;
}

bool ODF_PlateAddress::Resolve(const ODFObject_PlateBase& plate)
{
    return !indexAddressed || ConvertIdxAddressToGRCIn(plate);
}

bool ODF_PlateAddress::IsValidIn(const ODFObject_PlateBase& plate)
{
    return Resolve(plate) && (indexAddressed || IsValidPositionIn(plate));
}

bool ODF_PlateAddress::IsValidOrResolve(const ODFObject_PlateBase& plate)
{
    return indexAddressed ? ConvertIdxAddressToGRCIn(plate) : IsValidPositionIn(plate);
}

bool ODF_PlateAddress::Normalize(const ODFObject_PlateBase& plate)
{
    if (!Resolve(plate))
    {
        return false;
    }
    const ODF_PlateGrid* grid = plate.GetGrid(unit);
    if (!indexAddressed && grid != nullptr && grid->isindexaddressed && ConvertRowColToIdxAddressIn(*grid))
    {
        indexAddressed = true;
    }
    return true;
}

void ODF_PlateAddress::SetFirstPositionIn(const ODF_PlateGrid& grid)
{
    row = grid.FirstRow();
    column = grid.FirstColumn();
}

void ODF_PlateAddress::SetFirstPositionIn(const ODFObject_PlateBase& plate, int32_t gridIdx)
{
    if (const ODF_PlateGrid* grid = plate.GetGrid(gridIdx))
    {
        unit = gridIdx;
        SetFirstPositionIn(*grid);
    }
}

void ODF_PlateAddress::SetLastPositionIn(const ODF_PlateGrid& grid)
{
    const ODF_Vector2I last = grid.GetLastRowCol();
    row = last.y;
    column = last.x;
}

bool ODF_PlateAddress::SetLastPositionIn(const ODFObject_PlateBase& plate, int32_t gridIdx)
{
    const ODF_PlateGrid* grid = plate.GetGrid(gridIdx);
    if (grid == nullptr)
    {
        return false;
    }
    unit = gridIdx;
    SetLastPositionIn(*grid);
    return true;
}
