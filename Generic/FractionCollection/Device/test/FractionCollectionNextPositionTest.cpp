/*
 * Checks how a fraction collector picks its next, first and recovery positions on a bed that the
 * tests build in memory. Helpers install units through configuration messages; a test then sets a
 * scheme, modes and a current position on the device, calls one of its calculate methods, and
 * compares the numeric answer and the position left as the next one. Answer 0 means success, 5
 * that no further position was found, 9 that the start is not in the table, and 13 that there is
 * no recovery position. Settings, volumes and positions stay in the device between calls, so the
 * order of calls within a test matters.
 */
#include "DeviceFractionCollection.h"
#include "FC_ForbiddenReserved.h"
#include "FCClusterRemoteSig.h"
#include "FractionCollectionCluster.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"
#include "FractionCollectionFixedOrders.h"
#include "FractionCollectionUnit.h"
#include "FractionTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t NORMAL = FractionCollectionPosition::NORMAL_POS;
constexpr int32_t RECOVERY = FractionCollectionPosition::RECOVERY_POS;
constexpr int32_t HOME = FractionCollectionPosition::HOME_POS;

// The grid size takes the columns first although the parameters name the rows first. Swapping the
// two would make an 8 × 12 plate 12 × 8 and move the row ends that the tests expect. The grid
// index becomes the unit number in the position table.
ODF_PlateGrid makeGrid(int32_t index, int32_t rows, int32_t columns, double volume = 1000.0)
{
    ODF_PlateGrid grid;
    grid.grid_idx = index;
    grid.grid_num_points = ODF_Vector2I{columns, rows};
    grid.volume = volume;
    return grid;
}

// Installs a unit of rows × columns positions with use NORMAL through a kind 15 message. The name
// matters only in the special tray test, where it carries a part number.
void addUnit(DeviceFractionCollection& device, int32_t tray, int32_t rack, int32_t unit, int32_t rows,
             int32_t columns, const std::string& name = "Plate")
{
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, makeGrid(unit, rows, columns), name, tray, rack, NORMAL));
}

// Tray 1: rack 1 with two units of 8 × 12, rack 2 with one of 2 × 3; tray 2: rack 1 with one of 2 × 3;
// the home position on tray 0, the tray of the special positions.
void buildBed(DeviceFractionCollection& device)
{
    addUnit(device, 1, 1, 1, 8, 12);
    addUnit(device, 1, 1, 2, 8, 12);
    addUnit(device, 1, 2, 1, 2, 3);
    addUnit(device, 2, 1, 1, 2, 3);
    // Home is installed by the same kind of message, with HOME as its use. Tray 0 is no part of
    // the stepping order: backwards from cell (1,1) of the first unit on tray 1 the answer is 5,
    // not the home position.
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, makeGrid(1, 1, 1), "Home", 0, 1, HOME));
}

// Row 0 and column 0 are also passed, to name a unit without a cell, as in at(1, 1, 2, 0, 0) for
// the first position modes.
FractionCollectionPosition at(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column,
                              int32_t usedAs = NORMAL)
{
    return FractionCollectionPosition(tray, rack, unit, row, column, usedAs);
}

// Positions are compared as text, so that a failure prints a readable address. The text leaves out
// the use, which is why tests that care about NORMAL, HOME or RECOVERY compare usedAs as well.
std::string where(const FractionCollectionPosition& position)
{
    return position.location.ToString();
}

// Writes the volume into the position held by the device's table, not into the argument, which
// serves as an address. The position must be installed and addressed by row and column, because
// the result of the lookup is dereferenced without a check.
void fill(DeviceFractionCollection& device, const FractionCollectionPosition& position, double volume)
{
    const ODF_LocationAddress& a = position.location;
    device.getPositions()
        .getInstalledPosition(a.tray, a.rack, a.plate.unit, a.plate.row, a.plate.column)
        ->setCurrentFillVolume(volume);
}
}  // namespace

