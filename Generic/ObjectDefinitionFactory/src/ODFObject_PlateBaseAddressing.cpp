// The addressing queries of a plate and the test commands that expose them.
#include "DefaultFloatText.h"
#include "ODFObject_PlateBase.h"
#include "TraceForced.h"

#include <cmath>

// False for an unknown grid as well as for a row or column the grid does not have.
bool ODFObject_PlateBase::IsThisAValidPosition(int32_t gridIdx, int32_t row, int32_t column) const
{
    const ODF_PlateGrid* grid = GetGrid(gridIdx);
    return grid != nullptr && grid->IsThisAValidPosition(row, column);
}

bool ODFObject_PlateBase::IsThisAValidIdxAddress(int32_t indexAddress) const
{
    int32_t gridIdx = 0;
    int32_t row = 0;
    int32_t column = 0;
    // Runs the full conversion and drops the grid, row and column it finds.
    return ConvertIdxAddressToGRC(indexAddress, gridIdx, row, column);
}

bool ODFObject_PlateBase::FindGrid(int32_t row, int32_t column, int32_t& gridIdx) const
{
    // With overlapping ranges a row and a column may name positions of several grids.
    if (mRcRangeOverlap != 0)
    {
        return false;
    }
    for (const auto& [index, grid] : mGrids)
    {
        if (grid.IsThisAValidPosition(row, column))
        {
            // Written only on a hit, so the caller's gridIdx keeps its value when the answer is
            // false.
            gridIdx = index;
            return true;
        }
    }
    return false;
}

bool ODFObject_PlateBase::ConvertGRCToIdxAddress(int32_t gridIdx, int32_t row, int32_t column,
                                                 int32_t& indexAddress) const
{
    const ODF_PlateGrid* grid = GetGrid(gridIdx);
    return grid != nullptr && grid->ConvertRowColToIdxAddress(row, column, indexAddress);
}

bool ODFObject_PlateBase::ConvertIdxAddressToGRC(int32_t indexAddress, int32_t& gridIdx, int32_t& row,
                                                 int32_t& column) const
{
    for (const auto& [index, grid] : mGrids)
    {
        // AddGrid lets no two index-address ranges overlap, so the search can stop at the first
        // grid that accepts the address.
        if (grid.ConvertIdxAddressToRowCol(indexAddress, row, column))
        {
            gridIdx = index;
            return true;
        }
    }
    return false;
}

// Codes 2 and 4 swap the sides, and the absolute values remove the signs of the turn: 120 by 80
// with code 2 becomes (-80, 120) and then (80, 120).
ODF_Vector2D ODFObject_PlateBase::GetTotalExtensionRotated(int32_t rotation) const
{
    const ODF_Vector2D turned = ODF_Vector2D::RotateQuarter(ODF_Vector2D(mLength, mWidth), rotation);
    return ODF_Vector2D(std::fabs(turned.x), std::fabs(turned.y));
}

