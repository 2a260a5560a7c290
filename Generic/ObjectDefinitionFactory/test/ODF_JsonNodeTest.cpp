/*
 * Drives ODF_JsonNode over small JSON texts and checks what its typed reads return, store and
 * report. Most tests parse a text into a Definition, walk from root() through Member and Element,
 * and then look at the errors and warnings that the nodes have written into the shared reader. The
 * reader must therefore outlive its nodes. Destruction counts too: a node that views an object
 * then warns of members nobody looked up, so several tests close a block before they check the
 * warnings, or switch that check off.
 */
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
// The flag true lets the member be absent without an error.
const ODF_JsonKey optionalKey("Optional", true);

// Reads the text into a fresh reader.
struct Definition
{
    explicit Definition(const std::string& text)
    {
        reader.AddPiece(text);
        // A fatal gtest assertion cannot be used in a constructor, so a text that fails to parse
        // is recorded here and the test goes on.
        EXPECT_TRUE(reader.Parse()) << text;
    }
    // Each call makes a new node. A temporary one is destroyed at the end of the full expression,
    // and its check for members not looked up runs there.
    ODF_JsonNode root() { return ODF_JsonNode(reader); }

    ODF_JsonReader reader;
};
} // namespace

TEST(ODF_JsonNodeTest, KeysAreStoredByTheirFlagAndMatchedInAnyCase)
{
    // The flag also sets the stored spelling: false gives upper case, true gives lower case.
    // Reports print keys in lower case whatever the flag, as the texts in later tests show.
    EXPECT_EQ(valueKey.text(), "VALUE");
    EXPECT_EQ(optionalKey.text(), "optional");
    // Neither spelling has to agree with the text: "VaLuE" is found through the stored "VALUE".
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
    // Looked up only to mark the member as known, so that root adds no warning about it at
    // destruction.
    root.Member("other", true);
    // Some of the starting values lie outside the bounds passed below, such as 2.5 against 0 to 1,
    // so a read that clamped its target or stored a default would be noticed.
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
        // What the target holds after the read, also when the read returns false.
        int32_t stored;
        // 0 stands for no error; the text is then not compared.
        int32_t code;
        const char* text;
    };
    // Equal bounds switch the range check off: -3 passes with 0 and 0, and 99 passes with 5 and 5.
    // A number of the right type but out of range is still stored, so 11 against 1 to 10 returns
    // false and leaves 11 in the target. A wrong type leaves the earlier -1. 2.5 and 1e20 count as
    // wrong types, since neither is a value of int32_t.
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
            // Fatal, because the next line indexes the list and must not run when it is empty.
            ASSERT_EQ(definition.reader.errors().size(), 1u);
            EXPECT_EQ(definition.reader.errors()[0].text, each.text);
        }
    }
}

TEST(ODF_JsonNodeTest, ANumberBeyondTheRangeOfDoubleIsRefused)
{
    // The text is valid JSON and parses, but no finite double holds 1e999. The read refuses it
    // with the type code 30515, not the range code 30516, and leaves the target alone.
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
    // The place in the report is built from the whole chain of lookups: the member list, index 1
    // in it, then the member inner with its value.
    EXPECT_FALSE(root.Member(listKey).Element(1).Member(innerKey).ReadDouble(real, 0.0, 0.0));
    // A failed lookup reports once and returns an absent node instead of throwing, so calls can be
    // chained. The member value is the number 3, hence 30511 for a member and 30512 for an
    // element.
    EXPECT_FALSE(root.Member(valueKey).Member(innerKey).IsPresent());
    EXPECT_FALSE(root.Member(valueKey).Element(0).IsPresent());
    // Index 2 needs three elements and the list has two, so the report names 3 as the lower limit,
    // just as CheckArraySize(3, 4) does next.
    EXPECT_FALSE(root.Member(listKey).Element(2).IsPresent());
    EXPECT_FALSE(root.Member(listKey).CheckArraySize(3, 4));
    EXPECT_FALSE(root.Member(listKey).CheckArraySize(0, 1));
    // Both limits are inclusive, and a size that fits adds no report.
    EXPECT_TRUE(root.Member(listKey).CheckArraySize(2, 2));
    const auto& errors = definition.reader.errors();
    // Errors keep the order of the calls, so each index below belongs to one of the six failing
    // calls above.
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
    // The third element is ignored: an array longer than two raises no size error.
    Definition definition(R"({"value":[5, -5, 99]})");
    ODF_Vector2D pair;
    // This overload takes the lower and then the upper bounds as vectors, so the first element
    // must lie in 0 to 4 and the second in -10 to 0. 5 breaks its bounds and -5 keeps them; both
    // are stored although the read returns false.
    EXPECT_FALSE(definition.root().Member(valueKey).ReadVector2D(pair, ODF_Vector2D{0, -10}, ODF_Vector2D{4, 0}));
    EXPECT_EQ(pair, (ODF_Vector2D{5.0, -5.0}));
    ASSERT_EQ(definition.reader.errors().size(), 1u);
    EXPECT_EQ(definition.reader.errors()[0].text,
              "ERROR: invalid value (range [0, 4 ] ), at { value: [ ... ,#0: 5 , ...] }");
}

