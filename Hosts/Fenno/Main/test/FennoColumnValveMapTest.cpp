/*
 * Checks the byte layout of a stored valve map and the lookups on its positions. The block holds
 * three fixed fields in a row: 16 bytes of valve type, 8 positions of one byte each and 32 bytes
 * of description. Texts are cut or zero-padded to their field, and both lookups count places from
 * 1 and answer 0 for none.
 */
#include "FennoColumnValveMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using Positions = FennoColumnValveMap::Positions;

TEST(FennoColumnValveMapTest, TheBlockHoldsTheTypeThePositionsAndTheDescriptionZeroPadded)
{
    const FennoColumnValveMap map("AB", Positions{1, 2, 0, 0, 5, 6, 7, 255}, "xyz");
    FennoColumnValveMap::Bytes expected = {};
    expected[0] = 'A';
    expected[1] = 'B';
    const Positions positions = {1, 2, 0, 0, 5, 6, 7, 255};
    // The positions start right after the 16 bytes of the type, and the description follows at 16
    // + 8 = 24.
    std::copy(positions.begin(), positions.end(), expected.begin() + 16);
    expected[24] = 'x';
    expected[25] = 'y';
    expected[26] = 'z';
    EXPECT_EQ(expected, map.bytes());
    EXPECT_EQ("AB", map.valveType());
    EXPECT_EQ(positions, map.positions());
    EXPECT_EQ("xyz", map.description());
    // Never written: all zero, empty texts.
    EXPECT_EQ("", FennoColumnValveMap().valveType());
    EXPECT_EQ("", FennoColumnValveMap().description());
}

// A text that fills its field has no zero byte: the read ends at the field, not in the positions or
// beyond the block.
TEST(FennoColumnValveMapTest, EachTextIsReadWithinItsOwnField)
{
    // The lengths step over the field size: 15 leaves one zero byte, 16 fills the type exactly and
    // 17 loses its last character. The strings with a zero inside are given their length, as the
    // literal alone would end at that zero.
    const struct
    {
        std::string type;
        std::string description;
        std::string typeRead;
        std::string descriptionRead;
    } cases[] = {
        {"", "", "", ""},
        {"A", "d", "A", "d"},
        {std::string(15, 'T'), std::string(31, 'D'), std::string(15, 'T'), std::string(31, 'D')},
        {std::string(16, 'T'), std::string(32, 'D'), std::string(16, 'T'), std::string(32, 'D')},
        // Longer texts are cut to their fields.
        {std::string(17, 'T'), std::string(40, 'D'), std::string(16, 'T'), std::string(32, 'D')},
        // A zero byte inside ends the text.
        {std::string("AB\0CD", 5), std::string("x\0y", 3), "AB", "x"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type + "/" + each.description);
        const FennoColumnValveMap map(each.type, Positions{9, 9, 9, 9, 9, 9, 9, 9}, each.description);
        EXPECT_EQ(each.typeRead, map.valveType());
        EXPECT_EQ(each.descriptionRead, map.description());
        // The nines lie directly behind the type field, so a text written past its end would show
        // up here.
        EXPECT_EQ((Positions{9, 9, 9, 9, 9, 9, 9, 9}), map.positions());
    }
    // A block read from memory with no zero byte at all.
    FennoColumnValveMap full;
    full.bytes().fill('Z');
    EXPECT_EQ(std::string(16, 'Z'), full.valveType());
    EXPECT_EQ(std::string(32, 'Z'), full.description());
}

TEST(FennoColumnValveMapTest, APositionGivenToTwoPlacesIsFoundAndZeroMayRepeat)
{
    // The answer is the later place of the first repetition met from the left: in 1, 2, 0, 2, 0, 1
    // place 4 repeats place 2 before place 6 repeats place 1, so it is 4.
    const struct
    {
        Positions positions;
        int32_t repeated;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {{0, 3, 0, 0, 0, 0, 0, 0}, 0},
        {{3, 3, 0, 0, 0, 0, 0, 0}, 2},
        {{0, 3, 0, 0, 0, 0, 0, 3}, 8},
        {{1, 2, 0, 2, 0, 1, 0, 0}, 4},
        {{255, 0, 0, 0, 0, 0, 0, 255}, 8},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(each.positions));
        EXPECT_EQ(each.repeated, FennoColumnValveMap::repeatedPlace(each.positions));
    }
}

TEST(FennoColumnValveMapTest, ThePlaceOfAPositionIsTheFirstThatTakesIt)
{
    // Position 0 marks a place without a valve position, so looking it up gives 0 and not place 1,
    // although the first entry is 0.
    const Positions positions = {0, 4, 0, 2, 0, 0, 9, 0};
    const struct
    {
        uint8_t position;
        int32_t place;
    } cases[] = {{0, 0}, {4, 2}, {2, 4}, {9, 7}, {1, 0}, {255, 0}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(int{each.position});
        EXPECT_EQ(each.place, FennoColumnValveMap::placeOf(positions, each.position));
    }
}
}  // namespace