// Runs single steps without any check for full or forbidden positions. The cases share one device,
// so each sets the scheme, the current and the next position again before it steps.
TEST(FractionCollectionNextPositionTest, EachSchemeStepsFromItsStartCellToThePartsNextCell)
{
    DeviceFractionCollection device;
    buildBed(device);
    const std::string home = where(device.getPositions().specialPosition(HOME));
    struct Case
    {
        int32_t scheme;
        FractionCollectionPosition from;
        int32_t answer;
        // The location of the next position; empty: unchanged.
        std::string next;
    };
    // Schemes 1 and 2 go along the rows, 3 and 4 along the columns; 2 and 4 turn round on every
    // other line, and a negative sign reverses the path. With scheme 2, row 1 runs to column 12,
    // row 2 starts at column 12 and runs back to column 1, and row 3 starts at column 1. Backwards
    // from (8,12) scheme -2 therefore goes to (7,12), since row 8 ends there when walked in
    // reverse.
    const Case cases[] = {
        {1, at(1, 1, 1, 1, 12), 0, "T=1,R=1,U=1,R=2,C=1"},
        {2, at(1, 1, 1, 1, 12), 0, "T=1,R=1,U=1,R=2,C=12"},
        {2, at(1, 1, 1, 2, 1), 0, "T=1,R=1,U=1,R=3,C=1"},
        {-2, at(1, 1, 1, 8, 12), 0, "T=1,R=1,U=1,R=7,C=12"},
        {-2, at(1, 1, 1, 7, 1), 0, "T=1,R=1,U=1,R=6,C=1"},
        {3, at(1, 1, 1, 8, 5), 0, "T=1,R=1,U=1,R=1,C=6"},
        {4, at(1, 1, 1, 8, 1), 0, "T=1,R=1,U=1,R=8,C=2"},
        {4, at(1, 1, 1, 1, 2), 0, "T=1,R=1,U=1,R=1,C=3"},
        {-4, at(1, 1, 1, 1, 12), 0, "T=1,R=1,U=1,R=2,C=12"},
        {-4, at(1, 1, 1, 8, 11), 0, "T=1,R=1,U=1,R=7,C=11"},
        // Out of a unit: the next unit, rack and tray forwards, the previous ones backwards.
        {1, at(1, 1, 1, 8, 12), 0, "T=1,R=1,U=2,R=1,C=1"},
        {1, at(1, 1, 2, 8, 12), 0, "T=1,R=2,U=1,R=1,C=1"},
        {1, at(1, 2, 1, 2, 3), 0, "T=2,R=1,U=1,R=1,C=1"},
        {-3, at(1, 1, 2, 1, 1), 0, "T=1,R=1,U=1,R=8,C=12"},
        {-1, at(1, 2, 1, 1, 1), 0, "T=1,R=1,U=2,R=8,C=12"},
        {-1, at(2, 1, 1, 1, 1), 0, "T=1,R=2,U=1,R=2,C=3"},
        // The ends of the bed; the search does not start again.
        {1, at(2, 1, 1, 2, 3), 5, ""},
        {-1, at(1, 1, 1, 1, 1), 5, ""},
        // Off, and what is no scheme.
        {0, at(1, 1, 1, 3, 3), 0, home},
        {7, at(1, 1, 1, 3, 3), 0, home},
        // A position that is not in the table.
        {1, at(1, 1, 3, 1, 1), 9, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.scheme) + " from " + where(each.from));
        device.setFractionCollectionScheme(each.scheme);
        device.setCurrentPosition(each.from);
        // Puts a known position in place before the step, so that a result left by the previous
        // case cannot pass for this one, and so that the failing cases can show that the next
        // position was not touched.
        device.setNextPositionToWaste();
        const FractionCollectionPosition before = device.getNextPosition();
        EXPECT_EQ(each.answer, device.calculateNextPositionAccordingToScheme());
        EXPECT_EQ(each.next.empty() ? where(before) : each.next, where(device.getNextPosition()));
        // The current position is put back.
        EXPECT_EQ(where(each.from), where(device.getCurrentPosition()));
    }
}

// A current position may be given as a cell index, with 0 as the row. On the 8 × 12 unit index 12
// is row 1, column 12, so scheme 1 goes on to row 2, column 1.
TEST(FractionCollectionNextPositionTest, AnIndexAddressedCurrentPositionStepsFromItsRowAndColumn)
{
    DeviceFractionCollection device;
    buildBed(device);
    device.setFractionCollectionScheme(1);
    FractionCollectionPosition indexed;
    indexed.location.SetRowColOrIndex(1, 1, 1, 0, 12);
    indexed.usedAs = NORMAL;
    device.setCurrentPosition(indexed);
    EXPECT_EQ(0, device.calculateNextPositionAccordingToScheme());
    EXPECT_EQ("T=1,R=1,U=1,R=2,C=1", where(device.getNextPosition()));
    // The unit has 96 cells, so index 500 matches none of them and the answer is 9, the same as
    // for a unit that is not installed.
    indexed.location.SetRowColOrIndex(1, 1, 1, 0, 500);
    device.setCurrentPosition(indexed);
    EXPECT_EQ(9, device.calculateNextPositionAccordingToScheme());
}