TEST(ODF_JsonNodeTest, ATextThatIsNoJsonReportsItsPosition)
{
    // A bare reader, because Definition expects the parse to succeed.
    ODF_JsonReader reader;
    reader.AddPiece(R"({"value": x})");
    EXPECT_FALSE(reader.Parse());
    EXPECT_EQ(reader.firstErrorCode(), 30504);
    ASSERT_EQ(reader.errors().size(), 1u);
    // Columns count from 0: the x stands at index 10, after the blank at index 9, and the marker
    // goes directly in front of it.
    EXPECT_EQ(reader.errors()[0].text, R"(JSON-error (JSON-syntax) at line 0, column 10: {"value": ERROR>x})");
    // The root value stays empty after a failed parse, so a node on it counts as absent.
    EXPECT_FALSE(ODF_JsonNode(reader).IsPresent());
}

TEST(ODF_JsonNodeTest, EachReportHasItsCodeAndTextWithThePlace)
{
    Definition definition(R"({"value":5,"list":[1,"x"],"inner":{"deep":2.5}})");
    const ODF_JsonNode root = definition.root();
    const ODF_JsonNode value = root.Member(valueKey);
    const ODF_JsonNode list = root.Member(listKey);
    const ODF_JsonNode inner = root.Member(innerKey);
    struct Case
    {
        // A plain function pointer, so the lambdas below cannot capture anything and get the three
        // nodes as arguments.
        void (*report)(const ODF_JsonNode& value, const ODF_JsonNode& list, const ODF_JsonNode& inner);
        int32_t code;
        const char* text;
    };
    // Each entry must make exactly one report. The place text depends on the node: a number or
    // string shows its value, an object or array only a placeholder, and an element its index
    // between dots. The looked-up key "Missing" is printed in lower case.
    const Case cases[] = {
        {[](const ODF_JsonNode&, const ODF_JsonNode&, const ODF_JsonNode& inner) { inner.Member("Missing", false); },
         30510, R"(ERROR: key-value pair "missing" missing, at { inner: { <JSON_OBJECT> } })"},
        {[](const ODF_JsonNode& value, const ODF_JsonNode&, const ODF_JsonNode&) { value.Member("x", true); }, 30511,
         "ERROR: object was expected, at { value: 5 }"},
        {[](const ODF_JsonNode&, const ODF_JsonNode&, const ODF_JsonNode& inner) { inner.Element(0); }, 30512,
         "ERROR: array was expected, at { inner: { <JSON_OBJECT> } }"},
        {[](const ODF_JsonNode&, const ODF_JsonNode& list, const ODF_JsonNode&) { list.Element(2); }, 30513,
         "ERROR: array dimension to small (< 3 elements), at { list: [ <JSON_ARRAY> ] }"},
        {[](const ODF_JsonNode&, const ODF_JsonNode& list, const ODF_JsonNode&) { list.ReportArrayTooLarge(1); },
         30514, "ERROR: array dimension to large (> 1 elements), at { list: [ <JSON_ARRAY> ] }"},
        {[](const ODF_JsonNode&, const ODF_JsonNode& list, const ODF_JsonNode&) {
             bool flag = false;
             // ReadBool accepts numbers, but element 1 is a string.
             list.Element(1).ReadBool(flag);
         },
         30515, R"(ERROR: invalid value type (expected bool ), at { list: [ ... ,#1: "x" , ...] })"},
        {[](const ODF_JsonNode&, const ODF_JsonNode&, const ODF_JsonNode& inner) {
             float number = 0.0F;
             // 2.5 lies above the upper bound 2, which makes this a range error and not a type
             // error.
             inner.Member("deep", false).ReadFloat(number, 0.0F, 2.0F);
         },
         30516, "ERROR: invalid value (range [0, 2 ] ), at { inner: { deep: 2.5 } }"},
        {[](const ODF_JsonNode& value, const ODF_JsonNode&, const ODF_JsonNode&) { value.ReportInvalidEnum("1, 2 or 3"); },
         30517, "ERROR: invalid enumeration value (allowed 1, 2 or 3 ), at { value: 5 }"},
        {[](const ODF_JsonNode& value, const ODF_JsonNode&, const ODF_JsonNode&) { value.ReportOutOfRange(0, 1e6); },
         30516, "ERROR: invalid value (range [0, 1e+06 ] ), at { value: 5 }"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.text);
        // The reader gathers errors over the whole loop, so each pass checks that one was added
        // and then looks at the last.
        const size_t before = definition.reader.errors().size();
        each.report(value, list, inner);
        ASSERT_EQ(definition.reader.errors().size(), before + 1);
        EXPECT_EQ(definition.reader.errors().back().code, each.code);
        EXPECT_EQ(definition.reader.errors().back().text, each.text);
    }
    // Warnings go to a list of their own, with another prefix but the same form of place text.
    inner.Warning(30518, "a note");
    EXPECT_EQ(definition.reader.warnings().back().text, "Warning: a note, at { inner: { <JSON_OBJECT> } }");
}

