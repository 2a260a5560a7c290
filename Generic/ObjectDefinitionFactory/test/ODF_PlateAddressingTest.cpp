#include "FileSystemForcedLines.h"
#include "ODFObject_Plate.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_LocationAddress.h"
#include "ODF_PlateGrid.h"
#include "PlateTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// A plate read from the definition text, without reports.
ODFObject_SBSPlate PlateOf(const std::string& text)
{
    ODFObject_SBSPlate plate("", "", 0);
    const auto reader = ReadDefinition(plate, text);
    EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
    return plate;
}

// Every position of the grid converts to an index address and back, and the addresses are exactly
// those of the grid.
void ExpectInverseConversions(const ODF_PlateGrid& grid)
{
    std::set<int32_t> addresses;
    const ODF_Vector2I last = grid.GetLastRowCol();
    for (int32_t row = grid.FirstRow(); row <= last.y; ++row)
    {
        for (int32_t column = grid.FirstColumn(); column <= last.x; ++column)
        {
            int32_t address = -1;
            ASSERT_TRUE(grid.ConvertRowColToIdxAddress(row, column, address)) << row << "," << column;
            ASSERT_TRUE(grid.IsThisAValidIdxAddress(address)) << address;
            int32_t r = -1;
            int32_t c = -1;
            ASSERT_TRUE(grid.ConvertIdxAddressToRowCol(address, r, c)) << address;
            EXPECT_EQ(r, row);
            EXPECT_EQ(c, column);
            addresses.insert(address);
        }
    }
    EXPECT_EQ(addresses.size(), static_cast<size_t>(grid.IdxAddressCount()));
    EXPECT_EQ(*addresses.begin(), grid.idxaddress_start_idx);
    EXPECT_EQ(*addresses.rbegin(), grid.LastIdxAddress());
}
} // namespace

TEST(ODF_PlateAddressingTest, BothConversionsAreInverseOnEveryPosition)
{
    for (const ODF_BuiltInPlate& builtIn : ODF_BuiltInPlates())
    {
        SCOPED_TRACE(builtIn.namekey);
        ExpectInverseConversions(*PlateOf(builtIn.definition).GetGrid(1));
    }
    ODF_PlateGrid grid = *PlateOf(Plate96Text()).GetGrid(1);
    grid.rc_start_idx = ODF_Vector2I(3, 5);
    grid.idxaddress_start_idx = 40;
    for (int32_t rcOrigin = 1; rcOrigin <= 4; ++rcOrigin)
    {
        for (int32_t idxOrigin = 0; idxOrigin <= 4; ++idxOrigin)
        {
            for (int32_t meander = 0; meander <= 1; ++meander)
            {
                for (int32_t fast = 0; fast <= 1; ++fast)
                {
                    SCOPED_TRACE(std::to_string(rcOrigin) + " " + std::to_string(idxOrigin) + " " +
                                 std::to_string(meander) + " " + std::to_string(fast));
                    grid.rc_origin = rcOrigin;
                    grid.idxaddress_origin = idxOrigin;
                    grid.idxaddress_meander = meander;
                    grid.idxaddress_runsfastincolumns = fast;
                    ExpectInverseConversions(grid);
                }
            }
        }
    }
}

TEST(ODF_PlateAddressingTest, TheNumberingFollowsOriginFastDirectionAndMeander)
{
    ODF_PlateGrid grid = *PlateOf(Plate96Text()).GetGrid(1);
    grid.rc_origin = 1;
    struct Case
    {
        int32_t meander;
        int32_t fast;
        int32_t row;
        int32_t column;
        int32_t address;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 1},  {0, 0, 1, 12, 12}, {0, 0, 2, 1, 13},  {0, 0, 2, 12, 24}, {1, 0, 2, 1, 24},
        {1, 0, 2, 12, 13}, {1, 0, 3, 1, 25},  {0, 1, 8, 1, 8},   {0, 1, 1, 2, 9},   {0, 1, 8, 2, 16},
        {1, 1, 1, 2, 16}, {1, 1, 8, 2, 9},   {1, 1, 1, 3, 17},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.meander) + std::to_string(each.fast) + " row " + std::to_string(each.row) +
                     " column " + std::to_string(each.column));
        grid.idxaddress_meander = each.meander;
        grid.idxaddress_runsfastincolumns = each.fast;
        int32_t address = 0;
        EXPECT_TRUE(grid.ConvertRowColToIdxAddress(each.row, each.column, address));
        EXPECT_EQ(address, each.address);
    }
}

