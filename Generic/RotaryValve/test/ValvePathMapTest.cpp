/*
 * Checks the conversions of a path-to-position map to and from a 64-byte image and a JSON text. In
 * the image, path p has byte p - 1 and a zero byte means no entry.
 */
#include "ValvePathMap.h"

#include <gtest/gtest.h>

namespace
{
using Map = ValvePathMap::Map;

TEST(ValvePathMapTest, AnImageByteAboveSixteenEmptiesTheWholeMap)
{
    ValvePathMap::Image image{};
    image[0] = 3;
    image[63] = 16;
    EXPECT_EQ((Map{{1, 3}, {64, 16}}), ValvePathMap::fromImage(image));
    // One byte above 16 discards the valid entries too, and fromImage also zeroes the caller's
    // image.
    image[10] = 17;
    EXPECT_EQ(Map{}, ValvePathMap::fromImage(image));
    EXPECT_EQ(ValvePathMap::Image{}, image);
}

TEST(ValvePathMapTest, AnUnchangedMapLeavesTheImageAsItIs)
{
    ValvePathMap::Image image{};
    EXPECT_TRUE(ValvePathMap::toImage({{2, 5}, {64, 1}}, image));
    EXPECT_EQ(5, image[1]);
    EXPECT_EQ(1, image[63]);
    // The result tells whether the image changed, so writing the same map again gives false.
    EXPECT_FALSE(ValvePathMap::toImage({{2, 5}, {64, 1}}, image));
    EXPECT_TRUE(ValvePathMap::toImage({}, image));
    EXPECT_EQ(ValvePathMap::Image{}, image);
}

TEST(ValvePathMapTest, TextsGiveTheMapOrTheReplyCodeOfTheirFirstFault)
{
    struct Case
    {
        const char* text;
        uint16_t code;
        Map map;
    };
    // Paths and positions pair up by index, and positions may go up to the 6 passed below. Path
    // 300 has to be refused before any narrowing, as its low eight bits would give the valid path
    // 44.
    const Case cases[] = {
        {"", 0, {}},
        {R"({"Path":[3,1],"Position":[2,6]})", 0, {{1, 6}, {3, 2}}},
        {R"({"Path":[],"Position":[]})", ValvePathMap::REPLY_NOT_PARSABLE, {}},
        {R"({"Path":[1]})", ValvePathMap::REPLY_NOT_PARSABLE, {}},
        {R"([1,2])", ValvePathMap::REPLY_NOT_PARSABLE, {}},
        {R"({"Path":["a"],"Position":[1]})", ValvePathMap::REPLY_NOT_PARSABLE, {}},
        {R"({"Path":[0],"Position":[1]})", ValvePathMap::REPLY_BAD_PATH, {}},
        {R"({"Path":[65],"Position":[1]})", ValvePathMap::REPLY_BAD_PATH, {}},
        // In map order: path 2's position fails before path 65.
        {R"({"Path":[65,2],"Position":[1,9]})", ValvePathMap::REPLY_BAD_POSITION, {}},
        {R"({"Path":[300],"Position":[1]})", ValvePathMap::REPLY_BAD_PATH, {}},
    };
    for (const Case& c : cases)
    {
        // Starts with an entry so that a call leaving old content behind is noticed: empty and
        // faulty texts must both clear the map.
        Map map{{9, 9}};
        EXPECT_EQ(c.code, ValvePathMap::fromText(c.text, 6, map)) << c.text;
        EXPECT_EQ(c.map, map) << c.text;
    }
}

TEST(ValvePathMapTest, TheTextOfAMapReadsBackAsTheSameMap)
{
    const Map map{{1, 2}, {7, 6}, {64, 1}};
    const std::string text = ValvePathMap::toText(map);
    EXPECT_EQ(R"({"Path":[1,7,64],"Position":[2,6,1]})", text);
    Map back;
    EXPECT_EQ(0, ValvePathMap::fromText(text, 6, back));
    EXPECT_EQ(map, back);
    EXPECT_EQ("", ValvePathMap::toText({}));
}
}  // namespace
