#include "CAVariant.h"

#include "GuiString.h"
#include "VariantBinaryCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

CAVariant List(std::initializer_list<CAVariant> elements, VariantKind kind = VARIANT_VECTOR)
{
    CAVariant list(kind);
    for (const CAVariant& element : elements)
    {
        list.PushBack(element);
    }
    return list;
}

CAVariant Record(std::initializer_list<std::pair<const std::string, CAVariant>> members,
                 VariantKind kind = VARIANT_OBJECT)
{
    CAVariant record(kind);
    for (const auto& [key, member] : members)
    {
        record.SetMember(key, member);
    }
    return record;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Repeat(const Bytes& part, int times)
{
    Bytes all;
    for (int i = 0; i < times; ++i)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
} // namespace

TEST(VariantBinaryCodecTest, SignatureAndDataByKind)
{
    struct Case
    {
        const char* name;
        CAVariant value;
        Bytes signature;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", CAVariant(), {0}, {}},
        {"null", CAVariant(VARIANT_NULL), {}, {}},
        {"boolean", CAVariant(true), {}, {}},
        {"int", CAVariant(-2), {1}, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"uint", CAVariant(0x01020304u), {2}, {1, 2, 3, 4}},
        {"float", CAVariant(1.0), {3}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"string", CAVariant("ab"), {4}, {'a', 'b', 0}},
        {"gui string", CAVariant(GuiString("g")), {4}, {'g', 0}},
        {"same ints", List({1, 2}), {5, 0, 0, 0, 2, 1}, {0, 0, 0, 1, 0, 0, 0, 2}},
        {"empty list", CAVariant(VARIANT_VECTOR), {6, 0, 0, 0, 0}, {}},
        {"mixed list", List({1, "a"}), {6, 0, 0, 0, 2, 1, 4}, {0, 0, 0, 1, 'a', 0}},
        {"string and gui string", List({"a", GuiString("b")}), {6, 0, 0, 0, 2, 4, 4}, {'a', 0, 'b', 0}},
        {"lists of one shape", List({List({1}), List({2})}), {5, 0, 0, 0, 2, 5, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 2}},
        {"lists of two shapes",
         List({List({1}), List({1, 2})}),
         {6, 0, 0, 0, 2, 5, 0, 0, 0, 1, 1, 5, 0, 0, 0, 2, 1},
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"records of two shapes",
         List({Record({{"a", 1}}), Record({{"b", 1}})}),
         {6, 0, 0, 0, 2, 7, 0, 0, 0, 1, 'a', 0, 1, 7, 0, 0, 0, 1, 'b', 0, 1},
         {0, 0, 0, 1, 0, 0, 0, 1}},
        {"record",
         Record({{"b", 1.0}, {"a", "s"}}),
         {7, 0, 0, 0, 2, 'a', 0, 4, 'b', 0, 3},
         {'s', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"const record", Record({{"k", 5}}, VARIANT_OBJECT_CONST), {8, 0, 0, 0, 1, 'k', 0, 1, 0, 0, 0, 5}, {}},
        {"empty const list", CAVariant(VARIANT_VECTOR_CONST), {10, 0, 0, 0, 0}, {}},
        {"same const list", List({7, 8}, VARIANT_VECTOR_CONST), {9, 0, 0, 0, 2, 1, 0, 0, 0, 7, 0, 0, 0, 8}, {}},
        {"mixed const list", List({7, "x"}, VARIANT_VECTOR_CONST), {10, 0, 0, 0, 2, 1, 4, 0, 0, 0, 7, 'x', 0}, {}},
        {"const records in a list",
         List({Record({{"k", 1}}, VARIANT_OBJECT_CONST), Record({{"k", 1}}, VARIANT_OBJECT_CONST)}),
         {6, 0, 0, 0, 2, 8, 0, 0, 0, 1, 'k', 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 1, 'k', 0, 1, 0, 0, 0, 1},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetSignature(), c.signature);
        EXPECT_EQ(c.value.GetData(), c.data);
    }
}

TEST(VariantBinaryCodecTest, SignatureAndDataReadBack)
{
    const CAVariant values[] = {
        CAVariant(-5),
        CAVariant(4000000000u),
        CAVariant(-0.25),
        CAVariant("text"),
        CAVariant(VARIANT_VECTOR),
        List({List({1}), List({1, 2})}),
        List({Record({{"a", 1}}), Record({{"a", 2}})}),
        Record({{"list", List({1.5, "s", CAVariant()})}, {"n", 3u}}),
        Record({{"k", List({1, 2}, VARIANT_VECTOR_CONST)}, {"r", Record({{"x", "y"}})}}, VARIANT_OBJECT_CONST),
        List({7, "x", Record({{"c", 1}}, VARIANT_OBJECT_CONST)}, VARIANT_VECTOR_CONST),
        List({List({3, 4}, VARIANT_VECTOR_CONST), List({3, 4}, VARIANT_VECTOR_CONST)}),
    };
    for (const CAVariant& value : values)
    {
        SCOPED_TRACE(value.ToString());
        CAVariant read("previous");
        ASSERT_TRUE(read.ReadSignature(value.GetSignature()));
        ASSERT_TRUE(read.ReadData(value.GetData()));
        EXPECT_EQ(read.GetKind(), value.GetKind());
        EXPECT_TRUE(read == value);
        EXPECT_EQ(read.GetSignature(), value.GetSignature());
        EXPECT_EQ(read.GetData(), value.GetData());
    }
    CAVariant fromGui;
    ASSERT_TRUE(fromGui.ReadSignature(CAVariant(GuiString("g")).GetSignature()));
    ASSERT_TRUE(fromGui.ReadData(CAVariant(GuiString("g")).GetData()));
    EXPECT_EQ(fromGui.GetString(), "g");

    // Bytes behind what was read are ignored.
    CAVariant trailing;
    EXPECT_TRUE(trailing.ReadSignature({1, 99, 99}));
    EXPECT_TRUE(trailing.ReadData({0, 0, 0, 7, 99}));
    EXPECT_EQ(trailing.GetInt(), 7);
}

TEST(VariantBinaryCodecTest, BadSignaturesAnswerFalseAndLeaveTheValueEmpty)
{
    const Bytes million = {0, 0x10, 0, 0};
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no bytes", {}},
        {"unknown code", {11}},
        {"code above 10", {0xFF}},
        {"count cut short", {6, 0, 0}},
        {"element missing", {5, 0, 0, 0, 1}},
        {"more elements than bytes", {6, 0, 0, 0, 5, 1}},
        {"huge list count", {6, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1}},
        {"huge member count", {7, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 1}},
        {"huge repeat count", {5, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"repeats of repeats", Concat({{5}, million, {5}, million, {1}})},
        {"key without its zero byte", {7, 0, 0, 0, 1, 'k'}},
        {"key twice", {7, 0, 0, 0, 2, 'a', 0, 1, 'a', 0, 1}},
        {"const record data cut short", {8, 0, 0, 0, 1, 'k', 0, 1, 0, 0}},
        {"const list data cut short", {9, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"const list text without zero", {10, 0, 0, 0, 1, 4, 'x'}},
        {"nested too deep", Concat({Repeat({6, 0, 0, 0, 1}, VariantBinaryCodec::MAX_DEPTH + 1), {1}})},
        {"very deep", Repeat({5, 0, 0, 0, 1}, 100000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAVariant value("before");
        EXPECT_FALSE(value.ReadSignature(c.bytes));
        EXPECT_EQ(value.GetKind(), VARIANT_EMPTY);
    }
}

TEST(VariantBinaryCodecTest, CountsWithinTheLimitsAreRead)
{
    CAVariant repeated;
    ASSERT_TRUE(repeated.ReadSignature({5, 0, 0, 0, 10, 1}));
    EXPECT_EQ(repeated.Size(), 10u);

    // The list and its element cost one value each, every further copy one more.
    const auto repeat = [](uint32_t count) {
        return Bytes{5, static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                     static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0};
    };
    const uint32_t mostCopies = static_cast<uint32_t>(VariantBinaryCodec::MAX_VALUES) - 1;
    CAVariant large;
    ASSERT_TRUE(large.ReadSignature(repeat(mostCopies)));
    EXPECT_EQ(large.Size(), mostCopies);
    EXPECT_FALSE(large.ReadSignature(repeat(mostCopies + 1)));

    CAVariant deep;
    ASSERT_TRUE(deep.ReadSignature(Concat({Repeat({6, 0, 0, 0, 1}, VariantBinaryCodec::MAX_DEPTH), {1}})));
    EXPECT_EQ(deep.At(0).GetKind(), VARIANT_VECTOR);
}

TEST(VariantBinaryCodecTest, SingleElementListsNestedDeepReadBackInTheFormTheWriterGivesThem)
{
    // The writer gives a list of one element the repeated form; each level must cost what its
    // content costs, not twice that.
    for (const VariantKind kind : {VARIANT_VECTOR, VARIANT_VECTOR_CONST})
    {
        SCOPED_TRACE(kind);
        CAVariant nested(7);
        for (int level = 0; level < 40; ++level)
        {
            nested = List({nested}, kind);
        }
        const Bytes signature = nested.GetSignature();
        ASSERT_EQ(signature.front(), kind == VARIANT_VECTOR ? 5 : 9);
        CAVariant again;
        ASSERT_TRUE(again.ReadSignature(signature));
        ASSERT_TRUE(again.ReadData(nested.GetData()));
        EXPECT_EQ(again.GetSignature(), signature);
        EXPECT_EQ(again.GetData(), nested.GetData());
    }
}

TEST(VariantBinaryCodecTest, BadDataAnswersFalseAndLeavesTheValueEmpty)
{
    struct Case
    {
        const char* name;
        CAVariant shape;
        Bytes bytes;
    };
    CAVariant boolean;
    boolean.SetBool(true);
    const Case cases[] = {
        {"int cut short", CAVariant(1), {0, 0, 1}},
        {"float cut short", CAVariant(1.0), {0, 0, 0, 0, 0, 0, 0}},
        {"text without zero", CAVariant("s"), {'a', 'b'}},
        {"second element missing", List({1, 2}), {0, 0, 0, 1}},
        {"member cut short", Record({{"a", 1u}}), {0}},
        {"null leaf", CAVariant(VARIANT_NULL), {0, 0, 0, 0}},
        {"boolean leaf", boolean, {1}},
        {"gui string leaf", CAVariant(GuiString("g")), {'g', 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAVariant value = c.shape;
        EXPECT_FALSE(value.ReadData(c.bytes));
        EXPECT_EQ(value.GetKind(), VARIANT_EMPTY);
    }
    CAVariant empty;
    EXPECT_TRUE(empty.ReadData({}));
    CAVariant constList = List({1}, VARIANT_VECTOR_CONST);
    EXPECT_TRUE(constList.ReadData({}));
    EXPECT_EQ(constList.At(0).GetInt(), 1);
}

TEST(VariantBinaryCodecTest, PackedValuesAndLayoutDescriptorAreTheDataAndSignatureForms)
{
    const CAVariant value = Record({{"p", 2.5}, {"n", List({1, 2})}, {"t", "on"}});
    EXPECT_EQ(CAVariant::PackValues(value), value.GetData());
    EXPECT_EQ(CAVariant::LayoutDescriptor(value), value.GetSignature());
    EXPECT_EQ(CAVariant::PackValues(value),
              Concat({{0, 0, 0, 1, 0, 0, 0, 2}, {0x40, 0x04, 0, 0, 0, 0, 0, 0}, {'o', 'n', 0}}));

    // Other values of one layout keep the descriptor; a further member changes it.
    const CAVariant otherValues = Record({{"p", -1.0}, {"n", List({7, 9})}, {"t", "off"}});
    EXPECT_EQ(CAVariant::LayoutDescriptor(otherValues), CAVariant::LayoutDescriptor(value));
    CAVariant grown = value;
    grown["q"] = 1;
    EXPECT_NE(CAVariant::LayoutDescriptor(grown), CAVariant::LayoutDescriptor(value));
}
