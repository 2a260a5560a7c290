/*
 * Checks how lists of reserved and forbidden positions are filled, stored, printed and applied to
 * a small bed of grids. Arguments go through add() into numbered lists of entries, which are then
 * compared with installed positions or packed to bytes and read back. The last three tests work
 * through a DeviceFractionCollection, which joins the position table with a reserved and a
 * forbidden set and turns them into numeric answers. The bed has to be built before positions are
 * looked up, since the lookups go to the installed table.
 */
#include "DeviceFractionCollection.h"
#include "FC_ForbiddenReserved.h"
#include "FC_PackCursor.h"
#include "ForbResvPosList.h"
#include "ForbResvPosLists.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Entry = FC_ForbiddenReserved;
constexpr int32_t NORMAL = FractionCollectionPosition::NORMAL_POS;
constexpr int32_t RECOVERY = FractionCollectionPosition::RECOVERY_POS;

// The points are stored as columns first, then rows, so makeGrid(1, 3, 4) gives {4, 3}. The volume
// of 1000 is the limit behind the fill checks of the device tests.
ODF_PlateGrid makeGrid(int32_t index, int32_t rows, int32_t columns, bool indexed = false)
{
    ODF_PlateGrid grid;
    grid.grid_idx = index;
    grid.grid_num_points = ODF_Vector2I{columns, rows};
    grid.volume = 1000.0;
    grid.isindexaddressed = indexed;
    return grid;
}

// Tray 1 rack 1: unit 1 (3 × 4, row/column), unit 2 (2 × 3, index-addressed), unit 3 (1 × 2, recovery).
void buildBed(FractionCollectionPositions& table)
{
    table.processTrayConfigurationChanged(FractionBedConfigurationSig(15, makeGrid(1, 3, 4), "A", 1, 1, NORMAL));
    // Unit 2 counts its positions by index along the rows: with 3 columns, index 5 is row (5 - 1)
    // / 3 + 1 = 2 and column (5 - 1) % 3 + 1 = 2.
    table.processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, makeGrid(2, 2, 3, true), "B", 1, 1, NORMAL));
    table.processTrayConfigurationChanged(FractionBedConfigurationSig(15, makeGrid(3, 1, 2), "C", 1, 1, RECOVERY));
}

// The lookup is dereferenced at once, so the address must belong to the bed from buildBed(). The
// caller gets a copy.
FractionCollectionPosition installed(const FractionCollectionPositions& table, int32_t unit, int32_t row,
                                     int32_t column)
{
    return *table.getInstalledPosition(1, 1, unit, row, column);
}

// Arguments left out stay zero: {1, 1, 1, 1, 17} is list 1, type 1, tray 1, rack 1, unit 17, then
// zeros. No more than ARGUMENT_COUNT values may be given.
int32_t add(ForbResvPosLists& lists, std::vector<int32_t> values)
{
    int32_t arguments[ForbResvPosLists::ARGUMENT_COUNT] = {};
    for (size_t index = 0; index < values.size(); ++index)
        arguments[index] = values[index];
    return lists.addFromArguments(arguments);
}

// The buffer is zeroed first because a zero byte in the place of an entry type ends the list on
// reading; other leftover bytes could be taken for entries.
std::vector<uint8_t> stored(ForbResvPosList& list)
{
    std::vector<uint8_t> bytes(120, 0);
    FC_PackCursor cursor(bytes.data(), bytes.data() + bytes.size());
    int32_t size = 0;
    EXPECT_TRUE(list.pack(Entry::PACK_WRITE, cursor, size));
    return bytes;
}
}  // namespace

