/*
 * Checks the table of trays, racks, units and positions that configuration messages build up,
 * without a device around it. Messages add, replace, limit or remove parts of the table; the tests
 * then search it, resolve index addresses, step through a unit's cells and zero volumes. Single
 * positions and units are also built directly, to check arithmetic that needs no table. As later
 * messages act on what earlier ones left, the order of the messages in a test is part of what it
 * checks.
 */
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"
#include "FractionCollectionRack.h"
#include "FractionCollectionTray.h"
#include "FractionCollectionUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Columns go first into the grid size, the reverse of the parameter order. The index becomes the
// unit number under which the table files the grid.
ODF_PlateGrid makeGrid(int32_t index, int32_t rows, int32_t columns)
{
    ODF_PlateGrid grid;
    grid.grid_idx = index;
    grid.grid_num_points = ODF_Vector2I{columns, rows};
    grid.volume = 1000.0;
    return grid;
}

// Kind 15 installs a unit. Tests keep the returned message when they want to add volumes before
// the table processes it.
FractionBedConfigurationSig unitMessage(int32_t tray, int32_t rack, const ODF_PlateGrid& grid,
                                        int32_t usedAs = FractionCollectionPosition::NORMAL_POS)
{
    return FractionBedConfigurationSig(15, grid, "Unit", tray, rack, usedAs);
}

// Builds the messages that carry no real unit. The 1 × 1 grid is there for its index, which names
// the unit for kind 12; for kind 1 the tray and rack arguments are upper limits instead of an
// address.
FractionBedConfigurationSig kindMessage(int32_t kind, int32_t tray, int32_t rack, int32_t unit = 1,
                                        int32_t usedAs = 0)
{
    return FractionBedConfigurationSig(kind, makeGrid(unit, 1, 1), "", tray, rack, usedAs);
}

struct Cell
{
    int32_t row;
    int32_t column;
};

// Records the cells in the order in which forEachPosition visits them, so a test can check the
// order as well as the content.
std::vector<Cell> cellsOf(const FractionCollectionUnit& unit)
{
    std::vector<Cell> cells;
    unit.forEachPosition([&cells](FractionCollectionPosition& position) {
        cells.push_back({position.location.plate.row, position.location.plate.column});
    });
    return cells;
}
}  // namespace

// The unit is given a use other than NORMAL and one volume, to show that the use reaches a cell
// from the message and that the volume lands in the cell it was meant for and not in its
// neighbours.
TEST(FractionCollectionPositionsTest, AUnitHoldsItsPositionsRowByRowWithTheMessagesUseAndVolumes)
{
    FractionCollectionPositions table;
    FractionBedConfigurationSig message = unitMessage(2, 1, makeGrid(3, 2, 3), FractionCollectionPosition::RECOVERY_POS);
    message.setVolumeAt(2, 1, 150.0);
    table.processTrayConfigurationChanged(message);

    const FractionCollectionUnit* unit = table.findUnit(FractionCollectionPositions::FIND, 2, 1, 3);
    ASSERT_NE(unit, nullptr);
    const std::vector<Cell> cells = cellsOf(*unit);
    const std::vector<Cell> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t index = 0; index < cells.size(); ++index)
    {
        EXPECT_EQ(cells[index].row, expected[index].row);
        EXPECT_EQ(cells[index].column, expected[index].column);
    }
    const FractionCollectionPosition* filled = table.getInstalledPosition(2, 1, 3, 2, 1);
    ASSERT_NE(filled, nullptr);
    EXPECT_DOUBLE_EQ(filled->currentFillVolume, 150.0);
    EXPECT_FALSE(filled->isEmpty);
    EXPECT_EQ(filled->usedAs, FractionCollectionPosition::RECOVERY_POS);
    EXPECT_TRUE(table.getInstalledPosition(2, 1, 3, 1, 1)->isEmpty);
    EXPECT_EQ(table.findTray(2)->maxRack, 1);

    // The same grid index again replaces the unit and its volumes.
    table.processTrayConfigurationChanged(unitMessage(2, 1, makeGrid(3, 1, 1)));
    // The replacement has a single cell, so (2,1) is gone. Cell (1,1) is empty, as the new message
    // brings no volumes.
    EXPECT_EQ(table.getInstalledPosition(2, 1, 3, 2, 1), nullptr);
    EXPECT_TRUE(table.getInstalledPosition(2, 1, 3, 1, 1)->isEmpty);
}

