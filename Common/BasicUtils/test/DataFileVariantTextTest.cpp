/*
 * Pins down the text form in which variants are stored: a brace, a kind letter, for some kinds a
 * length or count, the content and a closing brace. The tests write values with Append, read texts
 * with Read, and join the two into round trips. Further tables hold the digits chosen for
 * floating-point values, the malformed texts that must be refused, and the limits on counts and
 * nesting.
 */
#include "CAVariant.h"
#include "DataFileVariantText.h"
#include "GuiString.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Append gets an empty string, so a kind without a text form shows up as an empty result.
std::string TextOf(const CAVariant& value)
{
    std::string text;
    DataFileVariantText::Append(value, text);
    return text;
}

// The keys are set as b, then a, but the expected text lists a first, so the written order does
// not follow the order of insertion.
CAVariant Record()
{
    CAVariant record(VARIANT_OBJECT);
    record["b"] = 1.0;
    record["a"] = "x";
    return record;
}

CAVariant Kind(VariantKind kind)
{
    CAVariant value(kind);
    return value;
}
}  // namespace

// The number after s and o is the length of the content, and after v the count of elements:
// {"a":"x","b":1} has 15 characters, hence o15.
TEST(DataFileVariantTextTest, EachKindIsWrittenInItsForm)
{
    CAVariant list(VARIANT_VECTOR);
    list.PushBack(CAVariant(1));
    list.PushBack(CAVariant("ab"));
    // An empty list by itself writes nothing, but this one promises one element, so the inner list
    // has to appear as {v0|}.
    CAVariant holdsEmptyList(VARIANT_VECTOR);
    holdsEmptyList.PushBack(CAVariant(VARIANT_VECTOR));
    CAVariant constRecord = Record();
    constRecord.SetKind(VARIANT_OBJECT_CONST);

    const struct
    {
        CAVariant value;
        std::string text;
    } cases[] = {
        {CAVariant(), "{e}"},
        {Kind(VARIANT_NULL), "{n}"},
        {CAVariant(-42), "{i|-42}"},
        {CAVariant(4000000000u), "{u|4000000000}"},
        {CAVariant(0.1), "{f|0.1}"},
        {CAVariant(1234567.0), "{f|1234567}"},
        {CAVariant(-0.000012345678), "{f|-1.2345678e-05}"},
        {CAVariant("ab"), "{s2|ab}"},
        {CAVariant("a}{|"), "{s4|a}{|}"},
        {CAVariant(""), "{s0|}"},
        {list, "{v2|{i|1}{s2|ab}}"},
        {Kind(VARIANT_VECTOR), ""},
        // Inside a list an empty list keeps a text, so that the enclosing count stays true.
        {holdsEmptyList, "{v1|{v0|}}"},
        {Record(), "{o15|{\"a\":\"x\",\"b\":1}}"},
        {CAVariant(GuiString("gui")), ""},
        {CAVariant(true), ""},
        {Kind(VARIANT_OBJECT_CONST), ""},
        {Kind(VARIANT_VECTOR_CONST), ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TextOf(entry.value), entry.text) << entry.value.TypeName();
}

// Nests lists, records and strings, so that a wrong length at an inner level also throws off what
// follows it in the outer list.
TEST(DataFileVariantTextTest, WrittenTextsReadBackAsTheSameValue)
{
    CAVariant inner(VARIANT_VECTOR);
    inner.PushBack(CAVariant(VARIANT_VECTOR));
    inner.PushBack(Record());
    // Braces in the content are not escaped; the length in front tells the reader where the string
    // ends.
    inner.PushBack(CAVariant("}{ text with { and } "));
    CAVariant outer(VARIANT_VECTOR);
    outer.PushBack(inner);
    // Written as a subtraction because 2147483648 does not fit an int, so a negated literal would
    // have a wider type.
    outer.PushBack(CAVariant(-2147483647 - 1));
    outer.PushBack(CAVariant(4294967295u));
    outer.PushBack(CAVariant(-2.5e-300));
    outer.PushBack(Kind(VARIANT_NULL));
    outer.PushBack(CAVariant());

    // The explicit length 3 keeps the string from ending at its leading zero byte.
    for (const CAVariant& value : {outer, inner, Record(), CAVariant(std::string("\0\x01\xff", 3))})
    {
        CAVariant read;
        ASSERT_TRUE(DataFileVariantText::Read(TextOf(value), read)) << TextOf(value);
        EXPECT_EQ(read, value) << TextOf(value);
        // Checks the kind by itself, so the test does not depend on what the equality of variants
        // takes into account.
        EXPECT_EQ(read.GetKind(), value.GetKind());
    }
}

// Six significant digits stay the text of every value that they give back exactly; any other value gets
// the fewest digits that do, so that saving a file never rounds what it holds.
TEST(DataFileVariantTextTest, FloatsKeepSixDigitsOnlyWhereTheyGiveTheValueBack)
{
    // 1234560 fits six digits and is written 1.23456e+06, while 1234567 needs a seventh and
    // becomes 1234567. The smallest denormal is written 4.94066e-324, since those digits already
    // read back to the same bits.
    const struct
    {
        double value;
        std::string text;
    } cases[] = {
        {1.5, "{f|1.5}"},
        {0.1, "{f|0.1}"},
        {4500.0, "{f|4500}"},
        {-2.0, "{f|-2}"},
        {-0.0, "{f|-0}"},
        {123456.0, "{f|123456}"},
        {1e-5, "{f|1e-05}"},
        {1e300, "{f|1e+300}"},
        {1234560.0, "{f|1.23456e+06}"},
        {0.123456, "{f|0.123456}"},
        {1234567.0, "{f|1234567}"},
        {123456.7, "{f|123456.7}"},
        {0.123456789, "{f|0.123456789}"},
        {0.1 + 0.2, "{f|0.30000000000000004}"},
        {1.0 / 3.0, "{f|0.3333333333333333}"},
        {12345678901.0, "{f|12345678901}"},
        {-2.5e-300, "{f|-2.5e-300}"},
        {5e-324, "{f|4.94066e-324}"},
        {1.7976931348623157e308, "{f|1.7976931348623157e+308}"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(TextOf(CAVariant(entry.value)), entry.text) << entry.value;
        CAVariant read;
        ASSERT_TRUE(DataFileVariantText::Read(entry.text, read)) << entry.text;
        EXPECT_EQ(read.GetKind(), VARIANT_FLOAT);
        // Comparing the bits tells -0.0 from 0.0, which == would take as equal, and allows no
        // rounding in the last place.
        EXPECT_EQ(std::bit_cast<uint64_t>(read.GetDouble()), std::bit_cast<uint64_t>(entry.value)) << entry.text;
    }
    // Records inside keep the six digits of their JSON text.
    CAVariant record(VARIANT_OBJECT);
    // The digits are lost here: 0.123456789 becomes 0.123457, which makes the JSON text 14
    // characters long.
    record["c"] = 0.123456789;
    EXPECT_EQ(TextOf(record), "{o14|{\"c\":0.123457}}");
}

// Text before the first brace is skipped, as are blanks around the kind letter and the number. A
// string is taken by its length, blanks and braces included: {s3| b}} gives " b}", and the last
// brace closes the value.
TEST(DataFileVariantTextTest, ReadsTextsAsAStreamWould)
{
    CAVariant list(VARIANT_VECTOR);
    list.PushBack(CAVariant(1));
    list.PushBack(CAVariant("ab"));
    const struct
    {
        std::string text;
        bool read;
        // Compared only where the read is expected to succeed; the rows that fail leave open what
        // the target holds.
        CAVariant value;
    } cases[] = {
        {"{e}", true, CAVariant()},
        {"  garbage {n}", true, Kind(VARIANT_NULL)},
        {"{ i | -5 }", true, CAVariant(-5)},
        // The separator after the kind letter or a count is not checked.
        {"{i#7}", true, CAVariant(7)},
        {"{u|-1}", true, CAVariant(4294967295u)},
        {"{f|1e3}", true, CAVariant(1000.0)},
        {"{s0|}", true, CAVariant("")},
        {"{s3| b}}", true, CAVariant(" b}")},
        {"{v2|{i|1}{s2|ab}}", true, list},
        {"{o7|{\"a\":1}}", true, [] {
             CAVariant record(VARIANT_OBJECT);
             // A number from JSON text arrives as floating point, so the expected value is 1.0 and
             // not the integer 1.
             record["a"] = 1.0;
             return record;
         }()},
        {"", false, CAVariant()},
        {"no brace", false, CAVariant()},
        {"{", false, CAVariant()},
        {"{x}", false, CAVariant()},
        {"{i|5", false, CAVariant()},
        {"{i|5)", false, CAVariant()},
        {"{i|}", false, CAVariant()},
        {"{i|2147483648}", false, CAVariant()},
        {"{u|4294967296}", false, CAVariant()},
        {"{f|1e}", false, CAVariant()},
        {"{f|1e999}", false, CAVariant()},
        {"{f|inf}", false, CAVariant()},
        {"{s3|ab}", false, CAVariant()},
        {"{s-1|ab}", false, CAVariant()},
        {"{v3|{i|1}{i|2}}", false, CAVariant()},
        {"{v2|{i|1}{q}}", false, CAVariant()},
        {"{o3|abc}", false, CAVariant()},
    };
    for (const auto& entry : cases)
    {
        CAVariant value;
        EXPECT_EQ(DataFileVariantText::Read(entry.text, value), entry.read) << entry.text;
        if (entry.read)
        {
            EXPECT_EQ(value, entry.value) << entry.text;
        }
    }
}

// Covers lengths, list counts and nesting separately, as each could otherwise make a short text
// cost much memory, time or stack.
TEST(DataFileVariantTextTest, AbsurdCountsAndDepthsAreRefusedWithoutWork)
{
    // Counts far beyond the text: refused before anything is allocated or looped over.
    for (const char* text : {"{s4294967296|x}", "{s99999999999999999999|x}", "{v4000000000|{e}}",
                             "{v16777216|{e}}", "{o2147483647|{}}"})
    {
        CAVariant value;
        EXPECT_FALSE(DataFileVariantText::Read(text, value)) << text;
    }
    // Wraps one integer in the given number of one-element lists: depth 2 gives {v1|{v1|{i|1}}}.
    auto nested = [](int depth) {
        std::string text;
        for (int level = 0; level < depth; ++level)
            text += "{v1|";
        text += "{i|1}";
        text += std::string(depth, '}');
        return text;
    };
    CAVariant value;
    // The limit lies exactly here: 101 lists around the integer are read and 102 are refused,
    // although both texts are well formed.
    EXPECT_TRUE(DataFileVariantText::Read(nested(101), value));
    EXPECT_FALSE(DataFileVariantText::Read(nested(102), value));
    EXPECT_FALSE(DataFileVariantText::Read(nested(100000), value));
}