TEST(ODF_PlateAddressingTest, ThePlateConvertsAndChecksItsAddresses)
{
    const ODFObject_SBSPlate plate = PlateOf(Plate96Text());
    int32_t address = 0;
    EXPECT_TRUE(plate.ConvertGRCToIdxAddress(1, 1, 1, address));
    EXPECT_EQ(address, 85);
    EXPECT_TRUE(plate.ConvertGRCToIdxAddress(1, 8, 1, address));
    EXPECT_EQ(address, 1);
    int32_t grid = 0, row = 0, column = 0;
    EXPECT_TRUE(plate.ConvertIdxAddressToGRC(96, grid, row, column));
    EXPECT_EQ(grid, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 12);
    address = -5;
    EXPECT_FALSE(plate.ConvertGRCToIdxAddress(2, 1, 1, address));
    EXPECT_EQ(address, -5);
    EXPECT_FALSE(plate.ConvertIdxAddressToGRC(97, grid, row, column));
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(plate.IsThisAValidPosition(1, 9, 1));
    EXPECT_FALSE(plate.IsThisAValidPosition(2, 1, 1));
    EXPECT_TRUE(plate.IsThisAValidPosition(1, 8, 12));
    EXPECT_TRUE(plate.FindGrid(8, 12, grid));
    EXPECT_EQ(grid, 1);
    grid = -1;
    EXPECT_FALSE(plate.FindGrid(0, 1, grid));
    EXPECT_EQ(grid, -1);

    // With overlapping row/column ranges a row and a column name no grid.
    const ODFObject_SBSPlate overlapping =
        PlateOf(Replaced(Plate96Text(), R"("width": 85.6,)", R"("width": 85.6, "rcrangeoverlap": 1,)"));
    EXPECT_FALSE(overlapping.FindGrid(1, 1, grid));
    EXPECT_FALSE(overlapping.FindGrid(8, 12, grid));
    EXPECT_EQ(grid, -1);
}

TEST(ODF_PlateAddressingTest, PositionsFromTheCentreOrAReferenceCornerOfTheTurnedPlate)
{
    const ODFObject_SBSPlate plate = PlateOf(Plate96Text());
    struct Case
    {
        int32_t row;
        int32_t column;
        int32_t rotation;
        int32_t refCorner;
        ODF_Vector2D position;
    };
    const Case cases[] = {
        {1, 1, 1, 0, {-49.4, 31.5}},  {1, 1, 1, 1, {14.4, 74.3}},   {1, 1, 2, 1, {11.3, 14.4}},
        {1, 1, 3, 4, {-14.4, -74.3}}, {8, 12, 1, 1, {113.4, 11.3}}, {8, 12, 4, 0, {-31.5, -49.6}},
        {1, 1, 7, 2, {-113.2, 74.3}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.row) + "," + std::to_string(each.column) + " rotation " +
                     std::to_string(each.rotation) + " corner " + std::to_string(each.refCorner));
        ODF_Vector2D position;
        EXPECT_TRUE(plate.CalcXYPosRelToRefPoint(1, each.row, each.column, each.rotation, each.refCorner, position));
        EXPECT_NEAR(position.x, each.position.x, 1e-9);
        EXPECT_NEAR(position.y, each.position.y, 1e-9);
    }
    ODF_Vector2D kept{1.0, 2.0};
    EXPECT_FALSE(plate.CalcXYPosRelToRefPoint(1, 9, 1, 1, 1, kept));
    EXPECT_FALSE(plate.CalcXYPosRelToRefPoint(2, 1, 1, 1, 1, kept));
    EXPECT_EQ(kept, (ODF_Vector2D{1.0, 2.0}));
    EXPECT_EQ(plate.GetTotalExtensionRotated(2), (ODF_Vector2D{85.6, 127.6}));
    EXPECT_EQ(plate.GetTotalExtensionRotated(3), (ODF_Vector2D{127.6, 85.6}));
    EXPECT_EQ(plate.GetTotalExtensionRotatedX(4), 85.6);
    EXPECT_EQ(plate.GetTotalExtensionRotatedY(4), 127.6);
}