// Kind 12 removes a unit, 11 a rack and 10 a whole tray. Kind 13 keeps the tray itself but takes
// away its racks, so findTray still finds it.
TEST(FractionCollectionPositionsTest, RemovalKindsTakeAwayWhatTheyNameAndKind13EmptiesATray)
{
    FractionCollectionPositions table;
    for (int32_t rack = 1; rack <= 2; ++rack)
        for (int32_t unit = 1; unit <= 2; ++unit)
            table.processTrayConfigurationChanged(unitMessage(1, rack, makeGrid(unit, 1, 2)));
    // Trays 2 and 3 have the same content, so that the different outcomes of kinds 10 and 13 can
    // only come from the kind.
    table.processTrayConfigurationChanged(unitMessage(2, 1, makeGrid(1, 1, 2)));
    table.processTrayConfigurationChanged(unitMessage(3, 1, makeGrid(1, 1, 2)));

    table.processTrayConfigurationChanged(kindMessage(12, 1, 1, 2));
    EXPECT_EQ(table.findUnit(0, 1, 1, 2), nullptr);
    EXPECT_NE(table.findUnit(0, 1, 1, 1), nullptr);
    table.processTrayConfigurationChanged(kindMessage(11, 1, 2));
    EXPECT_EQ(table.findTray(1)->findRack(2), nullptr);
    table.processTrayConfigurationChanged(kindMessage(10, 2, 0));
    EXPECT_EQ(table.findTray(2), nullptr);
    table.processTrayConfigurationChanged(kindMessage(13, 3, 0));
    ASSERT_NE(table.findTray(3), nullptr);
    EXPECT_TRUE(table.findTray(3)->getRacks().empty());
    // Absent things: nothing happens.
    table.processTrayConfigurationChanged(kindMessage(12, 9, 9, 9));
    table.processTrayConfigurationChanged(kindMessage(11, 9, 9));
    table.processTrayConfigurationChanged(kindMessage(10, 9, 9));
    EXPECT_NE(table.findUnit(0, 1, 1, 1), nullptr);
}

TEST(FractionCollectionPositionsTest, LimitsGoToNewTraysAndTheSearchesFollowTheSelectionRules)
{
    FractionCollectionPositions table;
    // Sets the highest tray to 5 and the highest rack to 4. It comes before the units because the
    // rack limit is handed to trays as they are created: tray 3 later reports 4 although its
    // highest installed rack is 3.
    table.processTrayConfigurationChanged(kindMessage(1, 5, 4));
    EXPECT_EQ(table.getMaxTray(), 5);
    // Tray -1 is in the table but does not count as a first tray. It also sits directly before
    // tray 1, which is the case that previousTray(1) checks.
    table.processTrayConfigurationChanged(unitMessage(-1, 1, makeGrid(1, 1, 1)));
    table.processTrayConfigurationChanged(unitMessage(1, 1, makeGrid(1, 1, 1)));
    table.processTrayConfigurationChanged(unitMessage(3, 1, makeGrid(1, 1, 1)));
    table.processTrayConfigurationChanged(unitMessage(3, 3, makeGrid(1, 1, 1)));
    EXPECT_EQ(table.findTray(3)->maxRack, 4);

    EXPECT_EQ(table.firstTray()->tray, 1);
    EXPECT_EQ(table.lastTray()->tray, 3);
    EXPECT_EQ(table.nextTray(1)->tray, 3);
    // The number to start from need not be installed: after the absent tray 2 comes tray 3. The
    // rack searches below behave the same way for the absent rack 2.
    EXPECT_EQ(table.nextTray(2)->tray, 3);
    EXPECT_EQ(table.nextTray(3), nullptr);
    // The second tray of the map has the first before it: none.
    EXPECT_EQ(table.previousTray(1), nullptr);
    EXPECT_EQ(table.previousTray(3)->tray, 1);
    const FractionCollectionTray& tray = *table.findTray(3);
    EXPECT_EQ(tray.nextRack(1)->rack, 3);
    EXPECT_EQ(tray.nextRack(2)->rack, 3);
    EXPECT_EQ(tray.previousRack(2)->rack, 1);
    EXPECT_EQ(tray.previousRack(1), nullptr);
    EXPECT_EQ(tray.findRack(0), nullptr);
}