// One entry is asked about one installed position, then the question is repeated on a copy that
// went through the stored bytes. If just the second answer is wrong, the fault lies in packing and
// not in the matching rule.
TEST(ForbResvPosListsTest, EntriesCoverWhatTheirAddressTypeNames)
{
    FractionCollectionPositions table;
    buildBed(table);
    struct Case
    {
        int32_t listKind;
        std::vector<int32_t> entry;  // address type, tray, rack, unit, row, column, toCol
        int32_t unit;
        int32_t row;
        int32_t column;
        bool covered;
    };
    // A reserved unit entry leaves out recovery positions, while a forbidden one covers them. An
    // area is a range of indexes: 2 to 4 takes in row 1, column 3 (index 3) but not row 2, column
    // 2 (index 5), and 4 to 2 means the same range.
    const Case cases[] = {
        {Entry::RESERVED, {Entry::UNIT, 1, 1, 1, 0, 0, 0}, 1, 2, 3, true},
        {Entry::RESERVED, {Entry::UNIT, 1, 1, 1, 0, 0, 0}, 2, 1, 1, false},
        {Entry::RESERVED, {Entry::UNIT, 1, 1, 2, 0, 0, 0}, 2, 1, 1, false},  // index-addressed unit
        {Entry::RESERVED, {Entry::ROW, 1, 1, 1, 2, 0, 0}, 1, 2, 4, true},
        {Entry::RESERVED, {Entry::ROW, 1, 1, 1, 2, 0, 0}, 1, 3, 4, false},
        {Entry::RESERVED, {Entry::COLUMN, 1, 1, 1, 0, 3, 0}, 1, 1, 3, true},
        {Entry::RESERVED, {Entry::COLUMN, 1, 1, 1, 0, 3, 0}, 1, 1, 2, false},
        {Entry::RESERVED, {Entry::POSITION, 1, 1, 1, 3, 4, 0}, 1, 3, 4, true},
        {Entry::RESERVED, {Entry::POSITION, 1, 1, 1, 3, 4, 0}, 1, 3, 3, false},
        {Entry::RESERVED, {Entry::POSITION, 1, 1, 2, 0, 5, 0}, 2, 2, 2, true},  // index 5 = row 2, column 2
        {Entry::RESERVED, {Entry::POSITION, 1, 1, 9, 1, 1, 0}, 1, 1, 1, false},
        {Entry::RESERVED, {Entry::AREA, 1, 1, 2, 0, 2, 4}, 2, 1, 3, true},     // index 3
        {Entry::RESERVED, {Entry::AREA, 1, 1, 2, 0, 2, 4}, 2, 2, 2, false},    // index 5
        {Entry::RESERVED, {Entry::AREA, 1, 1, 1, 0, 1, 12}, 1, 1, 1, false},   // not index-addressed
        {Entry::RESERVED, {Entry::AREA, 1, 1, 2, 0, 4, 2}, 2, 1, 2, true},     // corners swapped
        {Entry::RESERVED, {Entry::UNIT, 1, 1, 3, 0, 0, 0}, 3, 1, 1, false},    // recovery positions
        {Entry::FORBIDDEN, {Entry::UNIT, 1, 1, 3, 0, 0, 0}, 3, 1, 1, true},
    };
    for (const Case& entry : cases)
    {
        ForbResvPosList list(1, entry.listKind);
        const std::vector<int32_t>& e = entry.entry;
        // The fixed 0 is the end row: an area runs between the two indexes e[5] and e[6], and its
        // rows stay zero.
        list.append(Entry::make(entry.listKind, e[0], e[1], e[2], e[3], e[4], e[5], 0, e[6]));
        SCOPED_TRACE(list.getEntries().front()->readableText() + " on unit " + std::to_string(entry.unit) + " " +
                     std::to_string(entry.row) + "," + std::to_string(entry.column));
        EXPECT_EQ(list.covers(table, installed(table, entry.unit, entry.row, entry.column)), entry.covered);

        // The stored form reads back to an entry with the same answer.
        std::vector<uint8_t> bytes = stored(list);
        ForbResvPosList read(1, entry.listKind);
        FC_PackCursor cursor(bytes.data(), bytes.data() + bytes.size());
        int32_t size = 0;
        ASSERT_TRUE(read.pack(Entry::PACK_READ, cursor, size));
        ASSERT_EQ(read.getEntries().size(), 1u);
        EXPECT_EQ(read.covers(table, installed(table, entry.unit, entry.row, entry.column)), entry.covered);
        EXPECT_EQ(read.getEntries().front()->commandText(1), list.getEntries().front()->commandText(1));
    }
}