TEST(ODF_JsonNodeTest, AbsentNodesReportWhatIsLookedUpInThem)
{
    Definition definition(R"({"value":1})");
    {
        // Root lives in a block of its own, so anything it warns of at destruction is already in
        // the reader when the lists are checked.
        const ODF_JsonNode root = definition.root();
        root.Member(valueKey);
        const ODF_JsonNode missing = root.Member(optionalKey);
        ODF_Vector2I pair{3, 4};
        // On an absent node this read adds two equal array errors and keeps the pair, whereas
        // ReadVector2D in the earlier test adds none. Equal bounds do not silence them.
        EXPECT_FALSE(missing.ReadVector2I(pair, 0, 0));
        EXPECT_EQ(pair, (ODF_Vector2I{3, 4}));
        // Looking up a member in an absent node is an error too, and makes the third report.
        missing.Member(innerKey);
    }
    const auto& errors = definition.reader.errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].text, "ERROR: array was expected, at { optional: <MISSING_JSON_VALUE> }");
    EXPECT_EQ(errors[1].text, errors[0].text);
    EXPECT_EQ(errors[2].text, "ERROR: object was expected, at { optional: <MISSING_JSON_VALUE> }");
    EXPECT_FALSE(definition.reader.HasWarnings());
}

TEST(ODF_JsonNodeTest, MembersNeverLookedUpAreWarnedOfAtDestructionInNameOrder)
{
    Definition definition(R"({"zeta":0,"Depth":"x","EXTRA":2,"alpha":{"b":1,"a":2}})");
    {
        const ODF_JsonNode root = definition.root();
        double depth = 0.0;
        // The lookup alone marks "Depth" as known; that the read then fails on "x" makes no
        // difference, so no warning follows for it.
        EXPECT_FALSE(root.Member("depth", false).ReadDouble(depth, 0.0, 0.0));
        {
            const ODF_JsonNode alpha = root.Member("alpha", false);
            // "A" matches "a" and leaves "b" as the only member of alpha not looked up. The
            // warning comes when alpha is destroyed at the end of this inner block, while root
            // still lives.
            alpha.Member("A", false);
        }
        ASSERT_EQ(definition.reader.warnings().size(), 1u);
        EXPECT_EQ(definition.reader.warnings()[0].text, R"(Warning: unknown key "b", at { alpha: { <JSON_OBJECT> } })");
    }
    const auto& warnings = definition.reader.warnings();
    // Destroying root adds the other two: "EXTRA" comes before "zeta" although the text has them
    // the other way round.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[1].code, 30518);
    EXPECT_EQ(warnings[1].text, R"(Warning: unknown key "extra", at { <JSON_OBJECT> })");
    EXPECT_EQ(warnings[2].text, R"(Warning: unknown key "zeta", at { <JSON_OBJECT> })");
    // Unknown members are warnings only; the single error is the failed read of "Depth".
    ASSERT_EQ(definition.reader.errors().size(), 1u);
    EXPECT_EQ(definition.reader.errors()[0].code, 30515);
}

TEST(ODF_JsonNodeTest, ACopyWarnsAgainUnlessItsCheckIsDisabled)
{
    for (const bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled);
        Definition definition(R"({"value":1,"other":2})");
        {
            const ODF_JsonNode root = definition.root();
            root.Member(valueKey);
            // The copy takes over what has been looked up, so it does not warn of "value". Without
            // that, the enabled case would give three warnings instead of two.
            ODF_JsonNode copy = root;
            if (disabled)
            {
                // Switches the check off in the copy alone; root still gives its own warning about
                // "other".
                copy.DisableUnknownKeyCheck();
            }
        }
        EXPECT_EQ(definition.reader.warnings().size(), disabled ? 1u : 2u);
        ODF_JsonNode quiet = definition.root();
        quiet.DisableUnknownKeyCheck();
    }
}

