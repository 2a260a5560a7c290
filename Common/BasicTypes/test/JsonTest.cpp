/*
 * Checks how CAVariant reads JSON text, writes it back and reports what it cannot read. Most tests
 * walk a table of texts and compare the resulting kind, the written form, or the error kind and
 * position. ToJson and Nested supply written text and deeply nested input, and TraceCapture
 * diverts forced trace lines into a shared list, so a test that looks at them must hold a capture
 * first. Reading accepts more than strict JSON, and writing does not keep every kind, so the
 * tables fix both the accepted forms and what changes on the way through.
 */
#include "CAVariant.h"

#include "GuiString.h"
#include "JsonEscape.h"
#include "TraceForced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The receiver lambda captures nothing, so it reaches the lines through this static list, which
// outlives each capture.
std::vector<std::string>& TracedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Collects the forced trace lines written while it lives.
class TraceCapture
{
public:
    // The list is emptied first, as it may still hold lines from an earlier capture. Two captures
    // alive together would share it, and the first to end would remove the receiver for both.
    TraceCapture()
    {
        TracedLines().clear();
        SetTraceForcedReceiver([](const char*, int, const std::string& text) { TracedLines().push_back(text); });
    }
    ~TraceCapture() { SetTraceForcedReceiver(nullptr); }
};

std::string ToJson(const CAVariant& value)
{
    // The old content shows that ToJSON replaces the string: if it appended, the comparisons made
    // with this helper would fail.
    std::string text = "previous content";
    EXPECT_TRUE(value.ToJSON(text));
    return text;
}

// Nested(2, "[", "1", "]") gives "[[1]]"; with zero levels the inner text stands alone.
std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
    {
        text += open;
    }
    text += inner;
    for (int i = 0; i < levels; ++i)
    {
        text += close;
    }
    return text;
}
} // namespace