// Unlike the single step, calculateNextFractionPosition goes on stepping until it meets a usable
// position or runs out of bed.
TEST(FractionCollectionNextPositionTest, UnusablePositionsAreSkippedInSchemeOrderAndTheEndOfTheBedFails)
{
    DeviceFractionCollection device;
    buildBed(device);
    device.setFractionCollectionScheme(1);
    // Two full positions in a row, then a forbidden one.
    fill(device, at(1, 1, 1, 1, 2), 950.0);
    // 900 of 1000 is already too full to be chosen. With columns 2 and 3 full and column 4
    // forbidden, the search from column 1 has to step four times and ends at column 5; stopping
    // after one or two skips would give a wrong cell.
    fill(device, at(1, 1, 1, 1, 3), 900.0);
    device.getForbiddenLists().addForbiddenPosition(1, FC_ForbiddenReserved::POSITION, 1, 1, 1, 1, 4, 0, 0);
    device.getForbiddenLists().setActiveList(1);
    device.setCurrentPosition(at(1, 1, 1, 1, 1));
    EXPECT_EQ(0, device.calculateNextFractionPosition(nullptr));
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=5", where(device.getNextPosition()));
    EXPECT_EQ(NORMAL, device.getNextPosition().usedAs);

    // Everything after the current position full: the next position stays as it was.
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t column = 1; column <= 3; ++column)
            fill(device, at(2, 1, 1, row, column), 1000.0);
    // This is the last cell of tray 1, so the six full cells of tray 2 are the only ones ahead.
    // The free cells on tray 1 lie behind the current position and are not considered, hence
    // answer 5.
    device.setCurrentPosition(at(1, 2, 1, 2, 3));
    const FractionCollectionPosition before = device.getNextPosition();
    EXPECT_EQ(5, device.calculateNextFractionPosition(nullptr));
    EXPECT_EQ(where(before), where(device.getNextPosition()));

    // With the scheme off the home position is the answer, not a search without end.
    device.setFractionCollectionScheme(0);
    device.setCurrentPosition(at(1, 1, 1, 1, 1));
    EXPECT_EQ(0, device.calculateNextFractionPosition(nullptr));
    EXPECT_EQ(HOME, device.getNextPosition().usedAs);
}