TEST(ForbResvPosListsTest, StoredFormIsBigEndianWithRowAndColumnTypeBytes)
{
    ForbResvPosList list(-2, Entry::FORBIDDEN);
    list.append(Entry::make(Entry::FORBIDDEN, Entry::ROW, 1, 2, 3, 4, 0, 0, 0));
    list.append(Entry::make(Entry::FORBIDDEN, Entry::COLUMN, 1, 2, 3, 0, 258, 0, 0));
    list.append(Entry::make(Entry::FORBIDDEN, Entry::POSITION, 1, 1, 1, 0, 17, 0, 0));
    const std::vector<uint8_t> bytes = stored(list);
    // Numbers take two bytes, high byte first: list -2 is 0xFF 0xFE and column 258 is 1, 2 (1 *
    // 256 + 2). These entries are a type byte plus five numbers, 11 bytes; the last 0 is the
    // untouched buffer behind them.
    const std::vector<uint8_t> expected = {6, 0xFF, 0xFE,                   // header, list -2
                                           3, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0,  // row 4
                                           4, 0, 1, 0, 2, 0, 3, 0, 0, 1, 2,  // column 258
                                           5, 0, 1, 0, 1, 0, 1, 0, 0, 0, 17, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + expected.size()), expected);
    int32_t size = 0;
    // The size pass needs no memory behind its cursor, so the space can be computed before a
    // buffer exists: 3 header bytes plus three entries of 11 give 36.
    FC_PackCursor none(nullptr, nullptr);
    EXPECT_TRUE(list.pack(Entry::PACK_SIZE, none, size));
    EXPECT_EQ(size, 3 + 3 * 11);

    // Read back: the position entry is index-addressed again, a truncated entry stops the reading.
    std::vector<uint8_t> copy = bytes;
    ForbResvPosList read(-2, Entry::FORBIDDEN);
    FC_PackCursor cursor(copy.data(), copy.data() + copy.size());
    ASSERT_TRUE(read.pack(Entry::PACK_READ, cursor, size));
    ASSERT_EQ(read.getEntries().size(), 3u);
    EXPECT_EQ(read.getEntries()[1]->getAddressType(), Entry::COLUMN);
    // The bytes hold no flag for index addressing; row 0 beside column 17 is what brings it back.
    EXPECT_TRUE(read.getEntries()[2]->getFrom().plate.indexAddressed);
    EXPECT_EQ(read.getEntries()[2]->commandText(-2), "FRACCOL:FORBIDDEN:ADD -2,5,1,1,1,0,17,0,0");
    ForbResvPosList truncated(-2, Entry::FORBIDDEN);
    // 20 bytes hold the header (3), the first entry (11) and 6 bytes of the second. Reading
    // reports failure but keeps the complete entry, so false does not mean an empty list.
    FC_PackCursor shortCursor(copy.data(), copy.data() + 20);
    EXPECT_FALSE(truncated.pack(Entry::PACK_READ, shortCursor, size));
    EXPECT_EQ(truncated.getEntries().size(), 1u);
}

// The command text repeats the nine arguments, zeros included, so it can be sent again to rebuild
// the entry. The readable text shows what the type uses: 3 numbers for a unit, 5 for a row, column
// or position, 7 for an area.
TEST(ForbResvPosListsTest, CommandAndReadableTextsByType)
{
    struct Case
    {
        std::vector<int32_t> arguments;
        std::string command;
        std::string readable;
    };
    const Case cases[] = {
        {{3, 1, 1, 2, 3, 0, 0, 0, 0}, "FRACCOL:RESERVED:ADD 3,1,1,2,3,0,0,0,0", "Reserved Unit: 1, 2, 3"},
        {{3, 2, 1, 2, 3, 0, 5, 0, 9}, "FRACCOL:RESERVED:ADD 3,2,1,2,3,0,5,0,9", "Reserved Area: 1, 2, 3, 0, 5, 0, 9"},
        {{3, 3, 1, 2, 3, 4, 0, 0, 0}, "FRACCOL:RESERVED:ADD 3,3,1,2,3,4,0,0,0", "Reserved Row:  1, 2, 3, 4, 0"},
        {{3, 4, 1, 2, 3, 0, 6, 0, 0}, "FRACCOL:RESERVED:ADD 3,4,1,2,3,0,6,0,0", "Reserved Col:  1, 2, 3, 0, 6"},
        {{3, 5, 1, 2, 3, 4, 6, 0, 0}, "FRACCOL:RESERVED:ADD 3,5,1,2,3,4,6,0,0", "Reserved Pos:  1, 2, 3, 4, 6"},
        {{3, 5, 0, 0, 0, 0, 205, 0, 0}, "FRACCOL:RESERVED:ADD 3,5,0,0,0,0,205,0,0", "Reserved Pos:  0, 0, 0, 0, 205"},
    };
    for (const Case& entry : cases)
    {
        ForbResvPosLists lists(Entry::RESERVED);
        ASSERT_EQ(add(lists, entry.arguments), 0);
        const Entry& added = *lists.getLists().at(3)->getEntries().front();
        EXPECT_EQ(added.commandText(3), entry.command);
        EXPECT_EQ(added.readableText(), entry.readable);
    }
}

