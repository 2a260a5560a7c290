/*
 * Checks the two text forms of a vessel's state and the fill height computed from volume and
 * diameter.
 */
#include "VesselStateInfo.h"

#include <gtest/gtest.h>

TEST(VesselStateInfoTest, ADefaultRecordPrintsEmptyValues)
{
    const VesselStateInfo info;
    EXPECT_EQ(info.toString(), "T=0,R=0,U=0,R=0,C=0,UN='',V=0,GT=1");
    EXPECT_EQ(info.toStringLong(), "T=0,R=0,U=0,R=0,C=0,UN='',V=0,GT=1,VM=0,DI=0,BD=0,AC=(X=0, Y=0, Z=0)");
}

TEST(VesselStateInfoTest, GridTypeInHexNumbersAfterItInDecimal)
{
    VesselStateInfo info;
    info.location.tray = 1;
    info.location.rack = 2;
    info.location.plate.unit = 1;
    info.location.plate.row = 3;
    info.location.plate.column = 4;
    info.name = "Sample A";
    info.content.volume_ul = 1234567.0;
    info.content.position = Vector3(1, 2.5, -3);
    // The type prints as hexadecimal 1a while the equal grid volume after it prints as 26, so the
    // number base must be set back in between.
    info.grid.grid_type = 26;
    info.grid.volume = 26.0;
    info.grid.diameter = ODF_Vector2D{8.25, 9.0};
    info.grid.depth = 40.5;
    EXPECT_EQ(info.toString(), "T=1,R=2,U=1,R=3,C=4,UN='Sample A',V=1.23457e+06,GT=1a");
    EXPECT_EQ(info.toStringLong(),
              "T=1,R=2,U=1,R=3,C=4,UN='Sample A',V=1.23457e+06,GT=1a,VM=26,DI=8.25,BD=40.5,AC=(X=1, Y=2.5, Z=-3)");
    // A negative type prints as its 32-bit pattern.
    info.grid.grid_type = -1;
    EXPECT_EQ(info.toString(), "T=1,R=2,U=1,R=3,C=4,UN='Sample A',V=1.23457e+06,GT=ffffffff");
}

TEST(VesselStateInfoTest, FillHeightIsTheHeightInACylinderOfTheDiameter)
{
    VesselContent content;
    content.volume_ul = 100.0;
    content.referenceVolume_ul = 50.0;
    // The diameter is still its default of 1: 100 / (pi / 4) = 127.32. Doubling it makes the area
    // four times as large and the height a quarter, 31.83.
    EXPECT_NEAR(content.fillHeightOfVolume(), 127.323954474, 1e-9);
    content.diameter = 2.0;
    EXPECT_NEAR(content.fillHeightOfVolume(), 31.8309886185, 1e-9);
    EXPECT_NEAR(content.fillHeightOfReferenceVolume(), 15.9154943092, 1e-9);
}