TEST(ODF_PlateAddressingTest, StaggeredRowsAndColumnsAreShifted)
{
    ODF_PlateGrid grid;
    grid.grid_num_points = ODF_Vector2I(4, 4);
    grid.grid_offset = ODF_Vector2D(10, 20);
    grid.grid_distance = ODF_Vector2D(5, 6);
    grid.grid_offsetshift_evenrc = ODF_Vector2D(2, 3);
    EXPECT_EQ(grid.GetPosition(1, 1), (ODF_Vector2D{10, 20}));
    EXPECT_EQ(grid.GetPosition(2, 1), (ODF_Vector2D{12, 26}));
    EXPECT_EQ(grid.GetPosition(1, 2), (ODF_Vector2D{15, 23}));
    EXPECT_EQ(grid.GetPosition(2, 2), (ODF_Vector2D{17, 29}));
    // Row 0 lies one row before the first: odd, as the remainder of -1 is.
    EXPECT_EQ(grid.GetPosition(0, 1), (ODF_Vector2D{12, 14}));
    EXPECT_TRUE(grid.FitsIntoPlate(ODF_Vector2D(27, 41)));
    EXPECT_FALSE(grid.FitsIntoPlate(ODF_Vector2D(26.9, 41)));
    EXPECT_FALSE(grid.FitsIntoPlate(ODF_Vector2D(27, 40.9)));
}

TEST(ODF_PlateAddressingTest, PlateAddressesResolveAgainstAPlate)
{
    const ODFObject_SBSPlate plate = PlateOf(Plate96Text());
    ODF_PlateAddress address;
    address.SetIndexAddress(85);
    EXPECT_TRUE(address.Normalize(plate));
    EXPECT_EQ(address.ToString(), "U=1,IA=85");
    EXPECT_EQ(address.unit, 1);
    EXPECT_EQ(address.row, 1);
    EXPECT_EQ(address.column, 1);
    EXPECT_TRUE(address.IsValidIn(plate));
    address.SetIndexAddress(97);
    EXPECT_FALSE(address.Resolve(plate));
    EXPECT_FALSE(address.IsValidIn(plate));
    EXPECT_FALSE(address.IsValidOrResolve(plate));
    EXPECT_FALSE(address.IsValidIdxAddressIn(plate));
    EXPECT_FALSE(address.Normalize(plate));

    address.Set(1, 9, 1);
    EXPECT_TRUE(address.Resolve(plate));
    EXPECT_FALSE(address.IsValidIn(plate));
    EXPECT_FALSE(address.IsValidOrResolve(plate));
    address.Set(1, 8, 12);
    EXPECT_TRUE(address.IsValidIn(plate));
    EXPECT_TRUE(address.Normalize(plate));
    EXPECT_FALSE(address.indexAddressed);
    EXPECT_TRUE(address.ConvertRowColToIdxAddressIn(*plate.GetGrid(1)));
    EXPECT_EQ(address.indexAddress, 12);
    EXPECT_FALSE(address.indexAddressed);
    EXPECT_TRUE(address.ConvertGRCToIdxAddressIn(plate));
    EXPECT_TRUE(address.indexAddressed);
    address.indexAddress = 13;
    EXPECT_TRUE(address.ConvertIdxAddressToRowColIn(*plate.GetGrid(1)));
    EXPECT_EQ(address.row, 7);
    EXPECT_EQ(address.column, 1);

    // A row/column address on an index-addressed grid becomes its index address.
    const ODFObject_SBSPlate indexed =
        PlateOf(Replaced(Plate96Text(), R"("isindexaddressed": 0)", R"("isindexaddressed": 1)"));
    address.Set(1, 1, 1);
    EXPECT_TRUE(address.Normalize(indexed));
    EXPECT_TRUE(address.indexAddressed);
    EXPECT_EQ(address.indexAddress, 85);
    address.Set(1, 9, 1);
    EXPECT_TRUE(address.Normalize(indexed));
    EXPECT_FALSE(address.indexAddressed);
}