// A message whose use is that of a special position also moves that position to the unit it
// describes. Before any message home lies on tray -1 and waste on tray 0, which tells an unset
// home from one placed on tray 0.
TEST(FractionCollectionPositionsTest, UseAboveTenMovesItsSpecialPosition)
{
    FractionCollectionPositions table;
    EXPECT_EQ(table.specialPosition(FractionCollectionPosition::HOME_POS).location.tray, -1);
    EXPECT_EQ(table.specialPosition(FractionCollectionPosition::WASTE_POS).location.tray, 0);
    table.processTrayConfigurationChanged(unitMessage(4, 2, makeGrid(3, 1, 1), FractionCollectionPosition::WASTE_POS));
    const FractionCollectionPosition& waste = table.specialPosition(FractionCollectionPosition::WASTE_POS);
    EXPECT_EQ(waste.location.ToString(), "T=4,R=2,U=3,R=1,C=1");
    EXPECT_EQ(waste.usedAs, FractionCollectionPosition::WASTE_POS);
    // Use 18 names no special position.
    table.processTrayConfigurationChanged(unitMessage(5, 1, makeGrid(1, 1, 1), 18));
    EXPECT_EQ(table.specialPosition(FractionCollectionPosition::LAST_SPECIAL_POS).location.tray, 0);
}

// A global index names unit and cell in one number, without tray or rack. Here 205 leads to grid
// index 2 and cell 5, which is row 1, column 5 on twelve columns, and the table supplies tray 3
// and rack 1.
TEST(FractionCollectionPositionsTest, GlobalAndUnitIndexAddressesResolve)
{
    FractionCollectionPositions table;
    ODF_PlateGrid global = makeGrid(2, 8, 12);
    global.idxaddress_global = true;
    table.processTrayConfigurationChanged(unitMessage(3, 1, global));
    ODF_PlateGrid indexed = makeGrid(1, 2, 3);
    indexed.isindexaddressed = true;
    table.processTrayConfigurationChanged(unitMessage(1, 1, indexed));

    FractionCollectionPosition position;
    position.location.SetRowColOrIndex(0, 0, 0, 0, 205);
    ASSERT_TRUE(position.location.globalIndexAddress);
    EXPECT_EQ(table.doesIdxGlobalAddressExist("test", position), 1);
    EXPECT_EQ(position.location.ToString(), "T=3,R=1,U=2,R=1,C=5");
    EXPECT_FALSE(position.location.globalIndexAddress);
    // The first call has turned the position into a row and column address, so there is nothing
    // left to resolve and the answer is 2. Answer 0 means that no unit matches, and the position
    // then keeps its global index.
    EXPECT_EQ(table.doesIdxGlobalAddressExist("test", position), 2);

    FractionCollectionPosition outside;
    outside.location.SetRowColOrIndex(0, 0, 0, 0, 500);
    EXPECT_EQ(table.doesIdxGlobalAddressExist("test", outside), 0);
    EXPECT_TRUE(outside.location.globalIndexAddress);

    // With row 0 the second argument is a cell index counted row by row. On three columns index 5
    // is the second cell of the second row.
    EXPECT_EQ(table.findUnit(0, 1, 1, 1)->findPosition(0, 5)->location.ToString(), "T=1,R=1,U=1,R=2,C=2");

    // Resolving writes back only when asked.
    FractionCollectionPosition byIndex;
    byIndex.location.SetRowColOrIndex(1, 1, 1, 0, 5);
    EXPECT_TRUE(table.resolveLocation("test", byIndex, false));
    EXPECT_TRUE(byIndex.location.plate.indexAddressed);
    EXPECT_TRUE(table.resolveLocation("test", byIndex, true));
    EXPECT_EQ(byIndex.location.ToString(), "T=1,R=1,U=1,R=2,C=2");
    // The position was created without a use, so NORMAL comes from the table's entry and is
    // written back together with the address.
    EXPECT_EQ(byIndex.usedAs, FractionCollectionPosition::NORMAL_POS);
    FractionCollectionPosition missing(1, 1, 4, 1, 1, FractionCollectionPosition::NORMAL_POS);
    EXPECT_FALSE(table.resolveLocation("test", missing, true));
}

