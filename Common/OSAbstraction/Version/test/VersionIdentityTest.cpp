#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(VersionIdentityTest, ProductSerialAndModuleIdFormats)
{
    const struct
    {
        std::string text;
        bool product;
        bool serial;
        bool moduleId;
    } cases[] = {
        {"P5112K", true, false, false},
        {"A1234B", true, false, false},
        {"PxxzzK", false, false, false},
        {"P5112", false, false, false},
        {"P5112KX", false, false, false},
        {"15112K", false, false, false},
        {"P51121", false, false, false},
        {"QXA0000000", false, true, false},
        {"qx12312345", false, true, false},
        {"QXA00A0000", false, false, false},
        {"Q1A0000000", false, false, false},
        {"QXA-000000", false, false, false},
        {"QXA000000", false, false, false},
        {"P5112K:QXA0000000", false, false, true},
        {"P5112K QXA0000000", false, false, false},
        {"P5112K:QXA000000X", false, false, false},
        {"PxxzzK:QXA0000000", false, false, false},
        {"P5112K:QXA00000000", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.product, VersionInfo::IsValidProductNumber(c.text)) << c.text;
        EXPECT_EQ(c.serial, VersionInfo::IsValidSerialNumber(c.text)) << c.text;
        EXPECT_EQ(c.moduleId, VersionInfo::IsValidModuleId(c.text)) << c.text;
    }
}

TEST(VersionIdentityTest, UniqueIdFromTypeAndSerial)
{
    const struct
    {
        std::string type;
        std::string serial;
        uint32_t id;
    } cases[] = {
        {"P5112K", "QX12312345", 1112012345u},
        {"P5112", "QX12312345", 12345u},          // a short type counts as "00000"
        {"P5112K", "1234", 1112000000u},          // a short serial too
        {"", "", 0u},
        {"P7999K", "QXA0099999", 3999099999u},    // the first digit is cut to 0..3, so the id fits
        {"PABCKA", "QXAKABab", 120000123u},       // letters: "A" 0, "B" 1, "C" 2, "K" 0, "a" 2, "b" 3
        {"P5112K", "QX123-1234", 1112061234u},    // "-" (45): (45 - 65) mod 256 = 236, hence 6
        {"P1\xC1" "000", "QXA0000000", 1800000000u},  // 193: 128, hence 8
        {"P5112K-R", "QX12312345", 1112012345u},  // the type's characters 2 to 6 only
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, VersionInfo::MakeUniqueId(c.type, c.serial)) << c.type << " " << c.serial;
}

TEST(VersionIdentityTest, FieldsAndTokens)
{
    std::string value = "stale";
    EXPECT_TRUE(VersionInfo::ExtractField("MAIN=B.01.02,TARGET=LC,OPTION=A|B", "TARGET=", ',', value));
    EXPECT_EQ("LC", value);
    EXPECT_TRUE(VersionInfo::ExtractField("MAIN=B.01.02,OPTION=A|B", "OPTION=", ',', value));
    EXPECT_EQ("A|B", value);
    EXPECT_TRUE(VersionInfo::ExtractField("TARGET=,MAIN=1", "TARGET=", ',', value));
    EXPECT_EQ("", value);
    EXPECT_FALSE(VersionInfo::ExtractField("MAIN=1", "TARGET=", ',', value));
    EXPECT_EQ("", value);
    // The first occurrence of the key counts, even inside another key.
    EXPECT_TRUE(VersionInfo::ExtractField("XMAIN=1,MAIN=2", "MAIN=", ',', value));
    EXPECT_EQ("1", value);

    const struct
    {
        std::string list;
        std::string required;
        bool contained;
    } cases[] = {
        {"A|B:C", "", true},
        {"", "", true},
        {"A|B:C", "C|A", true},
        {"A|B:C", "A|D", false},
        {"AB|C", "A", false},
        {"", "A", false},
        {"A B", "B||A", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.contained, VersionInfo::ContainsAllTokens(c.list, c.required, " |:")) << c.list << " / " << c.required;
}