// Mode 0 takes the user's position, mode 1 the FPLA position, and modes 2 to 4 start from the LPLA
// position and go to the next cell, the next line or the next unit. The scheme decides where a
// line or unit begins.
TEST(FractionCollectionNextPositionTest, TheFirstPositionModesAndTheirFallBack)
{
    DeviceFractionCollection device;
    buildBed(device);
    struct Case
    {
        int32_t mode;
        int32_t scheme;
        FractionCollectionPosition lpla;
        std::string first;
    };
    const FractionCollectionPosition none;
    // In mode 3 with scheme 2, the line after row 3 is row 4, which runs backwards and so starts
    // at column 12, while the line after row 4 starts at column 1. From row 8 there is no further
    // line in the unit, and the next unit follows. In mode 4 with scheme -1 the unit before rack 2
    // is unit 2 of rack 1, entered at its last cell (8,12). Without an LPLA position mode 2 gives
    // the first installed cell.
    const Case cases[] = {
        // The user first position (1,1,2,3,4) set below.
        {0, 1, none, "T=1,R=1,U=2,R=3,C=4"},
        {1, 1, none, "T=1,R=1,U=1,R=6,C=6"},
        {2, 1, none, "T=1,R=1,U=1,R=1,C=1"},
        {2, 1, at(1, 1, 2, 0, 0), "T=1,R=1,U=2,R=1,C=1"},
        {2, 1, at(1, 1, 1, 4, 12), "T=1,R=1,U=1,R=5,C=1"},
        {3, 2, at(1, 1, 1, 3, 5), "T=1,R=1,U=1,R=4,C=12"},
        {3, 2, at(1, 1, 1, 4, 5), "T=1,R=1,U=1,R=5,C=1"},
        {3, 1, at(1, 1, 1, 8, 5), "T=1,R=1,U=2,R=1,C=1"},
        {4, 1, at(1, 1, 1, 4, 5), "T=1,R=1,U=2,R=1,C=1"},
        {4, -1, at(1, 2, 1, 1, 2), "T=1,R=1,U=2,R=8,C=12"},
        // Not supported, or no mode: the first installed position.
        {5, 1, at(1, 1, 1, 4, 5), "T=1,R=1,U=1,R=1,C=1"},
        {6, 1, at(1, 1, 1, 4, 5), "T=1,R=1,U=1,R=1,C=1"},
        {9, 1, at(1, 1, 1, 4, 5), "T=1,R=1,U=1,R=1,C=1"},
    };
    // The five values are tray, rack, unit, row and column.
    const int32_t user[] = {1, 1, 2, 3, 4};
    device.setFractionCollectionFIRSTPOSITION(user, 5);
    device.setFPLAPosition(at(1, 1, 1, 6, 6));
    for (const Case& each : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(each.mode) + " LPLA " + where(each.lpla));
        device.setFractionCollectionFIRSTPOSITION_MODE(each.mode);
        device.setFractionCollectionScheme(each.scheme);
        device.setLPLAPosition(each.lpla);
        EXPECT_EQ(0, device.calculateFirstFractionPosition());
        EXPECT_EQ(each.first, where(device.getNextPosition()));
        EXPECT_EQ(NORMAL, device.getNextPosition().usedAs);
    }

    // A user first position outside the table falls back; a full first one is skipped.
    const int32_t missing[] = {1, 1, 7, 1, 1};
    device.setFractionCollectionFIRSTPOSITION(missing, 5);
    device.setFractionCollectionFIRSTPOSITION_MODE(0);
    device.setFractionCollectionScheme(1);
    // The fall-back leads to (1,1), which is now nearly full at 999 of 1000, so the answer moves
    // on to column 2. This shows that the fall-back position passes through the same usability
    // check.
    fill(device, at(1, 1, 1, 1, 1), 999.0);
    EXPECT_EQ(0, device.calculateFirstFractionPosition());
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=2", where(device.getNextPosition()));
}

// The bed has just two collecting cells, so that filling both is enough to use it up. A successful
// call records the chosen cell as the start position as well as the next one.
TEST(FractionCollectionNextPositionTest, TheStartOfARunIsTheFirstPositionWithItsRowOrHomeWhenNoneIsLeft)
{
    DeviceFractionCollection device;
    addUnit(device, 1, 1, 1, 1, 2);
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, makeGrid(1, 1, 1), "Home", 0, 1, HOME));
    device.setFractionCollectionScheme(1);
    device.setFractionCollectionFIRSTPOSITION_MODE(2);
    const FractionTrigger start(FractionTrigger::TRIG_TYPE_GO_TO_START_POS, 0.0, 0.0, 0.0, 0, 0.0, false);
    EXPECT_EQ(0, device.calculateFirstPosition(&start));
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=1", where(device.getNextPosition()));
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=1", where(device.getStartPosition()));

    // Both positions full: no first position, home instead, and the collector is out of positions.
    fill(device, at(1, 1, 1, 1, 1), 1000.0);
    fill(device, at(1, 1, 1, 1, 2), 1000.0);
    // Filling the cells does not set the out-of-positions state by itself. It is still false here
    // and turns true through the failing calculation that follows.
    EXPECT_FALSE(device.isOutOfPositions(NORMAL));
    // The answer is 5 although a next position is set: the caller gets home as a place to go, and
    // the start position becomes invalid.
    EXPECT_EQ(5, device.calculateFirstPosition(&start));
    EXPECT_EQ(HOME, device.getNextPosition().usedAs);
    EXPECT_EQ(FractionCollectionPosition::INVALID_POS, device.getStartPosition().usedAs);
    EXPECT_TRUE(device.isOutOfPositions(NORMAL));
}

