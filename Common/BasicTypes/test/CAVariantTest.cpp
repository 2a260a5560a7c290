/*
 * Checks CAVariant, a value that holds one of several kinds of content, through its public calls
 * only. Small helpers build lists and records, and the tests then compare kind, content or answer
 * with literal expectations; larger sets of cases sit in tables walked by one loop. Two rules run
 * through many tests: asking for content the value does not have gives a harmless default instead
 * of a failure, and a refused change leaves the old content in place. Where an answer is a
 * reference, the tests often compare addresses, which shows that the shared empty value itself
 * came back. The tests keep no common state, except that one replaces the process-wide panic
 * handler and must put it back.
 */
#include "CAVariant.h"

#include "Assertion.h"
#include "Checksum.h"
#include "GuiString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
// Relies on the implicit constructors of CAVariant, so numbers, texts and nested lists can be
// mixed in one brace list, as in List({1, List({2})}).
CAVariant List(std::initializer_list<CAVariant> elements)
{
    return CAVariant(CAVariant::Vector(elements));
}

// Members may be written in any order, because the record hands them out by key: in the print test
// "b" is written first and "a" is printed first.
CAVariant Record(std::initializer_list<std::pair<const std::string, CAVariant>> members)
{
    return CAVariant(CAVariant::Object(members));
}

// Builds a value of another kind with the same content, mainly to get the const list and record
// kinds, which the other helpers cannot make.
CAVariant WithKind(const CAVariant& value, VariantKind kind)
{
    // The const kinds are made empty and filled like the plain ones.
    CAVariant made(kind);
    // Both loops run whatever the source is: the accessor for content the value does not hold
    // answers an empty container, so the loop that does not apply has no passes.
    for (const CAVariant& element : value.GetVector())
    {
        // Elements have to be appended one by one, since a const list accepts PushBack but ignores
        // Resize.
        made.PushBack(element);
    }
    for (const auto& [key, member] : value.GetObject())
    {
        made.SetMember(key, member);
    }
    return made;
}
} // namespace

TEST(CAVariantTest, ConstructionGivesKindAndContent)
{
    EXPECT_EQ(CAVariant().GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(CAVariant(-7).GetKind(), VARIANT_INT);
    EXPECT_EQ(CAVariant(7u).GetKind(), VARIANT_UINT);
    EXPECT_EQ(CAVariant(2.5).GetKind(), VARIANT_FLOAT);
    EXPECT_EQ(CAVariant(true).GetKind(), VARIANT_BOOLEAN);
    EXPECT_EQ(CAVariant("abc").GetString(), "abc");
    EXPECT_EQ(CAVariant(std::string("xy")).GetString(), "xy");
    EXPECT_EQ(CAVariant(GuiString("g")).GetGuiString().getText(), "g");
    EXPECT_EQ(CAVariant(CAVariant::Vector(2)).Size(), 2u);
    EXPECT_EQ(CAVariant(VARIANT_OBJECT).MemberCount(), 0u);

    // A kind with a count makes a list of that many values of the kind, so the result is a
    // VARIANT_VECTOR and not a float.
    const CAVariant kinds(VARIANT_FLOAT, 3);
    ASSERT_EQ(kinds.GetKind(), VARIANT_VECTOR);
    ASSERT_EQ(kinds.Size(), 3u);
    EXPECT_EQ(kinds.At(2).GetKind(), VARIANT_FLOAT);

    // With a value in place of the kind, each element is a copy of that value.
    const CAVariant copies(CAVariant("s"), 2);
    ASSERT_EQ(copies.Size(), 2u);
    EXPECT_EQ(copies.At(1).GetString(), "s");

    // The last argument is a repeat count: with 0 the parsed value itself is the result, while "7"
    // with 3 becomes a list of three sevens.
    const CAVariant fromJson("[1,2]", false, 0);
    EXPECT_EQ(fromJson.Size(), 2u);
    const CAVariant repeated("7", false, 3);
    ASSERT_EQ(repeated.Size(), 3u);
    EXPECT_EQ(repeated.At(2).GetDouble(), 7.0);
    EXPECT_EQ(CAVariant("[1,2]", true, 3).GetKind(), VARIANT_EMPTY);
}

TEST(CAVariantTest, AdoptingTakesTheObjectAndNullsThePointer)
{
    // The pointer constructors take ownership and set the caller's variable to null, so the test
    // must not delete the string. The argument has to be a variable, since it is written to.
    auto* text = new std::string("owned");
    CAVariant fromText(text);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(fromText.GetString(), "owned");

    // A null pointer still fixes the kind by its type, here an empty list.
    CAVariant::Vector* list = nullptr;
    CAVariant fromNullList(list);
    EXPECT_EQ(fromNullList.GetKind(), VARIANT_VECTOR);
    EXPECT_EQ(fromNullList.Size(), 0u);

    auto* map = new CAVariant::Object{{"k", CAVariant(1)}};
    CAVariant fromMap(map);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(fromMap.Find("k").GetInt(), 1);

    // Ownership comes back to the caller, who must delete the map; the variant is left empty and
    // no longer refers to it.
    CAVariant::Object* released = fromMap.ReleaseObject();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->size(), 1u);
    EXPECT_EQ(fromMap.GetKind(), VARIANT_EMPTY);
    delete released;
    // A value that is not a record has nothing to hand over and answers null.
    EXPECT_EQ(CAVariant(3).ReleaseObject(), nullptr);
}