// Both methods take row and column by reference and overwrite them. The unit has 3 rows and 4
// columns, unequal on purpose, so that a mix-up of the two shows in the results.
TEST(FractionCollectionPositionsTest, StepsGiveTheNextCellForEverySchemeAndDirection)
{
    const FractionCollectionUnit unit(1, 1, "U", makeGrid(1, 3, 4), FractionCollectionPosition::NORMAL_POS);
    struct Step
    {
        bool rowWise;
        bool forwards;
        bool serpentine;
        Cell from;
        int32_t answer;
        Cell to;
    };
    // Answer 5 means that the step left the unit, and row and column then hold the cell just
    // outside: (3,4) forwards gives (4,1), and (1,1) backwards by columns gives (3,0). In
    // serpentine order the even lines run the other way, so (2,2) is followed by (2,1), and (2,1)
    // by (3,1).
    const Step steps[] = {
        {true, true, false, {1, 2}, 0, {1, 3}},     {true, true, false, {1, 4}, 0, {2, 1}},
        {true, false, false, {2, 1}, 0, {1, 4}},    {true, true, false, {3, 4}, 5, {4, 1}},
        {true, true, true, {1, 4}, 0, {2, 4}},      {true, true, true, {2, 2}, 0, {2, 1}},
        {true, true, true, {2, 1}, 0, {3, 1}},      {true, false, true, {3, 1}, 0, {2, 1}},
        {true, false, true, {2, 4}, 0, {1, 4}},     {false, true, false, {3, 1}, 0, {1, 2}},
        {false, true, true, {3, 1}, 0, {3, 2}},     {false, true, true, {1, 2}, 0, {1, 3}},
        {false, false, false, {1, 1}, 5, {3, 0}},   {false, false, true, {1, 2}, 0, {2, 2}},
    };
    for (const Step& step : steps)
    {
        int32_t row = step.from.row;
        int32_t column = step.from.column;
        const int32_t answer = step.rowWise ? unit.stepRowWise(step.forwards, step.serpentine, row, column)
                                            : unit.stepColumnWise(step.forwards, step.serpentine, row, column);
        SCOPED_TRACE(std::to_string(step.from.row) + "," + std::to_string(step.from.column) +
                     (step.rowWise ? " row-wise" : " column-wise") + (step.forwards ? " forwards" : " backwards") +
                     (step.serpentine ? " serpentine" : ""));
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(row, step.to.row);
        EXPECT_EQ(column, step.to.column);
    }

    struct Line
    {
        int32_t mode;
        Cell from;
        int32_t answer;
        Cell to;
    };
    // The cell within the line does not matter, only the line and the mode. From row 1, mode 2
    // enters row 2 at column 4, because that row runs backwards, while mode 1 enters it at column
    // 1. Mode 0 behaves like mode 1 here. Unlike the steps above, answer 5 leaves row and column
    // unchanged, as (3,2) shows.
    const Line lines[] = {
        {1, {1, 3}, 0, {2, 1}},  {-1, {2, 3}, 0, {1, 4}}, {2, {1, 3}, 0, {2, 4}}, {2, {2, 3}, 0, {3, 1}},
        {-2, {2, 3}, 0, {1, 4}}, {-2, {3, 3}, 0, {2, 1}}, {3, {2, 1}, 0, {1, 2}}, {-3, {2, 2}, 0, {3, 1}},
        {4, {2, 1}, 0, {3, 2}},  {4, {2, 2}, 0, {1, 3}},  {1, {3, 2}, 5, {3, 2}}, {-4, {2, 1}, 5, {2, 1}},
        {0, {2, 2}, 0, {3, 1}},
    };
    for (const Line& line : lines)
    {
        int32_t row = line.from.row;
        int32_t column = line.from.column;
        SCOPED_TRACE("mode " + std::to_string(line.mode) + " from " + std::to_string(row) + "," +
                     std::to_string(column));
        EXPECT_EQ(unit.startOfAdjacentLine(line.mode, row, column), line.answer);
        EXPECT_EQ(row, line.to.row);
        EXPECT_EQ(column, line.to.column);
    }
}

// Positions that do not collect, such as rinse, accept a volume with answer 0 but keep 0.0, so the
// answer does not tell whether the volume was stored. Zeroing a rinse position answers 9.
TEST(FractionCollectionPositionsTest, VolumesStickOnlyToCollectingPositionsAndZeroingAnswersWhatIsMissing)
{
    FractionCollectionPosition normal(1, 1, 1, 1, 1, FractionCollectionPosition::NORMAL_POS);
    EXPECT_EQ(normal.setCurrentFillVolume(10.0), 0);
    EXPECT_EQ(normal.addToCurrentFillVolume(5.5), 0);
    EXPECT_DOUBLE_EQ(normal.currentFillVolume, 15.5);
    EXPECT_FALSE(normal.isEmpty);
    EXPECT_EQ(normal.zeroVolume(), 0);
    EXPECT_TRUE(normal.isEmpty);

    FractionCollectionPosition rinse(1, 1, 1, 1, 1, FractionCollectionPosition::RINSE_POS);
    EXPECT_EQ(rinse.setCurrentFillVolume(10.0), 0);
    EXPECT_DOUBLE_EQ(rinse.currentFillVolume, 0.0);
    EXPECT_TRUE(rinse.isEmpty);
    EXPECT_EQ(rinse.zeroVolume(), 9);
    EXPECT_EQ(rinse.toString(), "T=1,R=1,U=1,R=1,C=1, CurrentFillVolume: 0.000ul, used as RINSE_POS");
    EXPECT_EQ(FractionCollectionPosition().toString(), "INVALID_POS");
    EXPECT_EQ(FractionCollectionPosition::useName(17), "USE_UNKNOWN");

    FractionCollectionPositions table;
    FractionBedConfigurationSig message = unitMessage(1, 1, makeGrid(1, 1, 2));
    message.setVolumeAt(1, 2, 40.0);
    table.processTrayConfigurationChanged(message);
    // The answer tells which level is missing: 5 for the tray, 7 for the rack, 8 for the unit and
    // 9 for the position. The check that follows shows that these failed calls leave the stored
    // 40.0 in place.
    EXPECT_EQ(table.zeroTrayVolumes(2), 5);
    EXPECT_EQ(table.zeroRackVolumes(1, 2), 7);
    EXPECT_EQ(table.zeroUnitVolumes(1, 1, 2), 8);
    EXPECT_EQ(table.zeroPositionVolume(1, 1, 1, 1, 3), 9);
    EXPECT_FALSE(table.getInstalledPosition(1, 1, 1, 1, 2)->isEmpty);
    EXPECT_EQ(table.zeroRackVolumes(1, 1), 0);
    EXPECT_TRUE(table.getInstalledPosition(1, 1, 1, 1, 2)->isEmpty);
}