// Units whose names carry one of the special part numbers follow a fixed list of cells instead of
// the general stepping rules, and the sign of the scheme makes no difference to that list.
TEST(FractionCollectionNextPositionTest, TheSpecialTraysFollowTheirOrdersWhateverTheSchemesSign)
{
    DeviceFractionCollection device;
    const std::string small = std::string("Tray ") + FractionCollectionFixedOrders::SMALL_TRAY_PART_NUMBERS[1];
    const std::string large = std::string("Tray ") + FractionCollectionFixedOrders::LARGE_TRAY_PART_NUMBERS[0];
    addUnit(device, 1, 1, 1, 5, 6, small);
    addUnit(device, 1, 1, 2, 5, 6, small);
    // The large tray has 17 × 12 = 204 cells in unit 1 and 11 in unit 2, together the 215 entries
    // checked below. The small one has 2 × 5 × 6 = 60.
    addUnit(device, 2, 1, 1, 17, 12, large);
    addUnit(device, 2, 1, 2, 1, 11, large);
    device.buildFixedOrders();
    struct Case
    {
        int32_t scheme;
        FractionCollectionPosition from;
        int32_t answer;
        std::string next;
    };
    // The two small units act as one grid of ten rows. With scheme 2, row 5 of unit 1 ends at
    // column 6, and the following row, the first of unit 2, starts there. With scheme 4, column 1
    // runs down through both units and column 2 comes back up, so (1,2) of unit 2 leads to (5,2)
    // of unit 1. Scheme -1 still moves forwards.
    const Case cases[] = {
        {-1, at(1, 1, 1, 1, 6), 0, "T=1,R=1,U=1,R=2,C=1"},
        {1, at(1, 1, 1, 5, 6), 0, "T=1,R=1,U=2,R=1,C=1"},
        {-1, at(1, 1, 2, 5, 6), 5, ""},
        {2, at(1, 1, 1, 5, 6), 0, "T=1,R=1,U=2,R=1,C=6"},
        {-3, at(1, 1, 1, 5, 2), 0, "T=1,R=1,U=2,R=1,C=2"},
        {4, at(1, 1, 2, 5, 1), 0, "T=1,R=1,U=2,R=5,C=2"},
        {4, at(1, 1, 2, 1, 2), 0, "T=1,R=1,U=1,R=5,C=2"},
        // The large type lies on tray 2: its orders, all on tray 1, find no successor there.
        {1, at(2, 1, 1, 1, 1), 5, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.scheme) + " from " + where(each.from));
        device.setFractionCollectionScheme(each.scheme);
        device.setCurrentPosition(each.from);
        device.setNextPositionToWaste();
        const FractionCollectionPosition before = device.getNextPosition();
        EXPECT_EQ(each.answer, device.calculateNextPositionAccordingToScheme());
        EXPECT_EQ(each.next.empty() ? where(before) : each.next, where(device.getNextPosition()));
    }

    // The orders hold every cell of their tray once.
    const FractionCollectionFixedOrders orders;
    for (int32_t scheme = 1; scheme <= 4; ++scheme)
    {
        EXPECT_EQ(215u, orders.order(FractionCollectionFixedOrders::LARGE_TRAY, scheme)->size()) << scheme;
        // The negated scheme is looked up on purpose: it has to find an order as complete as the
        // positive one.
        EXPECT_EQ(60u, orders.order(FractionCollectionFixedOrders::SMALL_TRAY, -scheme)->size()) << scheme;
    }
    EXPECT_EQ(nullptr, orders.order(FractionCollectionFixedOrders::SMALL_TRAY, 5));
    // The tray type is read from the unit's name, and a name without a special part number gives
    // 0.
    EXPECT_EQ(0, FractionCollectionFixedOrders::trayTypeOf("Plate 96"));
}