TEST(CAVariantTest, CopiesAreDeepAndKeepConstKinds)
{
    CAVariant original = Record({{"list", List({1, "a"})}});
    CAVariant copy(original);
    // Appending to the list inside the copy gives 3 elements there while the original stays at 2,
    // so nested content is copied too and not shared.
    copy["list"].PushBack(CAVariant(2));
    EXPECT_EQ(original.Find("list").Size(), 2u);
    EXPECT_EQ(copy.Find("list").Size(), 3u);

    const CAVariant constList = WithKind(List({1, 2}), VARIANT_VECTOR_CONST);
    const CAVariant constCopy = constList;
    EXPECT_EQ(constCopy.GetKind(), VARIANT_VECTOR_CONST);
    EXPECT_EQ(constCopy.Size(), 2u);

    CAVariant self = List({1, List({2})});
    // Source and target are the same object here. An assignment that cleared the target before
    // copying would lose both elements.
    const CAVariant& sameVariant = self;
    self = sameVariant;
    EXPECT_EQ(self.Size(), 2u);
    // The source lives inside the target: [1,[2]] becomes [2]. The old list must survive until its
    // element has been copied, or the copy would read destroyed content.
    self = self.At(1);
    ASSERT_EQ(self.Size(), 1u);
    EXPECT_EQ(self.At(0).GetInt(), 2);

    CAVariant cleared(5);
    cleared = CAVariant::SharedEmpty();
    EXPECT_EQ(cleared.GetKind(), VARIANT_EMPTY);
}

TEST(CAVariantTest, CopyOfAnInvalidKindPanics)
{
    // Static storage lets the handler write the text without a capture.
    static std::string panicText;
    setPanicHandler([](const char*, int, const char* text) {
        panicText = text;
        return 1;
    });
    // 42 lies outside the kinds 0 to 11 that have names, so the copy has no rule for its content.
    CAVariant invalid(static_cast<VariantKind>(42));
    CAVariant target(3);
    target = invalid;
    // The handler is restored before the checks, so that a panic in a later test is not swallowed
    // here.
    setPanicHandler(defaultPanicHandler);
    // The message is compared character by character; a change of its wording has to be made here
    // as well.
    EXPECT_EQ(panicText,
              "bad place to come here! - Was a new Variant type added without chacking copy implementation?");
    // The refused copy leaves the target with its old value.
    EXPECT_EQ(target.GetInt(), 3);
    EXPECT_STREQ(invalid.TypeName(), "<INVALID_TYPE>");
}

