#include "TagField.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Encode(const TagField& field)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(field.GetStreamSize()));
    EXPECT_EQ(0, field.WriteStream(bytes.data(), static_cast<int32_t>(bytes.size())));
    return bytes;
}

TagField FromText(int32_t width, const char* name, const char* type, const std::string& value, int32_t expected = 0)
{
    TagField field(width);
    field.SetName(name);
    EXPECT_EQ(expected, field.SetFromText(type, value)) << type << " " << value;
    return field;
}

uint8_t* Copy(const std::vector<uint8_t>& bytes)
{
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}
}  // namespace

TEST(TagFieldTest, EncodingFollowsTheLengthWidthAndTheTypesByteOrder)
{
    const struct
    {
        int32_t width;
        const char* type;
        const char* value;
        std::vector<uint8_t> encoded;
    } cases[] = {
        {2, "UL", "1", {0x54, 0x31, 4, 0, 4, 0, 0, 0, 1}},
        {1, "UL", "1", {0x54, 0x31, 4, 4, 0, 0, 0, 1}},
        {1, "FL", "1", {0x54, 0x31, 6, 4, 0x00, 0x00, 0x80, 0x3F}},  // floats stay little-endian
        {1, "US", "0x1234, 5", {0x54, 0x31, 2, 4, 0x12, 0x34, 0, 5}},
        {1, "CH", "-1", {0x54, 0x31, 1, 1, 0xFF}},
        {2, "ST", "", {0x54, 0x31, 8, 0, 1, 0}},  // an empty text is one zero byte
        {1, "ST", "ab", {0x54, 0x31, 8, 2, 'a', 'b'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        const TagField field = FromText(c.width, "T1", c.type, c.value);
        EXPECT_EQ(c.encoded, Encode(field));
        TagField back(c.width);
        ASSERT_EQ(0, back.ReadStream(c.encoded.data(), static_cast<int32_t>(c.encoded.size())));
        EXPECT_TRUE(back.Equals(field));
    }
}

TEST(TagFieldTest, TextValuesParseAndPrintElementWise)
{
    std::string type;
    std::string value;
    ASSERT_EQ(0, FromText(2, "LO", "LO", "1, -2,0x10").ToText(type, value));
    EXPECT_EQ("LO", type);
    EXPECT_EQ("1,-2,16", value);
    ASSERT_EQ(0, FromText(2, "DB", "DB", "3.14159265358979").ToText(type, value));
    EXPECT_EQ("3.1415927", value);
    const struct
    {
        const char* type;
        const char* value;
        int32_t expected;
    } refused[] = {
        {"XX", "1", 612}, {"ul", "1", 612}, {"FL", "abc", 614}, {"UC", "", 614}, {"UL", "-1", 614}, {"SH", "1,x", 614},
    };
    for (const auto& c : refused)
    {
        TagField field = FromText(2, "AB", "UL", "7");
        EXPECT_EQ(c.expected, field.SetFromText(c.type, c.value)) << c.type << " " << c.value;
        ASSERT_EQ(0, field.ToText(type, value));
        EXPECT_EQ("UL 7", type + " " + value) << "a refused value leaves the field as it was";
    }
}

TEST(TagFieldTest, ASizeTheLengthWidthCannotHoldIsRefused)
{
    // One byte of length holds at most 255 bytes; a larger field would corrupt the image.
    TagField narrow(1);
    narrow.SetName("BG");
    EXPECT_EQ(614, narrow.SetData(8, Copy(std::vector<uint8_t>(256, 'x')), 256));
    EXPECT_EQ(614, narrow.SetFromText("ST", std::string(256, 'x')));
    EXPECT_EQ(0, narrow.SetFromText("ST", std::string(255, 'x')));
    TagField wide(2);
    wide.SetName("BG");
    EXPECT_EQ(0, wide.SetData(8, Copy(std::vector<uint8_t>(256, 'x')), 256));
    EXPECT_EQ(256 + 5, wide.GetStreamSize());
}

TEST(TagFieldTest, DataIsCheckedAgainstItsType)
{
    TagField field(2);
    EXPECT_EQ(614, field.SetData(4, nullptr, 4));
    EXPECT_EQ(612, field.SetData(9, Copy({1, 2}), 2));
    EXPECT_EQ(614, field.SetData(2, Copy({1, 2, 3}), 3));
    EXPECT_EQ(0, field.SetData(2, Copy({1, 2, 3, 4}), 4));
    int32_t code = -1;
    uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(0, field.GetData(code, data, size));
    EXPECT_EQ(2, code);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(data, data + size));
    std::free(data);
}

TEST(TagFieldTest, BrokenStreamsAreRefused)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t expected;
    } cases[] = {
        {"shorter than a header", {0x54, 0x31, 4, 0}, 614},
        {"name not alphanumeric", {0x54, '-', 4, 0, 4, 0, 0, 0, 1}, 613},
        {"length 0", {0x54, 0x31, 4, 0, 0, 0, 0, 0, 1}, 614},
        {"length past the end", {0x54, 0x31, 4, 0, 5, 0, 0, 0, 1}, 614},
        {"length not a multiple of the element", {0x54, 0x31, 4, 0, 3, 0, 0, 1}, 614},
    };
    for (const auto& c : cases)
    {
        TagField field(2);
        EXPECT_EQ(c.expected, field.ReadStream(c.bytes.data(), static_cast<int32_t>(c.bytes.size()))) << c.what;
    }
    TagField field = FromText(2, "T1", "UL", "1");
    uint8_t room[8];
    EXPECT_EQ(617, field.WriteStream(room, sizeof room));
    EXPECT_EQ(615, field.WriteStream(nullptr, 9));
}