TEST(FractionCollectionNextPositionTest, TheFillLimitFollowsTheModeAndARecoveryPositionTakesTheUnits)
{
    DeviceFractionCollection device;
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, makeGrid(1, 1, 1, 2000.0), "Vials", 1, 1, NORMAL));
    struct Case
    {
        int32_t mode;
        double method;
        FractionCollectionPosition position;
        double limit;
    };
    // Mode 1 uses the method's limit when it is above 0, and otherwise the unit's 2000. Mode 0
    // uses the unit's volume whatever the method says. Unit 2 is not installed, so there is no
    // volume to fall back on: mode 1 then passes on the method's value, even 0, and mode 0 answers
    // -1. A RECOVERY position gets 2000 although the method asks for 1500 in mode 1.
    const Case cases[] = {
        {1, 1500.0, at(1, 1, 1, 1, 1), 1500.0},  {0, 1500.0, at(1, 1, 1, 1, 1), 2000.0},
        {1, 0.0, at(1, 1, 1, 1, 1), 2000.0},     {1, 0.0, at(1, 1, 2, 1, 1), 0.0},
        {1, 700.0, at(1, 1, 2, 1, 1), 700.0},    {0, 700.0, at(1, 1, 2, 1, 1), -1.0},
        {1, 1500.0, at(1, 1, 1, 1, 1, RECOVERY), 2000.0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.mode) + " " + std::to_string(each.method) + " " + where(each.position));
        device.getCollectorSettings().setMaxFillMode(each.mode);
        device.getCollectorSettings().setMaxFill(each.method);
        EXPECT_DOUBLE_EQ(each.limit, device.calculateMaxFillFromUserDefAndMethod(each.position));
    }
}

TEST(FractionCollectionNextPositionTest, TheOutOfPositionsActionFollowsItsTable)
{
    DeviceFractionCollection device;
    struct Case
    {
        int32_t outOfPositions;
        int32_t prepare;
        int32_t recovery;
        bool preparing;
        int32_t kind;
        int32_t action;
    };
    // For NORMAL positions the settings 0, 1 and 2 give the actions 2, 1 and 0. While preparing,
    // the prepare setting decides instead, with 0 and 1 giving 0 and 3 giving 3. RECOVERY
    // positions go by their own setting: the first such row gives 1 although the general setting 2
    // would give 0.
    const Case cases[] = {
        {0, 0, 0, false, NORMAL, 2}, {1, 0, 0, false, NORMAL, 1}, {2, 0, 0, false, NORMAL, 0},
        {0, 0, 0, true, NORMAL, 0},  {0, 1, 0, true, NORMAL, 0},  {0, 3, 0, true, NORMAL, 3},
        {2, 0, 0, false, RECOVERY, 1}, {0, 0, 1, false, RECOVERY, 0}, {0, 0, 1, true, RECOVERY, 0},
    };
    for (const Case& each : cases)
    {
        device.setFractionCollectionOUTOFPOSITIONS(each.outOfPositions);
        device.setFractionCollectionOUTOFPOSITIONS_PREPARE(each.prepare);
        device.setFractionCollectionRECOVERY_OUTOFPOSITIONS(each.recovery);
        EXPECT_EQ(each.action, device.getOutOfPositionsAction(each.preparing, each.kind))
            << each.outOfPositions << each.prepare << each.recovery << each.preparing << each.kind;
    }
}

namespace
{
// A collector that a master made its in-active slave number 2 while member 3 is active.
void makeInactiveSlave(DeviceFractionCollection& device)
{
    // The ASSERT macros need a function that returns void, and a failure leaves this helper but
    // not the test that called it.
    FractionCollectionCluster& cluster = device.getCluster();
    ASSERT_EQ(0, cluster.slaveConnectFCMaster("P5160K:DEAAB00001", 0x8001));
    // The first signal gives the collector its own number, 2, and the second names member 3 as the
    // active one. As the two differ, the collector counts as in-active.
    for (const auto& [event, param1] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {0, 3}})
    {
        FCClusterRemoteSig signal;
        signal.setEvent(event, param1);
        ASSERT_EQ(0, cluster.handleRemoteEventSig(signal));
    }
}
}  // namespace

// The bed has free cells and a valid scheme, so home can come neither from a full bed nor from a
// scheme that is off. It comes from the cluster state alone, and the answer is still 0.
TEST(FractionCollectionNextPositionTest, AnInactiveClusterMemberStartsAtHome)
{
    DeviceFractionCollection device;
    buildBed(device);
    device.setFractionCollectionScheme(1);
    makeInactiveSlave(device);
    EXPECT_EQ(0, device.calculateFirstPosition(nullptr));
    EXPECT_EQ(HOME, device.getNextPosition().usedAs);
}