TEST(CAVariantTest, SetKindClearTakeAndSetters)
{
    CAVariant text("keep");
    // Setting the kind a value already has keeps its content. A change of kind starts from the
    // default of the new one and converts nothing: 9 becomes "" and not "9".
    text.SetKind(VARIANT_STRING);
    EXPECT_EQ(text.GetString(), "keep");
    CAVariant number(9);
    number.SetKind(VARIANT_STRING);
    EXPECT_EQ(number.GetString(), "");
    number.SetKind(VARIANT_FLOAT);
    EXPECT_EQ(number.GetDouble(), 0.0);
    number.Clear();
    EXPECT_EQ(number.GetKind(), VARIANT_EMPTY);

    CAVariant source = List({1});
    CAVariant target("x");
    // Take moves the content: the target drops its string and holds the list, and the source ends
    // up empty.
    target.Take(source);
    EXPECT_EQ(source.GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(target.Size(), 1u);

    CAVariant assigned;
    // Assigning a plain value replaces the kind along with the content, so one variable goes from
    // empty to unsigned, string and boolean.
    assigned = 4u;
    EXPECT_EQ(assigned.GetKind(), VARIANT_UINT);
    assigned = "c";
    EXPECT_EQ(assigned.GetString(), "c");
    assigned.SetBool(true);
    EXPECT_TRUE(assigned.IsBoolean());
    EXPECT_EQ(assigned.GetInt(), 1);
}

TEST(CAVariantTest, KindTests)
{
    EXPECT_TRUE(CAVariant::SharedEmpty().IsEmpty());
    EXPECT_TRUE(CAVariant().IsEmpty());
    EXPECT_TRUE(CAVariant(VARIANT_VECTOR).IsEmpty());
    // Emptiness looks into lists: three empty elements still count as empty, while a single 1
    // beside an empty element does not. Null and 0 are values and are not empty.
    EXPECT_TRUE(CAVariant(VARIANT_EMPTY, 3).IsEmpty());
    EXPECT_FALSE(List({1, CAVariant()}).IsEmpty());
    EXPECT_TRUE(CAVariant(VARIANT_OBJECT_CONST).IsEmpty());
    EXPECT_FALSE(CAVariant(VARIANT_NULL).IsEmpty());
    EXPECT_FALSE(CAVariant(0).IsEmpty());
    EXPECT_TRUE(CAVariant(VARIANT_OBJECT_CONST).IsObject());
    EXPECT_TRUE(CAVariant(VARIANT_VECTOR_CONST).IsVector());
    // GUI strings are a kind of their own and do not pass as plain strings.
    EXPECT_FALSE(CAVariant(GuiString("g")).IsString());
}

// IsConvertibleTo and the getters must agree: where a conversion is refused, the getter answers 0
// instead of a cut or wrapped number.
TEST(CAVariantTest, ConversionTable)
{
    struct Case
    {
        CAVariant value;
        bool toInt, toUInt, toFloat;
        int asInt;
        unsigned asUInt;
        double asDouble;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows sit on the range limits. 2147483648.0 is one above the largest int but fits
    // unsigned, and 4294967296.0 fits neither. 2.5 is refused as an integer and reads as 0, not 2.
    // Booleans read as 0 or 1 in both integer types but not as a float. The lowest int is written
    // as -2147483647 - 1 because 2147483648 is itself no int literal.
    const Case cases[] = {
        {CAVariant(-1), true, false, true, -1, 0, -1.0},
        {CAVariant(5), true, true, true, 5, 5, 5.0},
        {CAVariant(2147483647u), true, true, true, 2147483647, 2147483647u, 2147483647.0},
        {CAVariant(2147483648u), false, true, true, 0, 2147483648u, 2147483648.0},
        {CAVariant(3.0), true, true, true, 3, 3, 3.0},
        {CAVariant(2.5), false, false, true, 0, 0, 2.5},
        {CAVariant(-2.0), true, false, true, -2, 0, -2.0},
        {CAVariant(-2147483648.0), true, false, true, -2147483647 - 1, 0, -2147483648.0},
        {CAVariant(2147483648.0), false, true, true, 0, 2147483648u, 2147483648.0},
        {CAVariant(4294967295.0), false, true, true, 0, 4294967295u, 4294967295.0},
        {CAVariant(4294967296.0), false, false, true, 0, 0, 4294967296.0},
        {CAVariant(1e300), false, false, true, 0, 0, 1e300},
        {CAVariant(nan), false, false, true, 0, 0, nan},
        {CAVariant(inf), false, false, true, 0, 0, inf},
        {CAVariant(-inf), false, false, true, 0, 0, -inf},
        {CAVariant(true), true, true, false, 1, 1, 0.0},
        {CAVariant(false), true, true, false, 0, 0, 0.0},
        {CAVariant("1"), false, false, false, 0, 0, 0.0},
        {CAVariant(VARIANT_NULL), false, false, false, 0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.ToString() + " " + c.value.TypeName());
        EXPECT_EQ(c.value.IsConvertibleTo(VARIANT_INT), c.toInt);
        EXPECT_EQ(c.value.IsConvertibleTo(VARIANT_UINT), c.toUInt);
        EXPECT_EQ(c.value.IsConvertibleTo(VARIANT_FLOAT), c.toFloat);
        EXPECT_EQ(c.value.GetInt(), c.asInt);
        EXPECT_EQ(c.value.GetUInt(), c.asUInt);
        // NaN compares unequal even to itself, so that row needs its own check.
        if (std::isnan(c.asDouble))
        {
            EXPECT_TRUE(std::isnan(c.value.GetDouble()));
        }
        else
        {
            EXPECT_EQ(c.value.GetDouble(), c.asDouble);
        }
    }
    EXPECT_TRUE(CAVariant("s").IsConvertibleTo(VARIANT_STRING));
    // Only a string converts to the string kind; that a number can be printed does not count.
    EXPECT_FALSE(CAVariant(1).IsConvertibleTo(VARIANT_STRING));
    EXPECT_FLOAT_EQ(CAVariant(0.5).GetFloat(), 0.5f);
    EXPECT_EQ(static_cast<int>(CAVariant(7u)), 7);
}

TEST(CAVariantTest, ContentAccessorsAnswerSharedEmptyObjects)
{
    const CAVariant number(1);
    // Comparing addresses shows that the answer refers to a lasting shared object, so a caller may
    // keep the reference.
    EXPECT_EQ(&number.GetString(), &CAVariant::SharedEmpty().GetString());
    EXPECT_EQ(number.GetGuiString().getText(), "");
    EXPECT_TRUE(number.GetObject().empty());
    EXPECT_TRUE(number.GetVector().empty());
    EXPECT_EQ(&number.At(0), &CAVariant::SharedEmpty());
    EXPECT_EQ(CAVariant(VARIANT_VECTOR_CONST).GetVector().size(), 0u);
}

TEST(CAVariantTest, ListAccess)
{
    CAVariant list = List({1, 2});
    EXPECT_EQ(list.At(1).GetInt(), 2);
    // The const reference selects the const overload of At, which can answer the read-only shared
    // value for an index past the end.
    const CAVariant& constList = list;
    EXPECT_EQ(&constList.At(2), &CAVariant::SharedEmpty());
    list.PushBack(CAVariant("three"));
    EXPECT_EQ(list.Size(), 3u);
    // Growing adds empty values at the end; shrinking drops elements from the end.
    list.Resize(5);
    EXPECT_EQ(list.Size(), 5u);
    EXPECT_EQ(list.At(4).GetKind(), VARIANT_EMPTY);
    list.Resize(1);
    EXPECT_EQ(list.Size(), 1u);

    CAVariant constKind = WithKind(List({1}), VARIANT_VECTOR_CONST);
    // A const list ignores Resize but still takes PushBack, which WithKind depends on.
    constKind.Resize(2);
    EXPECT_EQ(constKind.Size(), 1u);
    constKind.PushBack(CAVariant(2));
    EXPECT_EQ(constKind.Size(), 2u);

    CAVariant number(3);
    // List changes on a value that is no list do nothing, and its number survives.
    number.PushBack(CAVariant(1));
    number.Resize(2);
    EXPECT_EQ(number.Size(), 0u);
    EXPECT_EQ(number.GetInt(), 3);
}

TEST(CAVariantTest, RecordAccessInKeyOrder)
{
    CAVariant record(VARIANT_OBJECT);
    EXPECT_TRUE(record.SetMember("b", CAVariant(2)));
    EXPECT_TRUE(record.SetMember("ab", CAVariant(3)));
    EXPECT_TRUE(record.SetMember("a", CAVariant(1)));
    // Keys are ordered by unsigned byte value, so 0xE9 comes after the ASCII letters; compared as
    // signed char it would be negative and come first.
    EXPECT_TRUE(record.SetMember("\xE9", CAVariant(4)));
    // SetMember only adds: a key already present is refused and keeps its first value 1.
    EXPECT_FALSE(record.SetMember("a", CAVariant(9)));
    EXPECT_EQ(record.Find("a").GetInt(), 1);

    const std::vector<std::string> keys = {"a", "ab", "b", "\xE9"};
    ASSERT_EQ(record.MemberCount(), keys.size());
    for (uint32_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(record.MemberKey(i), keys[i]);
    }
    EXPECT_EQ(record.MemberValue(1).GetInt(), 3);
    EXPECT_EQ(record.MemberKey(4), "");
    const CAVariant& constRecord = record;
    EXPECT_EQ(&constRecord.MemberValue(4), &CAVariant::SharedEmpty());

    EXPECT_TRUE(record.HasMember("ab"));
    // Find leaves the record alone when the key is missing, whereas the writable index operator
    // two lines on adds an empty member and raises the count from 4 to 5.
    EXPECT_EQ(&record.Find("zz"), &CAVariant::SharedEmpty());
    EXPECT_EQ(record.MemberCount(), 4u);
    EXPECT_EQ(record["zz"].GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(record.MemberCount(), 5u);
    // The index operator answers the stored member, so the assignment changes the record itself.
    record["zz"] = 8;
    EXPECT_EQ(record.Find("zz").GetInt(), 8);

    EXPECT_TRUE(record.RemoveMember("zz"));
    EXPECT_FALSE(record.RemoveMember("zz"));
    EXPECT_FALSE(CAVariant(1).RemoveMember("a"));
    EXPECT_FALSE(CAVariant(1).SetMember("a", CAVariant(1)));
    EXPECT_FALSE(CAVariant(1).HasMember("a"));
}

// The writable accessors must answer some reference even when nothing is found. What a caller
// writes there has to vanish: it may change neither the value asked nor any later answer.
TEST(CAVariantTest, WritesThroughNotFoundAnswersNeverReachOtherCallers)
{
    // The shared empty value can only be read.
    static_assert(std::is_same_v<decltype(CAVariant::SharedEmpty()), const CAVariant&>);
    CAVariant number(1);
    number["key"] = 42;
    number.At(3) = "written";
    CAVariant list(VARIANT_VECTOR);
    list.MemberValue(0) = 5;

    // If the 42 written above had stayed in the answer object, this lookup would show it.
    EXPECT_EQ(number["other"].GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(number.At(0).GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(CAVariant::SharedEmpty().GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(CAVariant(1).Find("key").GetKind(), VARIANT_EMPTY);
    EXPECT_EQ(number.GetInt(), 1);

    // Another thread's not-found answer is its own.
    CAVariant& mine = number["mine"];
    // This reference is kept while the other thread writes 3 through its own not-found answer.
    // With one object for all threads, the other thread would find 7, or this one would read 3 at
    // the end.
    mine = 7;
    std::atomic<bool> otherSawEmpty{false};
    std::thread other([&otherSawEmpty] {
        CAVariant value(2);
        otherSawEmpty = value["x"].GetKind() == VARIANT_EMPTY;
        value["x"] = 3;
    });
    // Joining first makes sure that the other thread has finished both its check and its write.
    other.join();
    EXPECT_TRUE(otherSawEmpty);
    EXPECT_EQ(mine.GetInt(), 7);
}

// The left side decides whether the right one may be converted to its kind, so equality is not
// symmetric: 1u equals true, but true does not equal 1u.
TEST(CAVariantTest, EqualityFollowsTheLeftKind)
{
    struct Case
    {
        CAVariant left;
        CAVariant right;
        bool equal;
    };
    // Convertibility has to be tested before the values are compared: "0" read as unsigned gives
    // 0, yet 0u and "0" differ. Likewise 4294967295u and -1 share a bit pattern but are unequal,
    // and 3.5 is not cut to 3. Elements and members follow the same rules, so [1,"x"] equals
    // [1.0,"x"], but a plain list never equals a const one.
    const Case cases[] = {
        {CAVariant(5), CAVariant(5.0), true},
        {CAVariant(5), CAVariant(5u), true},
        {CAVariant(5.0), CAVariant(5), true},
        {CAVariant(5), CAVariant(true), false},
        {CAVariant(1u), CAVariant(true), true},
        {CAVariant(true), CAVariant(1u), false},
        {CAVariant(0u), CAVariant("0"), false},
        {CAVariant(3u), CAVariant(3.0), true},
        {CAVariant(3u), CAVariant(3.5), false},
        {CAVariant(4294967295u), CAVariant(-1), false},
        {CAVariant(true), CAVariant(false), false},
        {CAVariant(true), CAVariant(true), true},
        {CAVariant(), CAVariant(), true},
        {CAVariant(), CAVariant(VARIANT_NULL), false},
        {CAVariant(VARIANT_NULL), CAVariant(VARIANT_NULL), true},
        {CAVariant("a"), CAVariant("a"), true},
        {CAVariant("a"), CAVariant("b"), false},
        {CAVariant(GuiString("a")), CAVariant(GuiString("a")), true},
        {CAVariant(GuiString("a")), CAVariant("a"), false},
        {List({1, "x"}), List({1.0, "x"}), true},
        {List({1, "x"}), List({1, "x", 2}), false},
        {List({1}), WithKind(List({1}), VARIANT_VECTOR_CONST), false},
        {Record({{"a", 1}}), Record({{"a", 1.0}}), true},
        {Record({{"a", 1}}), Record({{"b", 1}}), false},
        {Record({{"a", 1}}), Record({{"a", 2}}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left.ToString() + " == " + c.right.ToString());
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
    EXPECT_TRUE(CAVariant(2u) == 2);
    EXPECT_TRUE(CAVariant(2.5) == 2.5);
    EXPECT_FALSE(CAVariant(true) == 1);
    EXPECT_TRUE(CAVariant("t") == "t");
    EXPECT_TRUE(CAVariant("t") != "u");
    EXPECT_FALSE(CAVariant(GuiString("t")) == "t");
}

TEST(CAVariantTest, LessAndGreaterCompareNumbersOfOneKind)
{
    EXPECT_TRUE(CAVariant::Less(CAVariant(-1), CAVariant(0)));
    // As signed numbers 4294967295 would be -1 and the answer would turn round, so unsigned values
    // need their own comparison.
    EXPECT_TRUE(CAVariant::Less(CAVariant(1u), CAVariant(4294967295u)));
    EXPECT_TRUE(CAVariant::Greater(CAVariant(2.5), CAVariant(2.25)));
    EXPECT_FALSE(CAVariant::Greater(CAVariant(1), CAVariant(1)));
    // Mixed kinds and strings have no order. Both calls answer false for them, so a false Less
    // does not mean greater or equal.
    EXPECT_FALSE(CAVariant::Less(CAVariant(1), CAVariant(2.0)));
    EXPECT_FALSE(CAVariant::Less(CAVariant("a"), CAVariant("b")));
}

TEST(CAVariantTest, ChecksumOverKindAndContent)
{
    // Crc32 does no inversion of its own, so the expected values are plain runs over the bytes,
    // starting from the value that is passed to Checksum.
    const auto crc = [](std::vector<uint8_t> bytes, uint32_t start = 0) {
        return Crc32(bytes.data(), bytes.size(), start);
    };
    // The kind number goes in first as four bytes, lowest byte first, then the content: int is
    // kind 2, so 1 gives 2,0,0,0,1,0,0,0. Renumbering the kinds would change every such checksum.
    EXPECT_EQ(CAVariant(1).Checksum(0), crc({2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(CAVariant(0x01020304u).Checksum(7), crc({3, 0, 0, 0, 4, 3, 2, 1}, 7));
    // The eight bytes of the double 1.0, 0x3FF0000000000000, lowest byte first.
    EXPECT_EQ(CAVariant(1.0).Checksum(0), crc({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // Texts add their characters only, with neither a length nor a closing zero.
    EXPECT_EQ(CAVariant("ab").Checksum(0), crc({5, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(CAVariant(GuiString("ab")).Checksum(0), crc({6, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(CAVariant().Checksum(0), crc({0, 0, 0, 0}));
    // The last element first.
    EXPECT_EQ(List({1, 2}).Checksum(0), crc({7, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_NE(List({1, 2}).Checksum(0), List({2, 1}).Checksum(0));
    // A record adds the bytes of the key and then the member with its own kind number; null has no
    // content behind its kind.
    EXPECT_EQ(Record({{"k", CAVariant(VARIANT_NULL)}}).Checksum(0), crc({8, 0, 0, 0, 'k', 1, 0, 0, 0}));
    // A boolean contributes only its kind, so both truth values give the same checksum.
    EXPECT_EQ(CAVariant(true).Checksum(0), CAVariant(false).Checksum(0));
    EXPECT_NE(CAVariant(true).Checksum(0), CAVariant(VARIANT_NULL).Checksum(0));
    EXPECT_NE(WithKind(List({1}), VARIANT_VECTOR_CONST).Checksum(0), List({1}).Checksum(0));
}

TEST(CAVariantTest, TypeNames)
{
    // The position in this table is the number of the kind, so a new kind must be added at the
    // matching place.
    const char* const names[] = {"VARIANT_EMPTY",        "VARIANT_NULL",         "VARIANT_INT",
                                 "VARIANT_UINT",         "VARIANT_FLOAT",        "VARIANT_STRING",
                                 "VARIANT_GUI_STRING",   "VARIANT_VECTOR",       "VARIANT_OBJECT",
                                 "VARIANT_OBJECT_CONST", "VARIANT_VECTOR_CONST", "VARIANT_BOOLEAN"};
    for (int32_t kind = 0; kind < 12; ++kind)
    {
        EXPECT_STREQ(CAVariant::TypeName(kind), names[kind]);
    }
    // Numbers on both sides of the range 0 to 11 get the fixed text instead of an access outside
    // the names.
    EXPECT_STREQ(CAVariant::TypeName(-1), "<INVALID_TYPE>");
    EXPECT_STREQ(CAVariant::TypeName(12), "<INVALID_TYPE>");
}

TEST(CAVariantTest, PrintAndToString)
{
    const CAVariant value = Record({{"b", List({1, -2, 3u})},
                                    {"a", CAVariant("t")},
                                    {"c", CAVariant(1234567.0)},
                                    {"d", CAVariant(VARIANT_NULL)},
                                    {"e", CAVariant()},
                                    {"f", CAVariant(true)},
                                    {"g", CAVariant(GuiString("gui"))}});
    // Members come in key order, not in the order written above. Plain values get brackets of
    // their own, while a list keeps its single pair.
    EXPECT_EQ(value.ToString(), "a=[\"t\"],b=[1,-2,3],c=[1.23457e+06],d=[VARIANT_NULL],e=[VARIANT_EMPTY],f=[],"
                                "g=[\"gui\"]");
    std::ostringstream unquoted;
    // The number format is that of the stream: with 3 digits 1234567 prints as 1.23e+06, where
    // ToString shows six digits, 1.23457e+06.
    unquoted.precision(3);
    value.Print(unquoted, false);
    EXPECT_EQ(unquoted.str(), "a=[t],b=[1,-2,3],c=[1.23e+06],d=[VARIANT_NULL],e=[VARIANT_EMPTY],f=[],g=[gui]");
}

TEST(CAVariantTest, DumpWritesOneLinePerLeafWithItsPath)
{
    // The empty record under "b" has no leaf and therefore gets no line. The path is written in
    // the form Lookup reads, with its inner quotes escaped.
    const CAVariant value = Record({{"a", List({10.5, CAVariant("x")})}, {"b", CAVariant(VARIANT_OBJECT)}, {"c", 3}});
    EXPECT_EQ(value.Dump(""), "VARIANT_FLOAT, \"[\\\"a\\\",0]\" = 10.5\n"
                              "VARIANT_STRING, \"[\\\"a\\\",1]\" = \"x\"\n"
                              "VARIANT_INT, \"[\\\"c\\\"]\" = 3\n");
    EXPECT_EQ(CAVariant(4u).Dump(""), "VARIANT_UINT, \"[]\" = 4\n");
    // A given prefix becomes the first step of the path, unquoted, with the indices following it.
    EXPECT_EQ(CAVariant(4u).Dump("p"), "VARIANT_UINT, \"[p]\" = 4\n");
    EXPECT_EQ(List({1}).Dump("p"), "VARIANT_INT, \"[p,0]\" = 1\n");
}

TEST(CAVariantTest, LookupWalksIndicesAndKeys)
{
    const CAVariant value = Record({{"a", List({10.0, 20.0})}, {"r", Record({{"k", List({"deep"})}})}});
    const CAVariant& empty = CAVariant::SharedEmpty();
    EXPECT_EQ(value.Lookup("[\"a\",1]").GetDouble(), 20.0);
    EXPECT_EQ(value.Lookup("[\"r\",\"k\",0]").GetString(), "deep");
    // The same address shows that Lookup answers the stored value and makes no copy.
    EXPECT_EQ(&value.Lookup("[\"a\"]"), &value.Find("a"));

    // Each path fails for its own reason, such as a key used on a list, an index used on a record,
    // or text that is not complete JSON. 4294967296 and 4294967297 would become 0 and 1 if cut to
    // 32 bits, and both elements exist, so an index must be checked before it is narrowed. 1.5
    // must not be taken as 1 either.
    const char* const unresolved[] = {
        "[]",          "",           "{\"a\":1}", "[\"a\",2]",  "[\"zz\"]",  "[\"a\",\"k\"]", "[0]",
        "[\"a\",1.5]", "[\"a\",-1]", "[null]",    "[\"a\",4294967296]", "[\"a\",4294967297]", "[1,",
    };
    for (const char* path : unresolved)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(&value.Lookup(path), &empty);
    }

    // Const kinds are not descended.
    const CAVariant constRecord = WithKind(Record({{"a", 1}}), VARIANT_OBJECT_CONST);
    EXPECT_EQ(&constRecord.Lookup("[\"a\"]"), &empty);

    CAVariant out("unchanged");
    // The kind is only a condition: 10.0 can be read as an int, so the call succeeds, but the
    // value is handed over as the float it is.
    EXPECT_TRUE(value.GetByPath(out, VARIANT_INT, "[\"a\",0]"));
    EXPECT_EQ(out.GetKind(), VARIANT_FLOAT);
    EXPECT_EQ(out.GetDouble(), 10.0);
    // Neither a refused kind nor a path that leads nowhere touches the output.
    CAVariant kept("unchanged");
    EXPECT_FALSE(value.GetByPath(kept, VARIANT_STRING, "[\"a\",0]"));
    EXPECT_FALSE(value.GetByPath(kept, VARIANT_INT, "[\"nothing\"]"));
    EXPECT_EQ(kept.GetString(), "unchanged");
}

// The present kind decides how the text is read and is kept, except that an empty value becomes a
// string.
TEST(CAVariantTest, SetFromTextByKind)
{
    CAVariant empty;
    EXPECT_TRUE(empty.SetFromText(GuiString("abc")));
    EXPECT_EQ(empty.GetString(), "abc");
    CAVariant integer(1);
    // The leading blank is skipped and reading stops at the "x", so the result is -12; a text that
    // does not begin with a number fails.
    EXPECT_TRUE(integer.SetFromText(GuiString(" -12x")));
    EXPECT_EQ(integer.GetInt(), -12);
    EXPECT_FALSE(integer.SetFromText(GuiString("x")));
    CAVariant unsignedValue(1u);
    // 4000000000 is above the largest int, so it is only read correctly as an unsigned number.
    EXPECT_TRUE(unsignedValue.SetFromText(GuiString("4000000000")));
    EXPECT_EQ(unsignedValue.GetUInt(), 4000000000u);
    CAVariant floating(0.0);
    EXPECT_TRUE(floating.SetFromText(GuiString("2.5")));
    EXPECT_EQ(floating.GetDouble(), 2.5);
    CAVariant gui(GuiString("old"));
    EXPECT_TRUE(gui.SetFromText(GuiString("new")));
    EXPECT_EQ(gui.GetGuiString().getText(), "new");
    CAVariant list(VARIANT_VECTOR);
    EXPECT_FALSE(list.SetFromText(GuiString("1")));
    EXPECT_EQ(list.GetKind(), VARIANT_VECTOR);
}

TEST(CAVariantTest, ToGuiStringByKind)
{
    EXPECT_EQ(CAVariant(-5).ToGuiString(2, 10, false).getText(), "-5");
    EXPECT_EQ(CAVariant(5u).ToGuiString(2, 10, false).getText(), "5");
    // The first argument gives the decimals of a float, so 2 turns 2.5 into "2.50"; the integers
    // above are not affected by it.
    EXPECT_EQ(CAVariant(2.5).ToGuiString(2, 10, false).getText(), "2.50");
    EXPECT_EQ(CAVariant("s").ToGuiString(2, 10, false).getText(), "s");
    EXPECT_EQ(CAVariant(GuiString("g")).ToGuiString(2, 10, false).getText(), "g");
    // Kinds without a text form here, such as booleans and empty values, show as a dash.
    EXPECT_EQ(CAVariant(true).ToGuiString(2, 10, false).getText(), "-");
    EXPECT_EQ(CAVariant().ToGuiString(2, 10, false).getText(), "-");
}

TEST(CAVariantTest, ReplaceAllSearchesBehindEachReplacement)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* text;
        const char* result;
    };
    // In the first row the replacement contains the search text, so searching again from its start
    // would never end. In the second, "aabb" becomes "abb": the new "b" forms another "ab" with
    // the "a" before it, which must stay. An empty search text leaves the text as it is.
    const Case cases[] = {
        {"a", "aa", "aXa", "aaXaa"}, {"ab", "b", "aabb", "abb"}, {"x", "", "xyx", "y"},
        {"", "z", "abc", "abc"},     {"q", "r", "", ""},         {"&", "&amp;", "&&", "&amp;&amp;"},
    };
    for (const Case& c : cases)
    {
        // ReplaceAll edits the string in place, so each row works on its own copy of the literal.
        std::string text = c.text;
        ReplaceAll(c.from, c.to, text);
        EXPECT_EQ(text, c.result) << c.from << " -> " << c.to;
    }
}