// Works from the plate's centre, so that turning needs no shift. On a 120 by 80 plate with
// rc_origin 1, a well at (10, 10) from the origin lies at (-50, -30) from the centre. Rotation 2
// makes that (30, -50); for refCorner 1 half the turned size, (40, 60), is added, giving (70, 10).
// With refCorner 0 the result stays relative to the centre. position is written only on success.
bool ODFObject_PlateBase::CalcXYPosRelToRefPoint(int32_t gridIdx, int32_t row, int32_t column, int32_t rotation,
                                                 int32_t refCorner, ODF_Vector2D& position) const
{
    const ODF_PlateGrid* grid = GetGrid(gridIdx);
    if (grid == nullptr || !grid->IsThisAValidPosition(row, column))
    {
        return false;
    }
    const ODF_Vector2D half = GetTotalExtensionRotated(1).Times(0.5);
    const ODF_Vector2D fromOrigin = grid->GetPosition(row, column);
    ODF_Vector2D d = fromOrigin.Minus(half.x, half.y);
    // From the origin corner to the plate's centre: even corners lie at high x, corners 3 and 4 at high y.
    const bool highX = grid->rc_origin % 2 == 0;
    const bool highY = grid->rc_origin == 3 || grid->rc_origin == 4;
    // Mirrors into the plate's axes before the turn; after it, x and y may have changed places and
    // the signs would hit the wrong axis.
    d = d.Scale(highX ? -1 : 1, highY ? -1 : 1);
    d = ODF_Vector2D::RotateQuarter(d, rotation);
    if (refCorner != 0)
    {
        // The vector from the reference corner to the centre, taken from the turned extension
        // because the corner is one of the plate as it now lies.
        const ODF_Vector2D e = GetTotalExtensionRotated(rotation)
                                   .Times(0.5)
                                   .Scale(refCorner % 2 == 0 ? -1 : 1, refCorner == 3 || refCorner == 4 ? -1 : 1);
        d = d.Plus(e.x, e.y);
    }
    position = d;
    return true;
}

int32_t ODFObject_PlateBase::TestInterface(int32_t command, std::vector<int32_t>& values)
{
    struct Command
    {
        int32_t code;
        size_t needs;
    };
    // Each command with the fewest values it reads; the check against it keeps the indexing in the
    // switch within the vector.
    static const Command commands[] = {{1000, 5}, {1010, 1}, {1100, 3}, {1101, 1}, {1102, 2}, {1110, 3}, {1111, 1}};
    const Command* found = nullptr;
    for (const Command& each : commands)
    {
        if (each.code == command)
        {
            found = &each;
        }
    }
    if (found == nullptr)
    {
        return TEST_NOT_IMPLEMENTED;
    }
    if (values.size() < found->needs)
    {
        return TEST_TOO_FEW_VALUES;
    }
    std::vector<int32_t>& v = values;
    switch (command)
    {
    case 1000:
    {
        ODF_Vector2D p;
        // The position is only traced, as the values vector carries integers.
        const bool result = CalcXYPosRelToRefPoint(v[0], v[1], v[2], v[3], v[4], p);
        TRACE_FORCE_STREAM("CalcXYPosRelToRefPoint() = " << result << ", distance = ( " << DefaultFloatText(p.x)
                                                         << ", " << DefaultFloatText(p.y) << " )");
        break;
    }
    case 1010:
    {
        const ODF_Vector2D extension = GetTotalExtensionRotated(v[0]);
        TRACE_FORCE_STREAM("GetTotalExtensionRotated() = ( " << DefaultFloatText(extension.x) << ", "
                                                             << DefaultFloatText(extension.y) << " )");
        break;
    }
    case 1100:
        TRACE_FORCE_STREAM("IsThisAValidPosition() = " << IsThisAValidPosition(v[0], v[1], v[2]));
        break;
    case 1101:
        TRACE_FORCE_STREAM("IsThisAValidIdxAddress() = " << IsThisAValidIdxAddress(v[0]));
        break;
    case 1102:
        // Makes room for the grid index returned in v[2]; the command itself needs just two
        // values.
        v.resize(3);
        TRACE_FORCE_STREAM("FindGrid() = " << FindGrid(v[0], v[1], v[2]));
        break;
    case 1110:
        v.resize(4);
        TRACE_FORCE_STREAM("ConvertGRCToIdxAddress() = " << ConvertGRCToIdxAddress(v[0], v[1], v[2], v[3]));
        break;
    // Only 1111 arrives here, as the table has refused unknown codes. Grid, row and column are
    // returned in v[1] to v[3].
    default:
        v.resize(4);
        TRACE_FORCE_STREAM("ConvertIdxAddressToGRC() = " << ConvertIdxAddressToGRC(v[0], v[1], v[2], v[3]));
        break;
    }
    // Means that the command ran; whether the query itself succeeded shows in the trace.
    return 0;
}