TEST(ODF_JsonNodeTest, MemberKeysArePositionsInTheObjectsOrder)
{
    Definition definition(R"({"b":1,"Alpha":2,"C":[3]})");
    ODF_JsonNode root = definition.root();
    root.DisableUnknownKeyCheck();
    // Members are held in byte order of their names: "Alpha", "C", "b".
    EXPECT_EQ(root.MemberKey(0), "alpha");
    // Answers are in lower case, but the positions follow the spelling in the text. Sorted after
    // lowering, "b" would stand before "c".
    EXPECT_EQ(root.MemberKey(1), "c");
    EXPECT_EQ(root.MemberKey(2), "b");
    // A position past either end gives an empty text.
    EXPECT_EQ(root.MemberKey(3), "");
    EXPECT_EQ(root.MemberKey(-1), "");
    // The member is an array, which has no member keys, so position 0 gives an empty text as well.
    EXPECT_EQ(root.Member("c", false).MemberKey(0), "");
}

TEST(ODF_JsonNodeTest, BoolsAndUnsignedNumbers)
{
    struct Case
    {
        const char* json;
        bool ok;
        bool value;
    };
    // ReadBool takes numbers as well: 2.5 counts as true and 0 as false. The string "true" is
    // refused and leaves the flag as it was.
    const Case cases[] = {
        {R"({"value":true})", true, true},   {R"({"value":false})", true, false},
        {R"({"value":2.5})", true, true},    {R"({"value":0})", true, false},
        {R"({"value":"true"})", false, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.json);
        Definition definition(each.json);
        bool flag = false;
        EXPECT_EQ(definition.root().Member(valueKey).ReadBool(flag), each.ok);
        EXPECT_EQ(flag, each.value);
        EXPECT_EQ(definition.reader.HasErrors(), !each.ok);
    }
    // 3000000000 is above the largest int32_t, 2147483647, so a signed read or comparison would
    // not do here.
    Definition definition(R"({"value":3000000000})");
    uint32_t number = 0;
    // The bounds compare as unsigned numbers.
    EXPECT_TRUE(definition.root().Member(valueKey).ReadUInt(number, 1u, 4000000000u));
    EXPECT_EQ(number, 3000000000u);
    EXPECT_FALSE(definition.root().Member(valueKey).ReadUInt(number, 1u, 2000000000u));
    // Numbers in reports are shortened, so 3000000000 appears as 3e+09.
    EXPECT_EQ(definition.reader.errors().back().text,
              "ERROR: invalid value (range [1, 2e+09 ] ), at { value: 3e+09 }");
}

TEST(ODF_JsonNodeTest, IntegerPairsHaveBoundsForBothElements)
{
    Definition definition(R"({"value":[1, 600]})");
    ODF_Vector2I pair;
    // One pair of bounds serves both elements. 1 equals the lower bound and passes, 600 exceeds
    // 500 and is reported at index 1, yet both are stored.
    EXPECT_FALSE(definition.root().Member(valueKey).ReadVector2I(pair, 1, 500));
    EXPECT_EQ(pair, (ODF_Vector2I{1, 600}));
    ASSERT_EQ(definition.reader.errors().size(), 1u);
    EXPECT_EQ(definition.reader.errors()[0].text,
              "ERROR: invalid value (range [1, 500 ] ), at { value: [ ... ,#1: 600 , ...] }");
}

TEST(ODF_JsonNodeTest, ANodeMadeFromAPathViewsTheSameValueAtTheSamePlace)
{
    Definition definition(R"({"list":[1,{"inner":"x"}]})");
    ODF_JsonNode root = definition.root();
    root.DisableUnknownKeyCheck();
    const ODF_JsonNode inner = root.Member(listKey).Element(1).Member(innerKey);
    // Four steps: the root, the member list, index 1 and the member inner. The root step is
    // neither member nor index.
    ASSERT_EQ(inner.path().size(), 4u);
    EXPECT_FALSE(inner.path()[0].isMember || inner.path()[0].isIndex);
    EXPECT_TRUE(inner.path()[2].isIndex);
    EXPECT_EQ(inner.path()[3].key, "inner");
    const ODF_JsonNode again(definition.reader, inner.path());
    // Compares addresses, not contents: a node views the value held by the reader and keeps no
    // copy.
    EXPECT_EQ(&again.value(), &inner.value());
    EXPECT_EQ(again.PathText(), R"({ list: [ ... ,#1: { inner: "x" } , ...] })");
    // An empty path leads to the root value, the same as a path that holds the root step alone.
    ODF_JsonNode top(definition.reader, {});
    top.DisableUnknownKeyCheck();
    EXPECT_EQ(&top.value(), &definition.reader.root());
    EXPECT_EQ(top.PathText(), "{ <JSON_OBJECT> }");
}