TEST(FractionCollectionPositionsTest, ValuesFromACommandGiveTheCompositeNumberLimitedTo32Bits)
{
    struct Case
    {
        std::vector<int32_t> values;
        int32_t composite;
        std::string location;
    };
    // The composite is tray × 100000000 + rack × 1000000 + unit × 10000 + row × 100 + column, so
    // 1, 2, 3, 4, 5 give 102030405. A row without a column is dropped, and with row 0 the fifth
    // value is a cell index. Tray 22 would give 2200000000, above the 32-bit maximum, so the
    // number is capped while the location keeps the full values.
    const Case cases[] = {
        {{2}, 200000000, "T=2,R=0,U=0,IA=0"},
        {{1, 2, 3}, 102030000, "T=1,R=2,U=3,IA=0"},
        {{1, 2, 3, 4}, 102030000, "T=1,R=2,U=3,IA=0"},
        {{1, 2, 3, 4, 5}, 102030405, "T=1,R=2,U=3,R=4,C=5"},
        {{1, 1, 1, 0, 17}, 101010017, "T=1,R=1,U=1,IA=17"},
        {{22, 0, 0, 0, 0}, std::numeric_limits<int32_t>::max(), "T=22,R=0,U=0,IA=0"},
        {{2147483647, 2147483647, 2147483647, 2147483647, 2147483647}, std::numeric_limits<int32_t>::max(),
         "T=2147483647,R=2147483647,U=2147483647,R=2147483647,C=2147483647"},
    };
    for (const Case& entry : cases)
    {
        // Starts with other values in place, so that parts not given by the command must be seen
        // to be reset to 0 and the use to INVALID_POS.
        FractionCollectionPosition position(9, 9, 9, 9, 9, FractionCollectionPosition::NORMAL_POS);
        EXPECT_EQ(position.setFromValues(entry.values.data(), static_cast<int32_t>(entry.values.size())),
                  entry.composite);
        EXPECT_EQ(position.location.ToString(), entry.location);
        EXPECT_EQ(position.usedAs, FractionCollectionPosition::INVALID_POS);
    }
}

// A position counts as its own neighbour, and so does one a single step away in the same row or
// column. A diagonal cell such as (3,3) from (2,2) does not, nor does a cell of another unit.
TEST(FractionCollectionPositionsTest, NeighboursShareTheUnitAndALineWithinOne)
{
    const FractionCollectionPosition base(1, 1, 1, 2, 2, 1);
    EXPECT_TRUE(base.isNeighbour(base));
    EXPECT_TRUE(base.isNeighbour(FractionCollectionPosition(1, 1, 1, 2, 3, 1)));
    EXPECT_TRUE(base.isNeighbour(FractionCollectionPosition(1, 1, 1, 1, 2, 1)));
    EXPECT_FALSE(base.isNeighbour(FractionCollectionPosition(1, 1, 1, 3, 3, 1)));
    EXPECT_FALSE(base.isNeighbour(FractionCollectionPosition(1, 1, 2, 2, 3, 1)));
    // Without a row and column there is nothing to compare, so an index-addressed position is not
    // even a neighbour of itself.
    FractionCollectionPosition indexed;
    indexed.location.SetRowColOrIndex(1, 1, 1, 0, 5);
    EXPECT_FALSE(indexed.isNeighbour(indexed));
}
