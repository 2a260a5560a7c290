#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const ODF_JsonKey valueKey("value", false);
const ODF_JsonKey listKey("list", false);
const ODF_JsonKey innerKey("inner", false);
const ODF_JsonKey optionalKey("Optional", true);

// Reads the text into a fresh reader.
struct Definition
{
    explicit Definition(const std::string& text)
    {
        reader.AddPiece(text);
        EXPECT_TRUE(reader.Parse()) << text;
    }
    ODF_JsonNode root() { return ODF_JsonNode(reader); }

    ODF_JsonReader reader;
};
} // namespace

TEST(ODF_JsonNodeTest, KeysAreStoredByTheirFlagAndMatchedInAnyCase)
{
    EXPECT_EQ(valueKey.text(), "VALUE");
    EXPECT_EQ(optionalKey.text(), "optional");
    Definition definition(R"({"VaLuE":1,"optional":2})");
    int32_t value = 0;
    EXPECT_TRUE(definition.root().Member(valueKey).ReadInt(value, 0, 0));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(definition.root().Member(optionalKey).ReadInt(value, 0, 0));
    EXPECT_EQ(value, 2);
}

TEST(ODF_JsonNodeTest, AnAbsentMemberLeavesEveryTargetUnchangedWithoutReport)
{
    Definition definition(R"({"other":1})");
    const ODF_JsonNode root = definition.root();
    const ODF_JsonNode missing = root.Member(optionalKey);
    root.Member("other", true);
    int32_t number = 7;
    uint32_t unsignedNumber = 8;
    double real = 2.5;
    float single = 1.5F;
    bool flag = true;
    std::string text = "kept";
    ODF_Vector2D pair{1.0, 2.0};
    EXPECT_FALSE(missing.IsPresent());
    EXPECT_FALSE(missing.ReadInt(number, 0, 10));
    EXPECT_FALSE(missing.ReadUInt(unsignedNumber, 0, 10));
    EXPECT_FALSE(missing.ReadDouble(real, 0.0, 1.0));
    EXPECT_FALSE(missing.ReadFloat(single, 0.0F, 1.0F));
    EXPECT_FALSE(missing.ReadBool(flag));
    EXPECT_FALSE(missing.ReadString(text));
    EXPECT_FALSE(missing.ReadVector2D(pair, 0.0, 1.0));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(unsignedNumber, 8u);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(single, 1.5F);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(pair, (ODF_Vector2D{1.0, 2.0}));
    EXPECT_FALSE(definition.reader.HasErrors());
}

TEST(ODF_JsonNodeTest, TypedReadsCheckTypeAndRange)
{
    struct Case
    {
        const char* json;
        int32_t min;
        int32_t max;
        bool ok;
        int32_t stored;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {R"({"value":5})", 1, 10, true, 5, 0, ""},
        {R"({"value":11})", 1, 10, false, 11, 30516,
         "ERROR: invalid value (range [1, 10 ] ), at { value: 11 }"},
        {R"({"value":-3})", 0, 0, true, -3, 0, ""},
        {R"({"value":99})", 5, 5, true, 99, 0, ""},
        {R"({"value":"5"})", 1, 10, false, -1, 30515,
         "ERROR: invalid value type (expected int ), at { value: \"5\" }"},
        {R"({"value":2.5})", 0, 0, false, -1, 30515,
         "ERROR: invalid value type (expected int ), at { value: 2.5 }"},
        {R"({"value":1e20})", 0, 0, false, -1, 30515,
         "ERROR: invalid value type (expected int ), at { value: 1e+20 }"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.json);
        Definition definition(each.json);
        int32_t value = -1;
        EXPECT_EQ(definition.root().Member(valueKey).ReadInt(value, each.min, each.max), each.ok);
        EXPECT_EQ(value, each.stored);
        EXPECT_EQ(definition.reader.firstErrorCode(), each.code);
        if (each.code != 0)
        {
            ASSERT_EQ(definition.reader.errors().size(), 1u);
            EXPECT_EQ(definition.reader.errors()[0].text, each.text);
        }
    }
}

TEST(ODF_JsonNodeTest, ANumberBeyondTheRangeOfDoubleIsRefused)
{
    Definition definition(R"({"value":1e999})");
    double real = 1.5;
    EXPECT_FALSE(definition.root().Member(valueKey).ReadDouble(real, 0.0, 0.0));
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(definition.reader.firstErrorCode(), 30515);
}

TEST(ODF_JsonNodeTest, MisplacedValuesAreReportedWithTheirPlace)
{
    Definition definition(R"({"list":[1,{"inner":"x"}],"value":3})");
    const ODF_JsonNode root = definition.root();
    double real = 0.0;
    EXPECT_FALSE(root.Member(listKey).Element(1).Member(innerKey).ReadDouble(real, 0.0, 0.0));
    EXPECT_FALSE(root.Member(valueKey).Member(innerKey).IsPresent());
    EXPECT_FALSE(root.Member(valueKey).Element(0).IsPresent());
    EXPECT_FALSE(root.Member(listKey).Element(2).IsPresent());
    EXPECT_FALSE(root.Member(listKey).CheckArraySize(3, 4));
    EXPECT_FALSE(root.Member(listKey).CheckArraySize(0, 1));
    EXPECT_TRUE(root.Member(listKey).CheckArraySize(2, 2));
    const auto& errors = definition.reader.errors();
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0].text,
              "ERROR: invalid value type (expected double ), at { list: [ ... ,#1: { inner: \"x\" } , ...] }");
    EXPECT_EQ(errors[1].code, 30511);
    EXPECT_EQ(errors[2].code, 30512);
    EXPECT_EQ(errors[3].text, "ERROR: array dimension to small (< 3 elements), at { list: [ <JSON_ARRAY> ] }");
    EXPECT_EQ(errors[4].text, "ERROR: array dimension to small (< 3 elements), at { list: [ <JSON_ARRAY> ] }");
    EXPECT_EQ(errors[5].text, "ERROR: array dimension to large (> 1 elements), at { list: [ <JSON_ARRAY> ] }");
}

TEST(ODF_JsonNodeTest, PlanarVectorsHaveBoundsPerComponent)
{
    Definition definition(R"({"value":[5, -5, 99]})");
    ODF_Vector2D pair;
    EXPECT_FALSE(definition.root().Member(valueKey).ReadVector2D(pair, ODF_Vector2D{0, -10}, ODF_Vector2D{4, 0}));
    EXPECT_EQ(pair, (ODF_Vector2D{5.0, -5.0}));
    ASSERT_EQ(definition.reader.errors().size(), 1u);
    EXPECT_EQ(definition.reader.errors()[0].text,
              "ERROR: invalid value (range [0, 4 ] ), at { value: [ ... ,#0: 5 , ...] }");
}

TEST(ODF_JsonNodeTest, ATextThatIsNoJsonReportsItsPosition)
{
    ODF_JsonReader reader;
    reader.AddPiece(R"({"value": x})");
    EXPECT_FALSE(reader.Parse());
    EXPECT_EQ(reader.firstErrorCode(), 30504);
    ASSERT_EQ(reader.errors().size(), 1u);
    EXPECT_EQ(reader.errors()[0].text, R"(JSON-error (JSON-syntax) at line 0, column 10: {"value": ERROR>x})");
    EXPECT_FALSE(ODF_JsonNode(reader).IsPresent());
}
