#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CAVariant.h"
#include "PanicRecorder.h"
#include "RawDataInfo.h"
#include "RawDataTestSupport.h"
#include "RawDataUnitInfo.h"
#include "RawDataUnitPairInfo.h"
#include "RawDataVariantInfo.h"

namespace
{
const Rational MILLISECONDS(1, 1000);

// A described equidistant source 2 of data type 6 with an interval of 5 ms.
template <class Description>
Description& Described(Description& description)
{
    description.SetSourceNumber(2);
    description.SetDataType(6);
    description.SetIntervalTicks(5);
    return description;
}
}  // namespace

TEST(RawDataInfoTest, PrintFormsOfTheFourKinds)
{
    RawDataInfo fresh(7, MILLISECONDS);
    RawDataUnitInfo unit(Rational(10, 3), "bar", MILLISECONDS, 3);
    RawDataVariantInfo variant(4, MILLISECONDS, false);
    RawDataUnitPairInfo pair("A", "B", MILLISECONDS);
    EXPECT_EQ(PrintText(fresh), "no. 0, type 7, equi., interval 0/1, data type 0");
    EXPECT_EQ(PrintText(Described(unit)),
              "no. 2, type 3, equi., interval 1/200, data type 6, unit: bar, counts per unit: 10/3");
    EXPECT_EQ(PrintText(variant), "no. 4, type 29999, not equi., interval 0/1, data type 17, data type: Variant data");
    EXPECT_EQ(PrintText(pair), "no. 0, type 0, equi., interval 0/1, data type 0, units: A(B)");
}

TEST(RawDataInfoTest, SerializedFormsCarryTheirFullSize)
{
    const Bytes plainPart = {0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                             0x00, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06};
    RawDataInfo plain(5, MILLISECONDS);
    Bytes expected = plainPart;
    expected[3] = 25;
    EXPECT_EQ(WriteBytes(Described(plain)), expected);
    EXPECT_EQ(plain.GetSize(), 25);

    RawDataUnitInfo unit(Rational(10, 3), "bar", MILLISECONDS, 5);
    expected = plainPart;
    expected[3] = 37;
    expected.insert(expected.end(), {0, 0, 0, 10, 0, 0, 0, 3, 'b', 'a', 'r', 0});
    EXPECT_EQ(WriteBytes(Described(unit)), expected);
    EXPECT_EQ(unit.GetSize(), 37);

    RawDataVariantInfo variant(2, MILLISECONDS, false);
    EXPECT_TRUE(variant.UpdateLayout(CAVariant(5)));
    EXPECT_EQ(WriteBytes(variant), (Bytes{0x00, 0x02, 0x00, 30, 0x75, 0x2F, 0x00, 0, 0, 0,  0, 0, 0, 0, 1,
                                          0,    0,    0,    0,  0,    0,    0,    1, 0, 17, 0, 0, 0, 1, 1}));

    // The unit pair adds nothing to the plain form.
    RawDataUnitPairInfo pair("A", "B", MILLISECONDS);
    EXPECT_EQ(WriteBytes(pair).size(), 25u);
}

TEST(RawDataInfoTest, ReadPassGivesBackTheWrittenDescription)
{
    RawDataUnitInfo written(Rational(10, 3), "bar", MILLISECONDS, 5);
    const Bytes bytes = WriteBytes(Described(written));
    RawDataUnitInfo read(Rational(1), "old unit text", MILLISECONDS, 0);
    Bytes copy = bytes;
    uint8_t* cursor = copy.data();
    uint32_t remaining = static_cast<uint32_t>(copy.size());
    read.Serialize(SerializeBase::MODE_READ, cursor, remaining);
    ASSERT_FALSE(SerializeBase::failed(cursor));
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(PrintText(read), PrintText(written));
    EXPECT_EQ(WriteBytes(read), bytes);
}

TEST(RawDataInfoTest, IntervalTicksAreReducedMultiplesOfTheTimeBase)
{
    RawDataInfo description(5, MILLISECONDS);
    description.SetIntervalTicks(5);
    EXPECT_EQ(description.GetInterval(), Rational(1, 200));
    description.SetIntervalTicks(1000);
    EXPECT_EQ(description.GetInterval(), Rational(1));
    EXPECT_EQ(description.GetTimeBase(), MILLISECONDS);
}

TEST(RawDataInfoTest, UnitTextByKind)
{
    EXPECT_EQ(RawDataInfo(5, MILLISECONDS).GetUnitText(), "unknown");
    EXPECT_EQ(RawDataUnitInfo(Rational(1), "bar", MILLISECONDS, 3).GetUnitText(), "bar");
    EXPECT_EQ(RawDataVariantInfo(1, MILLISECONDS, false).GetUnitText(), "variant");
    EXPECT_EQ(RawDataUnitPairInfo("A", "B", MILLISECONDS).GetUnitText(), "A|B");
}

TEST(RawDataInfoTest, ActivationAndAdditionalDataSettings)
{
    RawDataInfo description(5, MILLISECONDS);
    bool active = false;
    int32_t receiver = 0;
    description.GetActivation(active, receiver);
    EXPECT_TRUE(active);
    EXPECT_EQ(receiver, -1);
    description.SetStopSourceReceiver(77);
    description.GetActivation(active, receiver);
    EXPECT_FALSE(active);
    EXPECT_EQ(receiver, 77);

    description.SetAdditionalDataWindow(10, 20);
    uint32_t preRun = 0;
    uint32_t postRun = 0;
    description.GetAdditionalDataWindow(preRun, postRun);
    EXPECT_EQ(preRun, 10u);
    EXPECT_EQ(postRun, 20u);
}

TEST(RawDataInfoTest, NamingOneWayReplacesTheNameAndMixingReportsAPanicButStoresTheName)
{
    struct Case
    {
        const char* name;
        bool firstModify;
        bool secondModify;
        std::string panic;
    };
    const Case cases[] = {
        {"set after set", false, false, ""},
        {"modify after modify", true, true, ""},
        {"set after modify", true, false, "RawDataInfo::SetName second <-> first"},
        {"modify after set", false, true, "RawDataInfo::ModifyName second <-> first"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PanicRecorder panics;
        RawDataInfo description(5, MILLISECONDS);
        auto name = [&](bool modify, const std::string& text) {
            if (modify)
                description.ModifyName(text);
            else
                description.SetName(text);
        };
        name(c.firstModify, "first");
        name(c.secondModify, "second");
        EXPECT_EQ(description.GetName(), "second");
        EXPECT_EQ(panics.Texts(), c.panic.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.panic});
    }
}

TEST(RawDataInfoTest, LayoutUpdatesOnlyWhenTheLayoutChanges)
{
    RawDataVariantInfo description(1, MILLISECONDS, false);
    CAVariant value(VARIANT_OBJECT);
    value["a"] = 1;
    EXPECT_TRUE(description.UpdateLayout(value));
    const Bytes bytes = WriteBytes(description);
    value["a"] = 2;
    EXPECT_FALSE(description.UpdateLayout(value));
    EXPECT_EQ(WriteBytes(description), bytes);
    value["b"] = 2.5;
    EXPECT_TRUE(description.UpdateLayout(value));
    EXPECT_NE(WriteBytes(description), bytes);

    // A copy keeps the layout: the same value changes nothing in it.
    RawDataVariantInfo copy(description);
    EXPECT_FALSE(copy.UpdateLayout(value));
}