TEST(JsonTest, ReadsValuesAndTheirKinds)
{
    struct Case
    {
        const char* text;
        VariantKind kind;
        // The text after writing the value back, which may differ from the input: "25e-1" comes
        // back as 2.5, and true as 1 because it is read as an integer.
        const char* written;
    };
    // Reading stops after the first complete value, so "4 2" gives 4 and the rest is ignored. An
    // exponent without digits is dropped, and an empty text succeeds with an empty value, unlike a
    // text of blanks, which fails.
    const Case cases[] = {
        {"42", VARIANT_FLOAT, "42"},
        {"-0", VARIANT_FLOAT, "-0"},
        {"+5", VARIANT_FLOAT, "5"},
        {".5", VARIANT_FLOAT, "0.5"},
        {"5.", VARIANT_FLOAT, "5"},
        {"1e3", VARIANT_FLOAT, "1000"},
        {"1E+3", VARIANT_FLOAT, "1000"},
        {"25e-1", VARIANT_FLOAT, "2.5"},
        {"1e", VARIANT_FLOAT, "1"},
        {" \t\n\v\f\r7", VARIANT_FLOAT, "7"},
        {"4 2", VARIANT_FLOAT, "4"},
        {"true", VARIANT_INT, "1"},
        {"false", VARIANT_INT, "0"},
        {"tfalse", VARIANT_INT, "0"},
        {"null", VARIANT_NULL, "null"},
        {"undefined", VARIANT_EMPTY, "null"},
        {"", VARIANT_EMPTY, "null"},
        {"\"text\"", VARIANT_STRING, "\"text\""},
        {"\"raw\nline\x01\"", VARIANT_STRING, "\"raw\\nline\x01\""},
        {"\"\xFF\xFE\xC3\"", VARIANT_STRING, "\"\xFF\xFE\xC3\""},
        {"[] x y", VARIANT_VECTOR, "[]"},
        {"[ ]", VARIANT_VECTOR, "[]"},
        {"{ }", VARIANT_OBJECT, "{}"},
        {"-[1]", VARIANT_VECTOR, "[1]"},
        {" [ 1 , \"a\" , [ ] , { \"k\" : null } ] ", VARIANT_VECTOR, "[1,\"a\",[],{\"k\":null}]"},
        {"{\"b\":1,\"a\":{\"c\":[true,false]}}", VARIANT_OBJECT, "{\"a\":{\"c\":[1,0]},\"b\":1}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The value and both outputs start with other contents, so the checks show that a
        // successful read replaces all three, with the position going from 99 to 0.
        CAVariant value(3);
        int errorKind = -1;
        size_t errorPosition = 99;
        EXPECT_TRUE(value.ParseJSON(c.text, errorKind, errorPosition));
        EXPECT_EQ(errorKind, CAVariant::JSON_ERROR_NONE);
        EXPECT_EQ(errorPosition, 0u);
        EXPECT_EQ(value.GetKind(), c.kind);
        EXPECT_EQ(ToJson(value), c.written);
    }
    CAVariant negativeZero;
    ASSERT_TRUE(negativeZero.FromJSON("-0"));
    // -0.0 compares equal to 0.0, so the sign bit has to be looked at directly.
    EXPECT_TRUE(std::signbit(negativeZero.GetDouble()));
}

TEST(JsonTest, StringsUnescapeOnlyTheirOwnEscapes)
{
    struct Case
    {
        const char* text;
        const char* content;
    };
    const Case cases[] = {
        {"\"a\\n\\u0\"", "a\n\\u0"},
        {"\"\\\"\\\\\\b\\f\\n\\r\\t\"", "\"\\\b\f\n\r\t"},
        {"\"\\/\"", "\\/"},
        {"\"\\\\n\"", "\\n"},
        {"\"\\x\"", "\\x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CAVariant value;
        ASSERT_TRUE(value.FromJSON(c.text));
        EXPECT_EQ(value.GetString(), c.content);
    }
}

TEST(JsonTest, FailuresAnswerKindAndPosition)
{
    struct Case
    {
        std::string text;
        int kind;
        size_t position;
    };
    // Positions count from zero, and a text that ends too early is reported at its length, as with
    // the unclosed string of 5 characters. A repeated key is noticed after its value has been
    // read, hence 12, the closing brace. With 102 brackets, position 101 is the last opening one.
    const Case cases[] = {
        {"   ", CAVariant::JSON_ERROR_SYNTAX, 3},
        {"[1,]", CAVariant::JSON_ERROR_SYNTAX, 3},
        {"[1,x]", CAVariant::JSON_ERROR_SYNTAX, 3},
        {"[1 2]", CAVariant::JSON_ERROR_SYNTAX, 3},
        {"{\"a\":1,\"a\":2}", CAVariant::JSON_ERROR_SYNTAX, 12},
        {"{a:1}", CAVariant::JSON_ERROR_SYNTAX, 1},
        {"{\"a\" 1}", CAVariant::JSON_ERROR_SYNTAX, 5},
        {"tx", CAVariant::JSON_ERROR_SYNTAX, 1},
        {"\"open", CAVariant::JSON_ERROR_SYNTAX, 5},
        {"\"esc\\\"", CAVariant::JSON_ERROR_SYNTAX, 6},
        {".", CAVariant::JSON_ERROR_SYNTAX, 1},
        {"-", CAVariant::JSON_ERROR_SYNTAX, 1},
        {"[", CAVariant::JSON_ERROR_SYNTAX, 1},
        {"{\"a\":", CAVariant::JSON_ERROR_SYNTAX, 5},
        {"]", CAVariant::JSON_ERROR_SYNTAX, 0},
        {Nested(102, "[", "1", "]"), CAVariant::JSON_ERROR_NESTING, 101},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The value starts as an integer, so the last check shows that a failed read leaves it
        // empty, with neither the old content nor the part read so far.
        CAVariant value(5);
        int errorKind = 0;
        size_t errorPosition = 0;
        EXPECT_FALSE(value.ParseJSON(c.text, errorKind, errorPosition));
        EXPECT_EQ(errorKind, c.kind);
        EXPECT_EQ(errorPosition, c.position);
        EXPECT_EQ(value.GetKind(), VARIANT_EMPTY);
    }
}

TEST(JsonTest, FromJsonTracesItsFailure)
{
    TraceCapture capture;
    CAVariant value;
    EXPECT_TRUE(value.FromJSON("[1]"));
    EXPECT_TRUE(TracedLines().empty());

    EXPECT_FALSE(value.FromJSON("[1,x]"));
    EXPECT_FALSE(value.FromJSON("  "));
    EXPECT_FALSE(value.FromJSON(Nested(102, "[", "1", "]")));
    ASSERT_EQ(TracedLines().size(), 3u);
    // The line repeats the whole text with the marker set in at the error position: three
    // characters stand before it, and the offending x follows.
    EXPECT_EQ(TracedLines()[0], "FromJSON failed (syntax) at (3) :[1,  -X-  x]");
    EXPECT_EQ(TracedLines()[1], "FromJSON failed (syntax) at (2) :    -X-  ");
    // All 101 accepted brackets come before the marker; the 102nd, which broke the limit, comes
    // after it.
    EXPECT_EQ(TracedLines()[2], "FromJSON failed (nesting limit reached) at (101) :" + std::string(101, '[') +
                                    "  -X-  [1" + std::string(102, ']'));
}

TEST(JsonTest, NestingLimitOfOneHundred)
{
    // The first tuple names its type, and the braced second one takes its type from that.
    for (const auto& [open, close, inner] : {std::tuple<const char*, const char*, const char*>{"[", "]", "1"},
                                             {"{\"k\":", "}", "\"v\""}})
    {
        SCOPED_TRACE(open);
        CAVariant value;
        int errorKind = 0;
        size_t errorPosition = 0;
        // 101 levels pass because the limit allows a hundred below the outermost one; one more
        // fails.
        EXPECT_TRUE(value.ParseJSON(Nested(101, open, inner, close), errorKind, errorPosition));
        EXPECT_FALSE(value.ParseJSON(Nested(102, open, inner, close), errorKind, errorPosition));
        EXPECT_EQ(errorKind, CAVariant::JSON_ERROR_NESTING);
        // Far beyond the limit the reader stops at the limit and never recurses deeper.
        EXPECT_FALSE(value.ParseJSON(Nested(10000, open, inner, close), errorKind, errorPosition));
        EXPECT_EQ(errorKind, CAVariant::JSON_ERROR_NESTING);
        // Without closing brackets the text is also incomplete, but the limit is met long before
        // the end, so the error must be nesting and not syntax.
        std::string onlyOpenings;
        for (int i = 0; i < 10000; ++i)
        {
            onlyOpenings += open;
        }
        EXPECT_FALSE(value.ParseJSON(onlyOpenings, errorKind, errorPosition));
        EXPECT_EQ(errorKind, CAVariant::JSON_ERROR_NESTING);
    }
    // Strings, numbers and words need no nesting level of their own.
    CAVariant deepest;
    EXPECT_TRUE(deepest.FromJSON(Nested(101, "[", "null", "]")));
}

TEST(JsonTest, HugeAndTinyNumbers)
{
    struct Case
    {
        std::string text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values too large become infinity and values too small become zero, without an error. Digits
    // and exponent have to be weighed together: 100000 nines are about 1e100000, and e-99990
    // brings that back to 1e10. 4.9e-324 is the smallest positive double and must not be lost.
    const Case cases[] = {
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-999", 0.0},
        {"1" + std::string(400, '0'), inf},
        {"0." + std::string(100000, '0') + "1", 0.0},
        {std::string(100000, '9') + "e-99990", 1e10},
        {"4.9e-324", 4.9e-324},
        {"1e99999999999999999999", inf},
    };
    for (const Case& c : cases)
    {
        // Some texts have 100000 digits, so the trace shows just their beginning.
        SCOPED_TRACE(c.text.substr(0, 40));
        CAVariant value;
        ASSERT_TRUE(value.FromJSON(c.text));
        ASSERT_EQ(value.GetKind(), VARIANT_FLOAT);
        EXPECT_DOUBLE_EQ(value.GetDouble(), c.value);
    }
    CAVariant huge;
    ASSERT_TRUE(huge.FromJSON("[1e999]"));
    // JSON has no infinity, so a number that overflowed on reading is written as null.
    EXPECT_EQ(ToJson(huge), "[null]");
}

TEST(JsonTest, TruncatedDocumentsFailCleanly)
{
    // The outer brace closes at the last character, so each shorter piece is incomplete. The
    // pieces cut through numbers, words, escapes and the two bytes of a UTF-8 character.
    const std::string document =
        "{\"list\":[1,-2.5e3,\"s\\\"q\",true,null,undefined,{\"in\":[[]]}],\"text\":\"\\u00e9\xC3\xA9\"}";
    CAVariant whole;
    ASSERT_TRUE(whole.FromJSON(document));
    // Length 0 is left out because an empty text reads successfully.
    for (size_t length = 1; length < document.size(); ++length)
    {
        CAVariant value;
        int errorKind = 0;
        size_t errorPosition = 0;
        EXPECT_FALSE(value.ParseJSON(document.substr(0, length), errorKind, errorPosition)) << length;
        EXPECT_EQ(errorKind, CAVariant::JSON_ERROR_SYNTAX);
        EXPECT_LE(errorPosition, length);
        EXPECT_EQ(value.GetKind(), VARIANT_EMPTY);
    }
}

TEST(JsonTest, WritesCompactTextByKind)
{
    CAVariant record(VARIANT_OBJECT);
    // Members go in as b, then a, and come out sorted by key.
    record.SetMember("b", CAVariant(2));
    record.SetMember("a", CAVariant(1));
    CAVariant constRecord(VARIANT_OBJECT_CONST);
    constRecord.SetMember("k", CAVariant(-3));
    CAVariant constList(VARIANT_VECTOR_CONST);
    constList.PushBack(CAVariant(4u));
    constList.PushBack(CAVariant(true));

    struct Case
    {
        CAVariant value;
        const char* text;
    };
    // Doubles are written with six significant digits, so 1234567.0 becomes 1.23457e+06 and would
    // read back as 1234570. Bytes of a plain string go out unchanged, even 0x01 and 0xE9, whereas
    // a GuiString is converted to UTF-8, so its 0xE9 becomes C3 A9.
    const Case cases[] = {
        {record, "{\"a\":1,\"b\":2}"},
        {CAVariant(0.1), "0.1"},
        {CAVariant(1234567.0), "1.23457e+06"},
        {CAVariant(100000.0), "100000"},
        {CAVariant(1e-5), "1e-05"},
        {CAVariant(-2.0), "-2"},
        {CAVariant(std::numeric_limits<double>::quiet_NaN()), "null"},
        {CAVariant(-std::numeric_limits<double>::infinity()), "null"},
        {CAVariant(-2147483647 - 1), "-2147483648"},
        {CAVariant(4294967295u), "4294967295"},
        {CAVariant(true), "true"},
        {CAVariant(false), "false"},
        {CAVariant(), "null"},
        {CAVariant(VARIANT_NULL), "null"},
        {CAVariant("q\"b\\\b\t\n\f\r/\x01\xE9"), "\"q\\\"b\\\\\\b\\t\\n\\f\\r/\x01\xE9\""},
        {CAVariant(GuiString("caf\xE9")), "\"caf\xC3\xA9\""},
        {constRecord, "{\"k\":-3}"},
        {constList, "[4,true]"},
        {CAVariant(VARIANT_VECTOR), "[]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToJson(c.value), c.text);
        // The stream operator and WriteJSON must give the same text as ToJSON.
        std::ostringstream stream;
        stream << c.value;
        EXPECT_EQ(stream.str(), c.text);
        std::ostringstream written;
        CAVariant::WriteJSON(written, c.value);
        EXPECT_EQ(written.str(), c.text);
    }

    // An invalid kind writes nothing (such values cannot be copied, so they are made in place).
    CAVariant withInvalid(VARIANT_VECTOR);
    withInvalid.Resize(2);
    // The first element stays empty and is written as null. The second writes nothing, but its
    // comma remains, so the result is not valid JSON.
    withInvalid.At(1).SetKind(static_cast<VariantKind>(-1));
    EXPECT_EQ(ToJson(withInvalid), "[null,]");
    EXPECT_EQ(ToJson(CAVariant(static_cast<VariantKind>(42))), "");
}

TEST(JsonTest, WrittenTextReadsBack)
{
    CAVariant value(VARIANT_OBJECT);
    value["bool"].SetBool(true);
    // Naming the member is enough to create it, with an empty value.
    value["empty"];
    value["nan"] = std::numeric_limits<double>::quiet_NaN();
    value["gui"] = CAVariant(GuiString("\xE9"));
    value["const"].SetKind(VARIANT_OBJECT_CONST);
    value["const"]["x"] = "\"\\/\n";
    // Makes a list of two elements, both 0.5.
    value["list"] = CAVariant(CAVariant(0.5), 2);

    std::string text;
    ASSERT_TRUE(value.ToJSON(text));
    CAVariant read;
    ASSERT_TRUE(read.FromJSON(text));
    // Several kinds do not survive the round trip: a bool returns as an integer, empty and NaN as
    // null, a GuiString as a plain UTF-8 string and a const object as an ordinary one.
    EXPECT_EQ(read.Find("bool").GetKind(), VARIANT_INT);
    EXPECT_EQ(read.Find("bool").GetInt(), 1);
    EXPECT_EQ(read.Find("empty").GetKind(), VARIANT_NULL);
    EXPECT_EQ(read.Find("nan").GetKind(), VARIANT_NULL);
    EXPECT_EQ(read.Find("gui").GetString(), "\xC3\xA9");
    EXPECT_EQ(read.Find("const").GetKind(), VARIANT_OBJECT);
    EXPECT_EQ(read.Find("const").Find("x").GetString(), "\"\\/\n");
    EXPECT_EQ(read.Find("list").At(1).GetDouble(), 0.5);
    EXPECT_EQ(text, "{\"bool\":true,\"const\":{\"x\":\"\\\"\\\\/\\n\"},\"empty\":null,\"gui\":\"\xC3\xA9\","
                    "\"list\":[0.5,0.5],\"nan\":null}");
    std::string again;
    read.ToJSON(again);
    // The second text differs from the first in the bool alone, now written as 1.
    EXPECT_EQ(again, "{\"bool\":1,\"const\":{\"x\":\"\\\"\\\\/\\n\"},\"empty\":null,\"gui\":\"\xC3\xA9\","
                     "\"list\":[0.5,0.5],\"nan\":null}");
}

TEST(JsonTest, EscapeAndUnescape)
{
    // The slash, 0x7F and bytes from 0x80 up pass through without an escape.
    EXPECT_EQ(JsonEscape("a\"b\\c\bd\te\nf\fg\rh/\x7F\x80"), "a\\\"b\\\\c\\bd\\te\\nf\\fg\\rh/\x7F\x80");
    EXPECT_EQ(JsonUnescape("a\\\"b\\\\c\\bd\\te\\nf\\fg\\rh"), "a\"b\\c\bd\te\nf\fg\rh");
    // Unknown escapes and a single backslash at the end are kept as they stand.
    EXPECT_EQ(JsonUnescape("\\\\n\\/\\u00e9\\"), "\\n\\/\\u00e9\\");
    for (const std::string text : {"", "plain", "\\", "\"\\\b\f\n\r\t", "\\n\\\\"})
    {
        EXPECT_EQ(JsonUnescape(JsonEscape(text)), text);
    }
}
