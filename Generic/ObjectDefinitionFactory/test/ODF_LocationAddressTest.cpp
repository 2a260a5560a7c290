#include "ODF_LocationAddress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct Fields
{
    int32_t tray, rack, unit, row, column, indexAddress;
    bool indexAddressed, global;
};

void ExpectFields(const ODF_LocationAddress& address, const Fields& expected)
{
    EXPECT_EQ(address.tray, expected.tray);
    EXPECT_EQ(address.rack, expected.rack);
    EXPECT_EQ(address.plate.unit, expected.unit);
    EXPECT_EQ(address.plate.row, expected.row);
    EXPECT_EQ(address.plate.column, expected.column);
    EXPECT_EQ(address.plate.indexAddress, expected.indexAddress);
    EXPECT_EQ(address.plate.indexAddressed, expected.indexAddressed);
    EXPECT_EQ(address.globalIndexAddress, expected.global);
}
} // namespace

TEST(ODF_LocationAddressTest, SettersWorkTheGlobalFlagOutAnew)
{
    struct Case
    {
        const char* name;
        void (*set)(ODF_LocationAddress&);
        Fields fields;
        const char* text;
        bool empty;
        int32_t packed;
    };
    const Case cases[] = {
        {"global index address", [](ODF_LocationAddress& a) { a.SetRowColOrIndex(0, 0, 0, 0, 17); },
         {0, 0, 0, 0, 0, 17, true, true}, "T=0,R=0,U=0,IA=17", true, 17},
        {"index address on a unit", [](ODF_LocationAddress& a) { a.SetRowColOrIndex(1, 2, 3, -1, 5); },
         {1, 2, 3, 0, 0, 5, true, false}, "T=1,R=2,U=3,IA=5", false, 102300005},
        {"row and column", [](ODF_LocationAddress& a) { a.SetRowColOrIndex(1, 2, 1, 3, 4); },
         {1, 2, 1, 3, 4, 0, false, false}, "T=1,R=2,U=1,R=3,C=4", false, 102103004},
        {"global column", [](ODF_LocationAddress& a) { a.Set(0, 0, 0, 0, 7); }, {0, 0, 0, 0, 7, 0, false, true},
         "T=0,R=0,U=0,R=0,C=7", false, 7},
        {"set over a global address", [](ODF_LocationAddress& a) { a.Set(1, 1, 1, 1, 1); },
         {1, 1, 1, 1, 1, 0, false, false}, "T=1,R=1,U=1,R=1,C=1", false, 101101001},
        {"row and column over a global address", [](ODF_LocationAddress& a) { a.SetRowColOrIndex(1, 1, 1, 1, 1); },
         {1, 1, 1, 1, 1, 0, false, false}, "T=1,R=1,U=1,R=1,C=1", false, 101101001},
        {"nothing given", [](ODF_LocationAddress& a) { a.SetRowColOrIndex(0, 0, 0, 0, 0); },
         {0, 0, 0, 0, 0, 0, true, false}, "T=0,R=0,U=0,IA=0", true, 0},
        {"cleared", [](ODF_LocationAddress& a) { a.Clear(); }, {0, 0, 0, 0, 0, 0, false, false},
         "T=0,R=0,U=0,R=0,C=0", true, 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Every case starts from a global address with values in every field a setter may leave.
        ODF_LocationAddress address;
        address.SetRowColOrIndex(0, 0, 0, 0, 42);
        address.plate.row = 8;
        address.plate.column = 6;
        each.set(address);
        ExpectFields(address, each.fields);
        EXPECT_EQ(address.ToString(), each.text);
        EXPECT_EQ(address.IsEmpty(), each.empty);
        EXPECT_EQ(address.ToPackedNumber(), each.packed);
        int32_t tray = -1, rack = -1, unit = -1, row = -1, last = -1;
        address.Get(tray, rack, unit, row, last);
        EXPECT_EQ(tray, each.fields.tray);
        EXPECT_EQ(rack, each.fields.rack);
        EXPECT_EQ(unit, each.fields.unit);
        EXPECT_EQ(row, each.fields.indexAddressed ? 0 : each.fields.row);
        EXPECT_EQ(last, each.fields.indexAddressed ? each.fields.indexAddress : each.fields.column);
    }
}

TEST(ODF_LocationAddressTest, ConstructorsTakeTheGlobalFlagFromTheIndexAddress)
{
    ExpectFields(ODF_LocationAddress(), {0, 0, 0, 0, 0, 0, false, false});
    ExpectFields(ODF_LocationAddress(3, 4), {3, 4, 0, 0, 0, 0, false, false});
    EXPECT_EQ(ODF_LocationAddress().ToString(), "T=0,R=0,U=0,R=0,C=0");

    const auto plate = [](void (*set)(ODF_PlateAddress&)) {
        ODF_PlateAddress address;
        set(address);
        return address;
    };
    struct Case
    {
        const char* name;
        int32_t tray, rack;
        ODF_PlateAddress plate;
        bool global;
    };
    const Case cases[] = {
        {"index address alone", 0, 0, plate([](ODF_PlateAddress& p) { p.SetIndexAddress(17); }), true},
        {"index address 0", 0, 0, plate([](ODF_PlateAddress& p) { p.SetIndexAddress(0); }), false},
        {"index address on a unit", 0, 0, plate([](ODF_PlateAddress& p) { p.SetRowColOrIndex(2, 0, 17); }), false},
        {"index address in a tray", 1, 0, plate([](ODF_PlateAddress& p) { p.SetIndexAddress(17); }), false},
        {"index address in a rack", 0, 1, plate([](ODF_PlateAddress& p) { p.SetIndexAddress(17); }), false},
        {"column alone", 0, 0, plate([](ODF_PlateAddress& p) { p.Set(0, 0, 7); }), false},
        {"row and column", 1, 2, plate([](ODF_PlateAddress& p) { p.Set(1, 3, 4); }), false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const ODF_LocationAddress address(each.tray, each.rack, each.plate);
        EXPECT_EQ(address.globalIndexAddress, each.global);
        EXPECT_EQ(address.plate.ToString(), each.plate.ToString());
        // A copy takes the whole record, flags included.
        ODF_LocationAddress copy;
        copy = address;
        EXPECT_EQ(copy.globalIndexAddress, each.global);
        EXPECT_EQ(copy.ToString(), address.ToString());
    }
}

TEST(ODF_LocationAddressTest, PlateAddressSettersAndGet)
{
    ODF_PlateAddress plate;
    plate.Set(2, 3, 4);
    plate.indexAddress = 8;
    plate.SetIndexAddress(12);
    EXPECT_EQ(plate.ToString(), "U=0,IA=12");
    int32_t unit = -1, row = -1, last = -1;
    plate.Get(unit, row, last);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(last, 12);
    plate.SetRowColOrIndex(5, 6, 7);
    EXPECT_EQ(plate.ToString(), "U=5,R=6,C=7");
    EXPECT_EQ(plate.indexAddress, 0);
    plate.Get(unit, row, last);
    EXPECT_EQ(unit, 5);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(last, 7);
    plate.SetRowColOrIndex(5, 0, 7);
    EXPECT_EQ(plate.ToString(), "U=5,IA=7");
    plate.Clear();
    EXPECT_EQ(plate.ToString(), "U=0,R=0,C=0");
    EXPECT_FALSE(plate.indexAddressed);
    EXPECT_EQ(plate.indexAddress, 0);
}

TEST(ODF_LocationAddressTest, AnIndexAddressedLeftSideComparesIndexAddressesOnly)
{
    ODF_PlateAddress indexed;
    indexed.SetRowColOrIndex(1, 0, 5);
    ODF_PlateAddress otherUnit;
    otherUnit.SetRowColOrIndex(2, 0, 5);
    ODF_PlateAddress rowColumn;
    rowColumn.Set(1, 2, 3);
    ODF_PlateAddress zeroIndex;
    zeroIndex.SetIndexAddress(0);
    ODF_PlateAddress sameGrid;
    sameGrid.Set(1, 2, 3);
    sameGrid.indexAddress = 99;
    struct Case
    {
        const char* name;
        const ODF_PlateAddress& left;
        const ODF_PlateAddress& right;
        bool equal;
    };
    const Case cases[] = {
        {"same index address, other unit", indexed, otherUnit, true},
        {"index address against row and column", indexed, rowColumn, false},
        // The row/column side's index address is 0.
        {"index address 0 against row and column", zeroIndex, rowColumn, true},
        {"row and column against index address 0", rowColumn, zeroIndex, false},
        {"row and column, index addresses differ", rowColumn, sameGrid, true},
        {"row and column against an index-addressed right side", sameGrid, indexed, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.left == each.right, each.equal);
        EXPECT_EQ(each.left != each.right, !each.equal);
    }

    // Whole addresses: tray and rack must agree; the global flag is not compared.
    const ODF_LocationAddress global(0, 0, zeroIndex);
    ODF_LocationAddress a;
    a.SetRowColOrIndex(0, 0, 0, 0, 17);
    ODF_LocationAddress b;
    b.SetRowColOrIndex(0, 0, 4, 0, 17);
    EXPECT_TRUE(a.globalIndexAddress);
    EXPECT_FALSE(b.globalIndexAddress);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.rack = 1;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(global == a);
}

TEST(ODF_LocationAddressTest, PackedNumberLimitsEveryComponentFromAbove)
{
    struct Case
    {
        const char* name;
        int32_t tray, rack, unit, row, column;
        int32_t packed;
    };
    const Case cases[] = {
        {"at the limits", 20, 99, 9, 99, 999, 2099999999},
        {"beyond the limits", 25, 120, 12, 150, 2000, 2099999999},
        {"far beyond", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 2099999999},
        {"below every limit", 19, 98, 8, 98, 998, 1998898998},
        {"negative, within 32 bits", -1, -1, -1, -1, -1, -101101001},
        // -2900000001 does not fit 32 bits: the number keeps the low 32 bits of the 64-bit value.
        {"negative tray", -30, 120, 12, 150, 2000, 1394967295},
        {"most negative", INT32_MIN, 0, 0, 0, 0, 0},
        {"most negative column", 0, 0, 0, 0, INT32_MIN, INT32_MIN},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODF_LocationAddress address;
        address.Set(each.tray, each.rack, each.unit, each.row, each.column);
        EXPECT_EQ(address.ToPackedNumber(), each.packed);
    }
    // An index address takes the last place, with row 0.
    ODF_LocationAddress indexed;
    indexed.SetRowColOrIndex(2, 3, 4, 0, 1500);
    EXPECT_EQ(indexed.ToPackedNumber(), 203400999);
}
