/*
 * Checks the fixed locations of the bed and the conversion of points local to such a location into
 * bed coordinates. The table tests look records up by index and turn drawer and container into an
 * index and back. The frame tests build a frame from one index and derive points from it, so their
 * expected numbers rest on the positions in the table. The table is one shared instance that the
 * tests only read, so they can run in any order.
 */
#include "HwLocationFrame.h"
#include "HwLocationTable.h"
#include "ODFObject_Plate.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_PlateGrid.h"
#include "PlateLoadingLocation.h"
#include "PlateLocation.h"
#include "RackLocation.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Index -1 is a real entry of the table, so the lowest int32_t stands for no index.
constexpr int32_t none = std::numeric_limits<int32_t>::min();

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-9);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-9);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-9);
}
} // namespace

TEST(HwLocationTableTest, HoldsTheBedsFixedLocations)
{
    struct Row
    {
        int32_t index;
        const char* name;
        Vector3 position;
        int32_t isDrawerLocation;
        int32_t drawer;
        int32_t container;
        int32_t unitBase;
    };
    const Row rows[] = {
        {-1, "HW_VirtualPositions", {0, 0, 0}, 0, -1, 1, 0}, {0, "HW_Washport", {0, 0, 0}, 0, 0, 1, 0},
        {1, "HW_D1F", {110, 340.3, 0}, 1, 1, 1, 1},         {2, "HW_D1B", {110, 118.3, 0}, 1, 1, 2, 3},
        {3, "HW_D2F", {0, 340.3, 0}, 1, 2, 1, 1},           {4, "HW_D2B", {0, 118.3, 0}, 1, 2, 2, 3},
        {5, "HW_D3F", {-110, 340.3, 0}, 1, 3, 1, 1},        {6, "HW_D3B", {-110, 118.3, 0}, 1, 3, 2, 3},
    };
    const HwLocationTable& table = HwLocationTable::instance();
    EXPECT_EQ(table.indices(), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6}));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        HwLocation location;
        ASSERT_TRUE(table.find(row.index, location));
        EXPECT_EQ(location.index, row.index);
        EXPECT_EQ(location.name, row.name);
        EXPECT_EQ(location.position, row.position);
        EXPECT_EQ(table.positions().at(row.index), row.position);
        EXPECT_EQ(location.isDrawerLocation, row.isDrawerLocation);
        EXPECT_EQ(location.drawer, row.drawer);
        EXPECT_EQ(location.container, row.container);
        EXPECT_EQ(location.unitBase, row.unitBase);
    }
}

TEST(HwLocationTableTest, AnUnknownIndexLeavesTheRecordAsItWas)
{
    HwLocation location;
    location.name = "before";
    EXPECT_FALSE(HwLocationTable::instance().find(7, location));
    EXPECT_EQ(location.name, "before");
    EXPECT_EQ(location.index, none);
}

TEST(HwLocationTableTest, IndicesDrawersAndContainers)
{
    struct Case
    {
        int32_t drawer;
        int32_t container;
        int32_t index;
    };
    // The index is 2 * (drawer - 1) + container, so 3/2 gives 6. The refused pairs need a range
    // check, because the formula alone would turn 0/1 into -1 and 1/3 into 3, which are indices of
    // other locations.
    const Case cases[] = {{1, 1, 1}, {2, 1, 3}, {3, 1, 5}, {1, 2, 2}, {2, 2, 4}, {3, 2, 6},
                          {4, 1, none}, {1, 3, none}, {0, 1, none}, {2, 0, none}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.drawer) + "/" + std::to_string(each.container));
        EXPECT_EQ(indexOf(each.drawer, each.container), each.index);
        if (each.index != none)
        {
            EXPECT_EQ(drawerOfIndex(each.index), each.drawer);
            EXPECT_EQ(containerOfIndex(each.index), each.container);
        }
    }
    // The table gives index 0 the drawer 0 and the container 1, yet these functions answer -1 for
    // it: they cover only the drawer locations 1 to 6.
    for (int32_t index : {-1, 0, 7, none})
    {
        EXPECT_EQ(drawerOfIndex(index), -1);
        EXPECT_EQ(containerOfIndex(index), -1);
    }
}

TEST(HwLocationFrameTest, TurnsLocalPositionsByHalfATurnAboutTheVertical)
{
    const HwLocationFrame frame(1);
    EXPECT_TRUE(frame.found());
    // The turn negates x and y and leaves z: 110 - 10 = 100, 340.3 - 20 = 320.3, 0 + 5 = 5.
    ExpectNear(frame.toBed(Vector3(10, 20, 5)), Vector3(100, 320.3, 5));

    const HwLocationFrame missing(9);
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(missing.index(), 9);
    EXPECT_EQ(missing.location().index, none);
    EXPECT_EQ(missing.location().name, "");
}

TEST(HwLocationFrameTest, LocationPointsPlaceTheWellsOfThePlateAndAddTheLocationsOffsets)
{
    // A drawer location: a plate held there is measured from its centre, a plate loaded onto a location
    // from its corner 1, at the grid's height.
    const HwLocationFrame frame(3);
    ODFObject_Plate plate("", "", 0);
    ODF_JsonReader reader;
    // The points expected below belong to the first built-in plate; another plate at the front of
    // that list changes them.
    reader.AddPiece(ODF_BuiltInPlates().front().definition);
    ASSERT_TRUE(reader.Parse());
    plate.PopulateFromJson(ODF_JsonNode(reader));
    ASSERT_NE(plate.GetGrid(1), nullptr);
    const ODF_PlateGrid& grid = *plate.GetGrid(1);

    PlateLoadingLocation loading;
    loading.offset = ODF_Vector2D{1.0, 2.0};
    loading.zoffset = 3.0;
    Vector3 point;
    EXPECT_TRUE(frame.locationPoint(loading, plate, 1, grid, 1, 1, point));
    // Undoing the turn gives the local point 15.4, 76.3, 17.35. Less the offsets 1, 2 and 3, the
    // well lies 14.4 and 74.3 from the corner, at a height of 14.35.
    ExpectNear(point, Vector3(-15.4, 264.0, 17.35));

    PlateLocation holding;
    holding.offset = ODF_Vector2D{1.0, 2.0};
    EXPECT_TRUE(frame.locationPoint(holding, plate, 1, grid, 1, 1, point));
    // The same well is now -49.4, 31.5 from the centre, and the grid's height is not added.
    ExpectNear(point, Vector3(48.4, 306.8, 0.0));
    holding.rotation = 2;
    EXPECT_TRUE(frame.locationPoint(holding, plate, 1, grid, 1, 1, point));
    // Rotation 2 turns the well by a quarter before the offset is added: -49.4, 31.5 becomes
    // -31.5, -49.4.
    ExpectNear(point, Vector3(30.5, 387.7, 0.0));
    // A well the grid does not hold: the flag says so, the location's own origin is given.
    EXPECT_FALSE(frame.locationPoint(holding, plate, 1, grid, 9, 1, point));
    ExpectNear(point, Vector3(-1.0, 338.3, 0.0));

    RackLocation plain;
    plain.zoffset = -4.0;
    // A plain RackLocation places no well, although the grid holds 1, 1; its zoffset still counts.
    EXPECT_FALSE(frame.locationPoint(plain, plate, 1, grid, 1, 1, point));
    ExpectNear(point, Vector3(0.0, 340.3, -4.0));
}