TEST(ForbResvPosListsTest, InconsistentArgumentsAndTypeZeroAreRefused)
{
    // The first four are areas with a start row, an end row, no start index and no end index. Then
    // come a row entry that names a column, a column entry that names a row, and address type 0.
    const std::vector<std::vector<int32_t>> refused = {
        {1, 2, 1, 1, 1, 1, 5, 0, 9}, {1, 2, 1, 1, 1, 0, 5, 1, 9}, {1, 2, 1, 1, 1, 0, 0, 0, 9},
        {1, 2, 1, 1, 1, 0, 5, 0, 0}, {1, 3, 1, 1, 1, 2, 1, 0, 0}, {1, 4, 1, 1, 1, 1, 2, 0, 0},
        {1, 0, 1, 1, 1, 0, 0, 0, 0},
    };
    ForbResvPosLists lists(Entry::FORBIDDEN);
    for (const auto& arguments : refused)
        EXPECT_EQ(add(lists, arguments), ForbResvPosLists::ANSWER_REFUSED);
    // A refusal must not leave an empty list 1 behind.
    EXPECT_TRUE(lists.getLists().empty());
}

TEST(ForbResvPosListsTest, TheAreaHoldsWhatFitsAndRefusesTheRestWithFull)
{
    ForbResvPosLists lists(Entry::RESERVED);
    // A unit entry takes 7 bytes, so the header and 16 of them make 3 + 16 * 7 = 115 bytes. The
    // 17th would bring them to 122 and is refused, as is a new list, which needs a header besides
    // its entry.
    for (int32_t unit = 1; unit <= 16; ++unit)
        ASSERT_EQ(add(lists, {1, 1, 1, 1, unit}), 0);
    EXPECT_EQ(add(lists, {1, 1, 1, 1, 17}), ForbResvPosLists::ANSWER_FULL);
    EXPECT_EQ(add(lists, {2, 1, 1, 1, 1}), ForbResvPosLists::ANSWER_FULL);
    EXPECT_EQ(lists.getLists().size(), 1u);
    EXPECT_EQ(lists.getLists().at(1)->getEntries().size(), 16u);

    ForbResvPosLists large(Entry::RESERVED);
    large.setItems({1, 2, 3});
    // Three items of 120 bytes form one area, so the 17th entry may cross the border between the
    // first two.
    EXPECT_EQ(large.capacity(), 360u);
    for (int32_t unit = 1; unit <= 17; ++unit)
        EXPECT_EQ(add(large, {1, 1, 1, 1, unit}), 0);
}

