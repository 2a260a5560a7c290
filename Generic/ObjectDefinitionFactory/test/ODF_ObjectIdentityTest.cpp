#include "CAVariant.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_ObjectIdentity.h"

#include <gtest/gtest.h>

#include <string>

TEST(ODF_ObjectIdentityTest, VolumeAndTypeNameAreLowerCasedTheNameKeyIsKept)
{
    ODF_ObjectIdentity identity("User", "MyPlate", "SBSPlate", 2, 7);
    EXPECT_EQ(identity.GetDbVolume(), "user");
    EXPECT_EQ(identity.GetNameKey(), "MyPlate");
    EXPECT_EQ(identity.GetTypeName(), "sbsplate");
    identity.SetVolume("DEFAULT", 1);
    EXPECT_EQ(identity.GetDbVolume(), "default");
    EXPECT_EQ(identity.GetVolumeIndex(), 1u);
    EXPECT_EQ(identity.GetObjectNumber(), 7u);
    identity.SetDbVolume("X");
    identity.SetTypeName("Plate");
    identity.SetNameKey("Other");
    EXPECT_EQ(identity.GetDbVolume(), "x");
    EXPECT_EQ(identity.GetTypeName(), "plate");
    EXPECT_EQ(identity.GetNameKey(), "Other");
    const ODF_ObjectIdentity two("Vol", "Key");
    EXPECT_EQ(two.GetDbVolume(), "vol");
    EXPECT_EQ(two.GetTypeName(), "");
    EXPECT_EQ(ODF_ObjectIdentity("Key").GetNameKey(), "Key");
}

TEST(ODF_ObjectIdentityTest, AWildcardHasNothingSet)
{
    struct Case
    {
        const char* name;
        ODF_ObjectIdentity identity;
        bool wildcard;
    };
    ODF_ObjectIdentity cookieOnly;
    cookieOnly.SetUserCookie("cookie");
    ODF_ObjectIdentity volumeIndex;
    volumeIndex.SetObjectId(1, 0);
    ODF_ObjectIdentity objectNumber;
    objectNumber.SetObjectId(0, 1);
    const Case cases[] = {
        {"empty", ODF_ObjectIdentity(), true},
        {"question marks", ODF_ObjectIdentity("?", "?", "?"), true},
        {"a user cookie only", cookieOnly, true},
        {"two question marks", ODF_ObjectIdentity("?", "??", "?"), false},
        {"a volume", ODF_ObjectIdentity("v", "?", "?"), false},
        {"a type", ODF_ObjectIdentity("?", "?", "t"), false},
        {"a volume index", volumeIndex, false},
        {"an object number", objectNumber, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.identity.IsWildcard(), each.wildcard);
    }
}

TEST(ODF_ObjectIdentityTest, ComparisonsIgnoreTheUserCookie)
{
    ODF_ObjectIdentity one("v", "n", "t", 1, 2);
    ODF_ObjectIdentity other = one;
    other.SetUserCookie("different");
    EXPECT_TRUE(one == other);
    EXPECT_FALSE(one != other);
    EXPECT_FALSE(one < other);
    EXPECT_FALSE(other < one);
    // Each pair is in ascending order: texts byte by byte, then the words as unsigned numbers.
    const ODF_ObjectIdentity ascending[][2] = {
        {ODF_ObjectIdentity("a", "z", "z", 9, 9), ODF_ObjectIdentity("b", "a", "a", 0, 0)},
        {ODF_ObjectIdentity("a", "B", "z", 9, 9), ODF_ObjectIdentity("a", "a", "a", 0, 0)},
        {ODF_ObjectIdentity("a", "a", "a", 9, 9), ODF_ObjectIdentity("a", "a", "b", 0, 0)},
        {ODF_ObjectIdentity("a", "a", "a", 1, 9), ODF_ObjectIdentity("a", "a", "a", 0x80000000u, 0)},
        {ODF_ObjectIdentity("a", "a", "a", 1, 1), ODF_ObjectIdentity("a", "a", "a", 1, 0xFFFFFFFFu)},
    };
    for (const auto& pair : ascending)
    {
        SCOPED_TRACE(pair[1].GetNameKey() + pair[1].GetTypeName());
        EXPECT_TRUE(pair[0] < pair[1]);
        EXPECT_FALSE(pair[1] < pair[0]);
        EXPECT_TRUE(pair[0] != pair[1]);
    }
    EXPECT_FALSE(one.IsSameNameKey(ODF_ObjectIdentity("v", "N", "t", 1, 2)));
    EXPECT_TRUE(one.IsSameDbVolume(ODF_ObjectIdentity("V", "x")));
}

TEST(ODF_ObjectIdentityTest, TheIdentityTextWritesRequiredKeysInUpperCase)
{
    ODF_ObjectIdentity identity("Default", "MyPlate", "sbsplate", 4, 3);
    identity.SetUserCookie("c");
    EXPECT_EQ(identity.ToJSONText(),
              R"({".KEYS":{"NAMEKEY":"MyPlate","TYPENAME":"sbsplate","dbvolume":"default","objectid":3,"usercookie":"c"}})");
}

TEST(ODF_ObjectIdentityTest, ReadingTakesNameTypeAndCookieOnly)
{
    struct Case
    {
        const char* json;
        const char* namekey;
        const char* typeName;
        const char* cookie;
        int32_t code;
    };
    const Case cases[] = {
        {R"({".keys":{"dbvolume":"X","NameKey":"MyPlate","TypeName":"SBSPlate","objectid":7,"usercookie":"c"}})",
         "MyPlate", "sbsplate", "c", 0},
        {R"({".KEYS":{"namekey":"p","typename":"plate"}})", "p", "plate", "", 0},
        {R"({".keys":{"namekey":5,"typename":"plate"}})", "", "plate", "", 30515},
        {R"({".keys":{"typename":"plate"}})", "", "plate", "", 30510},
        {R"({"other":1})", "", "", "", 30510},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.json);
        ODF_JsonReader reader;
        reader.AddPiece(each.json);
        ASSERT_TRUE(reader.Parse());
        ODF_ObjectIdentity identity;
        {
            ODF_JsonNode root(reader);
            root.DisableUnknownKeyCheck();
            identity = ODF_ObjectIdentity::FromJson(root);
        }
        EXPECT_EQ(identity.GetNameKey(), each.namekey);
        EXPECT_EQ(identity.GetTypeName(), each.typeName);
        EXPECT_EQ(identity.GetUserCookie(), each.cookie);
        EXPECT_EQ(identity.GetDbVolume(), "");
        EXPECT_EQ(identity.GetVolumeIndex(), 0u);
        EXPECT_EQ(identity.GetObjectNumber(), 0u);
        EXPECT_EQ(reader.firstErrorCode(), each.code);
        EXPECT_FALSE(reader.HasWarnings()) << reader.warnings()[0].text;
    }
}