TEST(ODF_PlateAddressingTest, FirstAndLastPositionsOfAGrid)
{
    const ODFObject_SBSPlate plate = PlateOf(Plate96Text());
    ODF_PlateAddress address;
    address.SetIndexAddress(5);
    address.SetLastPositionIn(*plate.GetGrid(1));
    EXPECT_EQ(address.row, 8);
    EXPECT_EQ(address.column, 12);
    EXPECT_TRUE(address.indexAddressed);
    EXPECT_EQ(address.indexAddress, 5);
    address.SetFirstPositionIn(plate, 1);
    EXPECT_EQ(address.unit, 1);
    EXPECT_EQ(address.row, 1);
    EXPECT_EQ(address.column, 1);
    EXPECT_FALSE(address.SetLastPositionIn(plate, 2));
    address.SetFirstPositionIn(plate, 2);
    EXPECT_EQ(address.unit, 1);
    EXPECT_EQ(address.row, 1);
    EXPECT_TRUE(address.SetLastPositionIn(plate, 1));
    EXPECT_EQ(address.row, 8);
    address.SetFirstPositionIn(*plate.GetGrid(1));
    EXPECT_EQ(address.column, 1);
    EXPECT_TRUE(address.IsValidPositionIn(*plate.GetGrid(1)));
    EXPECT_TRUE(address.IsValidIdxAddressIn(*plate.GetGrid(1)));
}

TEST(ODF_PlateAddressingTest, TestCommandsTraceTheirResults)
{
    ODFObject_SBSPlate plate = PlateOf(Plate96Text());
    struct Case
    {
        int32_t code;
        std::vector<int32_t> values;
        int32_t result;
        std::vector<int32_t> after;
        const char* line;
    };
    const Case cases[] = {
        {1000, {1, 1, 1, 1, 0}, 0, {1, 1, 1, 1, 0}, "CalcXYPosRelToRefPoint() = 1, distance = ( -49.4, 31.5 )"},
        {1000, {1, 9, 1, 1, 0}, 0, {1, 9, 1, 1, 0}, "CalcXYPosRelToRefPoint() = 0, distance = ( 0, 0 )"},
        {1000, {1, 1, 1, 1}, 30572, {1, 1, 1, 1}, nullptr},
        {1010, {2}, 0, {2}, "GetTotalExtensionRotated() = ( 85.6, 127.6 )"},
        {1010, {}, 30572, {}, nullptr},
        {1100, {1, 9, 1}, 0, {1, 9, 1}, "IsThisAValidPosition() = 0"},
        {1100, {1, 9}, 30572, {1, 9}, nullptr},
        {1101, {96}, 0, {96}, "IsThisAValidIdxAddress() = 1"},
        {1102, {8, 12}, 0, {8, 12, 1}, "FindGrid() = 1"},
        {1102, {8}, 30572, {8}, nullptr},
        {1110, {1, 1, 1}, 0, {1, 1, 1, 85}, "ConvertGRCToIdxAddress() = 1"},
        {1110, {1, 1}, 30572, {1, 1}, nullptr},
        {1111, {96}, 0, {96, 1, 1, 12}, "ConvertIdxAddressToGRC() = 1"},
        {1111, {97}, 0, {97, 0, 0, 0}, "ConvertIdxAddressToGRC() = 0"},
        {42, {1, 2}, 30571, {1, 2}, nullptr},
        {1001, {1, 1, 1, 1, 0}, 30571, {1, 1, 1, 1, 0}, nullptr},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.code);
        FileSystemForcedLines forced;
        std::vector<int32_t> values = each.values;
        EXPECT_EQ(plate.TestInterface(each.code, values), each.result);
        EXPECT_EQ(values, each.after);
        EXPECT_EQ(forced.Get(), each.line == nullptr ? std::vector<std::string>{} : std::vector<std::string>{each.line});
    }
}