// The steps build on each other: volumes, the recovery mode and the position in use carry over
// from one block to the next, so a block cannot be moved without changing what the later ones
// find.
TEST(FractionCollectionNextPositionTest, ARecoveryCollectorFindsItsPositionsByModeAndOverfillSetting)
{
    DeviceFractionCollection device;
    buildBed(device);
    device.setFractionCollectionScheme(1);
    // Not a recovery collector: no recovery position.
    EXPECT_EQ(13, device.calculateFirstRecoveryPosition());
    EXPECT_EQ(HOME, device.getNextPosition().usedAs);
    device.getCluster().becameRecoveryFractionCollector(false);

    // Mode 1: the fixed position, whether reserved or not, unless it is full.
    const int32_t fixed[] = {1, 2, 1, 1, 2};
    device.setFractionCollectionRECOVERY_POSITION(fixed, 5);
    device.setRecoveryMode(1);
    EXPECT_EQ(0, device.calculateFirstPosition(nullptr));
    EXPECT_EQ("T=1,R=2,U=1,R=1,C=2", where(device.getNextPosition()));
    // The cell was installed as NORMAL; the calculation marks its answer as RECOVERY.
    EXPECT_EQ(RECOVERY, device.getNextPosition().usedAs);
    fill(device, at(1, 2, 1, 1, 2), 2000.0);
    EXPECT_EQ(13, device.calculateFirstRecoveryPosition());

    // Mode 2: after the recovery position in use, the first empty one.
    device.setRecoveryMode(2);
    // Mode 2 wants an empty cell, not just one with room. With (1,1) in use, (1,2) full and only 5
    // of 1000 in (1,3), the search still passes over (1,3) and stops at (2,1).
    fill(device, at(1, 2, 1, 1, 3), 5.0);
    device.setCurrentRecoveryPosition(1, 2, 1, 1, 1, RECOVERY);
    EXPECT_EQ(0, device.calculateFirstRecoveryPosition());
    EXPECT_EQ("T=1,R=2,U=1,R=2,C=1", where(device.getNextPosition()));

    // The next position when the one in use is full, by the recovery-overfill setting.
    const FractionTrigger overfill(FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL, 0.0, 0.0, 0.0, 0, 0.0, false);
    device.setCurrentPosition(at(1, 2, 1, 1, 1, RECOVERY));
    struct Case
    {
        int32_t setting;
        int32_t answer;
        std::string next;
    };
    const std::string home = where(device.getPositions().specialPosition(HOME));
    // Setting 0 searches for the next empty cell, 1 goes home, and 2 fails with 13 and leaves the
    // next position alone. None of them moves the current position.
    const Case cases[] = {{0, 0, "T=1,R=2,U=1,R=2,C=1"}, {1, 0, home}, {2, 13, ""}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.setting);
        device.setRecoveryOverfill(each.setting);
        device.setNextPositionToWaste();
        const FractionCollectionPosition before = device.getNextPosition();
        EXPECT_EQ(each.answer, device.calculateNextRecoveryPosition(&overfill));
        EXPECT_EQ(each.next.empty() ? where(before) : each.next, where(device.getNextPosition()));
        EXPECT_EQ("T=1,R=2,U=1,R=1,C=1", where(device.getCurrentPosition()));
    }

    // Nothing empty left: with out-of-positions 0 the search ends at home, with 1 it fails.
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t column = 1; column <= 3; ++column)
        {
            // A volume of 1 is enough to rule a cell out. The large units on rack 1 stay empty,
            // but they lie before the current position on rack 2, so the forward search does not
            // reach them.
            fill(device, at(1, 2, 1, row, column), 1.0);
            fill(device, at(2, 1, 1, row, column), 1.0);
        }
    device.setRecoveryOverfill(0);
    device.setFractionCollectionRECOVERY_OUTOFPOSITIONS(0);
    EXPECT_EQ(0, device.calculateNextRecoveryPosition(&overfill));
    EXPECT_EQ(HOME, device.getNextPosition().usedAs);
    device.setFractionCollectionRECOVERY_OUTOFPOSITIONS(1);
    EXPECT_EQ(13, device.calculateNextRecoveryPosition(&overfill));

    // A manual begin reaching a recovery collector is no overfill: the collector stays where it is while
    // that position takes liquid.
    const FractionTrigger manual(5, 0.0, 0.0, 0.0, 0, 0.0, false);
    // This cell is still empty, so it can take more liquid, and the next position equals the
    // current one even though the out-of-positions setting from above would make a failed search
    // answer 13.
    device.setCurrentPosition(at(1, 1, 1, 1, 1, RECOVERY));
    EXPECT_EQ(0, device.calculateNextRecoveryPosition(&manual));
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=1", where(device.getNextPosition()));
}