// List numbers order the answer, so list -3 precedes list 5 though it was added later; entries
// inside a list keep the order of their addition.
TEST(ForbResvPosListsTest, TheQueryGivesTheNameTheEntriesInListOrderAndAnEmptyLine)
{
    ForbResvPosLists lists(Entry::FORBIDDEN);
    ASSERT_EQ(add(lists, {5, 1, 1, 1, 2}), 0);
    ASSERT_EQ(add(lists, {-3, 3, 1, 1, 1, 2, 0}), 0);
    ASSERT_EQ(add(lists, {5, 4, 1, 1, 1, 0, 3}), 0);
    const std::vector<std::string> all = {"FRACCOL_FORBIDDEN", "FRACCOL:FORBIDDEN:ADD -3,3,1,1,1,2,0,0,0",
                                          "FRACCOL:FORBIDDEN:ADD 5,1,1,1,2,0,0,0,0",
                                          "FRACCOL:FORBIDDEN:ADD 5,4,1,1,1,0,3,0,0", ""};
    EXPECT_EQ(lists.queryLines("FRACCOL_FORBIDDEN", false, 0), all);
    const std::vector<std::string> five = {"FRACCOL_FORBIDDEN:5", "FRACCOL:FORBIDDEN:ADD 5,1,1,1,2,0,0,0,0",
                                           "FRACCOL:FORBIDDEN:ADD 5,4,1,1,1,0,3,0,0", ""};
    EXPECT_EQ(lists.queryLines("FRACCOL_FORBIDDEN:", true, 5), five);
    const std::vector<std::string> outside = {"FRACCOL_FORBIDDEN:70000", ""};
    // 70000 does not fit a 16-bit list number and would be cut to 4464. The answer repeats the
    // number as asked and gives no entries.
    EXPECT_EQ(lists.queryLines("FRACCOL_FORBIDDEN:", true, 70000), outside);
    EXPECT_EQ(lists.readableText("ForbiddenPositions"),
              "ForbiddenPositions list #-3:\n    Forbidden Row:  1, 1, 1, 2, 0\n\n list #5:\n    Forbidden Unit: "
              "1, 1, 2\n    Forbidden Col:  1, 1, 1, 0, 3\n\n");
}

// Position 1,1 is both reserved and forbidden: a fraction gets 11 because the reserved test comes
// first, a recovery gets 12 because it skips that test. An address missing from the bed answers 9.
TEST(ForbResvPosListsTest, DeviceChecksAnswerInOrderAndRecoverySkipsTheReservedTest)
{
    DeviceFractionCollection device;
    buildBed(device.getPositions());
    ASSERT_EQ(add(device.getReservedLists(), {0, 5, 1, 1, 1, 1, 1}), 0);
    ASSERT_EQ(add(device.getForbiddenLists(), {0, 5, 1, 1, 1, 1, 1}), 0);
    ASSERT_EQ(add(device.getReservedLists(), {0, 5, 1, 1, 1, 1, 2}), 0);
    // At 90 percent of the limit of 1000 a position counts as full: 900.0 answers 10, 899.9 still
    // 0. The 0.001 in row 2 matters when the last flag asks for an empty position.
    device.getPositions().getInstalledPosition(1, 1, 1, 1, 3)->setCurrentFillVolume(900.0);
    device.getPositions().getInstalledPosition(1, 1, 1, 1, 4)->setCurrentFillVolume(899.9);
    device.getPositions().getInstalledPosition(1, 1, 1, 2, 1)->setCurrentFillVolume(0.001);

    struct Case
    {
        int32_t unit;
        int32_t row;
        int32_t column;
        int32_t fraction;
        int32_t recovery;
        int32_t recoveryEmpty;
    };
    const Case cases[] = {
        {1, 1, 1, 11, 12, 12}, {1, 1, 2, 11, 0, 0}, {1, 1, 3, 10, 10, 10},
        {1, 1, 4, 0, 0, 10},   {1, 2, 1, 0, 0, 10}, {4, 1, 1, 9, 9, 9},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.unit) + ":" + std::to_string(entry.row) + "," + std::to_string(entry.column));
        // This position carries an address but no fill volume, so the volume answers have to come
        // from the installed position with that address.
        FractionCollectionPosition position(1, 1, entry.unit, entry.row, entry.column, NORMAL);
        EXPECT_EQ(device.itIsAValidFractionPosition(position, false), entry.fraction);
        EXPECT_EQ(device.itIsAValidRecoveryPosition(position, false, false), entry.recovery);
        EXPECT_EQ(device.itIsAValidRecoveryPosition(position, false, true), entry.recoveryEmpty);
    }
    // The active list decides.
    device.getReservedLists().setActiveList(1);
    // The entries above went to list 0. With the empty reserved list 1 active the reserved test
    // passes, and the forbidden lists, still on 0, give 12 instead of 11.
    FractionCollectionPosition first(1, 1, 1, 1, 1, NORMAL);
    EXPECT_EQ(device.itIsAValidFractionPosition(first, false), 12);

    // With update a usable position becomes the installed copy.
    FractionCollectionPosition byIndex;
    byIndex.location.SetRowColOrIndex(1, 1, 2, 0, 5);
    EXPECT_EQ(device.itIsAValidFractionPosition(byIndex, true), 0);
    EXPECT_EQ(byIndex.location.ToString(), "T=1,R=1,U=2,R=2,C=2");
}

TEST(ForbResvPosListsTest, NoLimitMeansFreeAndTheNeedleOffsetFollowsTheMode)
{
    DeviceFractionCollection device;
    ODF_PlateGrid unlimited = makeGrid(1, 1, 1);
    // A limit of zero means no limit, so even 1.0e9 leaves the position free. A unit missing from
    // the bed gives -1 instead and is not free.
    unlimited.volume = 0.0;
    device.getPositions().processTrayConfigurationChanged(FractionBedConfigurationSig(15, unlimited, "U", 1, 1, NORMAL));
    device.getPositions().getInstalledPosition(1, 1, 1, 1, 1)->setCurrentFillVolume(1.0e9);
    EXPECT_TRUE(device.itIsAVolumeFreePosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL)));
    EXPECT_DOUBLE_EQ(device.getMaxFillVolumePosition(FractionCollectionPosition(1, 1, 2, 1, 1, NORMAL)), -1.0);
    EXPECT_FALSE(device.itIsAVolumeFreePosition(FractionCollectionPosition(1, 1, 2, 1, 1, NORMAL)));

    // The first argument selects the offset that counts: 1 takes 2500 and 2 takes -1000.
    device.setNeedlePosition(1, 2500, -1000);
    EXPECT_EQ(device.getCalculatedNeedlePositionOffset(), 2500);
    device.setNeedlePosition(2, 2500, -1000);
    EXPECT_EQ(device.getCalculatedNeedlePositionOffset(), -1000);
}

TEST(ForbResvPosListsTest, PositionTextsAndTheDump)
{
    DeviceFractionCollection device;
    buildBed(device.getPositions());
    // The use is printed from the position passed in, not from the table: unit 1 is installed as
    // NORMAL, yet the text says RECOVERY_POS.
    EXPECT_EQ(device.positionText("X: ", FractionCollectionPosition(1, 1, 1, 2, 3, RECOVERY)),
              "X: T=1,R=1,U=1,R=2,C=3, CurrentFillVolume: 0.000ul, used as RECOVERY_POS");
    FractionCollectionPosition missing;
    // Unit 7 is not in the bed, so index 4 cannot be turned into a row and column and both print
    // as 0.
    missing.location.SetRowColOrIndex(1, 1, 7, 0, 4);
    EXPECT_EQ(device.positionText("X: ", missing), "X: is not real: 1, 1, 7, 0, 0, Idx: 4, IdxSet: true");
    EXPECT_EQ(device.positionText("", FractionCollectionPosition(1, 1, 7, 2, 3, NORMAL)),
              "is not real: 1, 1, 7, 2, 3, Idx: 0, IdxSet: false");
    const int32_t first[] = {1, 1, 1, 2, 2};
    EXPECT_EQ(device.setFractionCollectionFIRSTPOSITION(first, 5), 0);
    const std::string dump = device.printInternalPositions();
    // rfind() from position 0 matches at the very start or not at all, so this also fixes the
    // current position as the first line of the dump.
    EXPECT_EQ(dump.rfind("CurrPos:     is not real: 0, 0, 0, 0, 0, Idx: 0, IdxSet: false\nNextPos:     ", 0), 0u);
    EXPECT_NE(dump.find("FirstPos:    T=1,R=1,U=1,R=2,C=2, CurrentFillVolume: 0.000ul, used as NORMAL_POS\n"),
              std::string::npos);
    EXPECT_NE(dump.find("\n\nHOME pos:         T=-1,R=1,U=1,R=1,C=1, CurrentFillVolume: 0.000ul, used as HOME_POS\n"),
              std::string::npos);
    EXPECT_NE(dump.find("PARK pos:         T=0,R=1,U=1,R=1,C=1, CurrentFillVolume: 0.000ul, used as PARK_POS\n"),
              std::string::npos);
    EXPECT_EQ(device.forbiddenPositionsText(), "ReservedPositions\nForbiddenPositions");
}
