#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CAVariant.h"
#include "PanicRecorder.h"
#include "RawDataPointComposite.h"
#include "RawDataPointDouble.h"
#include "RawDataPointInt16.h"
#include "RawDataPointInt32.h"
#include "RawDataPointInt32Array.h"
#include "RawDataPointVariant.h"
#include "RawDataTestSupport.h"

namespace
{
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::unique_ptr<RawDataPointComposite> Composite()
{
    auto point = std::make_unique<RawDataPointComposite>(2, std::array<int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8},
                                                         std::array<double, 7>{1.5, -2.25, 3.0, 4.001, 0.5, 6, 7.0009});
    point->AddValue("ab", 9);
    return point;
}

std::unique_ptr<RawDataPointInt32Array> Array()
{
    auto point = std::make_unique<RawDataPointInt32Array>(2);
    const int32_t values[] = {1, -1};
    point->AttachData(2, values);
    return point;
}

const Bytes COMPOSITE_VALUE = {
    0,    0,    0,    1,                                                   // format word
    0,    0,    0,    1,    0,   0,   0,    2,    0, 0, 0, 3, 0, 0, 0, 4,  // integers
    0,    0,    0,    5,    0,   0,   0,    6,    0, 0, 0, 7, 0, 0, 0, 8,  //
    0,    0,    0,    0,    0,   0,   0x05, 0xDC,                          // 1.5 as int64
    0xFF, 0xFF, 0xF7, 0x36,                                                // -2.25 as int32
    0,    0,    0x0B, 0xB8,                                                // 3.0 as int32
    0,    0,    0,    0,    0,   0,   0x0F, 0xA1,                          // 4.001 as int64
    0,    0,    0x01, 0xF4,                                                // 0.5 as int32
    0,    0,    0x17, 0x70,                                                // 6 as int32
    0,    0,    0,    0,    0,   0,   0x1B, 0x58,                          // 7.0009 cut to 7.000 as int64
    0,    0,    0,    1,    'a', 'b', 0,    0,    0, 0, 9,                 // one named value
};
}  // namespace

TEST(RawDataPointTest, EveryKindInEveryHeaderFormatByteExact)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<RawDataPoint>()> make;
        Bytes value;
    };
    const Case cases[] = {
        {"int16", [] { return std::make_unique<RawDataPointInt16>(2, -2); }, {0xFF, 0xFE}},
        {"int32", [] { return std::make_unique<RawDataPointInt32>(2, 7); }, {0, 0, 0, 7}},
        {"double", [] { return std::make_unique<RawDataPointDouble>(2, 1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"composite", [] { return Composite(); }, COMPOSITE_VALUE},
        {"variant", [] { return std::make_unique<RawDataPointVariant>(2, CAVariant(5)); }, {0, 0, 0, 4, 0, 0, 0, 5}},
        {"array", [] { return Array(); }, {0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"empty array", [] { return std::make_unique<RawDataPointInt32Array>(2); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RawDataPoint> point = c.make();
        EXPECT_EQ(point->GetHeaderFormat(), RawDataPoint::HEADER_ITEM);
        const auto size = static_cast<uint8_t>(4 + c.value.size());
        EXPECT_EQ(WriteBytes(*point), Concat({{0, 2, 0, size}, c.value}));
        EXPECT_EQ(point->GetSize(), size);
        point->SetHeaderFormat(RawDataPoint::HEADER_NONE);
        EXPECT_EQ(WriteBytes(*point), c.value);
        point->SetHeaderFormat(RawDataPoint::HEADER_TICKS);
        point->AttachTimeStamp(Stamp(5));
        EXPECT_EQ(WriteBytes(*point), Concat({{0, 0, 0, 0, 0, 0, 0, 5}, c.value}));
    }
}

TEST(RawDataPointTest, ValuePointsReadBackTheirBytes)
{
    RawDataPointInt32 written(2, -123456);
    written.AttachTimeStamp(Stamp(99));
    written.SetHeaderFormat(RawDataPoint::HEADER_TICKS);
    Bytes bytes = WriteBytes(written);
    RawDataPointInt32 read(0, 0);
    read.AttachTimeStamp(Stamp(0));
    read.SetHeaderFormat(RawDataPoint::HEADER_TICKS);
    uint8_t* cursor = bytes.data();
    uint32_t remaining = static_cast<uint32_t>(bytes.size());
    read.Serialize(SerializeBase::MODE_READ, cursor, remaining);
    EXPECT_EQ(read.GetValue(), -123456);
    EXPECT_EQ(read.GetTicks(), 99);
}

TEST(RawDataPointTest, TicksHeaderWithoutAStampReportsAPanicAndKeepsTheCountedSize)
{
    PanicRecorder panics;
    RawDataPointInt32 point(2, 7);
    point.SetHeaderFormat(RawDataPoint::HEADER_TICKS);
    EXPECT_EQ(WriteBytes(point), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"RawData: Point without TimeStamp"});
}

TEST(RawDataPointTest, ASecondAttachOfArrayDataReportsAPanicAndReplacesTheData)
{
    PanicRecorder panics;
    std::unique_ptr<RawDataPointInt32Array> point = Array();
    EXPECT_TRUE(panics.Texts().empty());
    const int32_t values[] = {3};
    point->AttachData(1, values);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"RawDataPointInt32Array::AttachData - Already attached"});
    point->SetHeaderFormat(RawDataPoint::HEADER_NONE);
    EXPECT_EQ(WriteBytes(*point), (Bytes{0, 0, 0, 1, 0, 0, 0, 3}));
}

TEST(RawDataPointTest, PrintFormsSplitTheTicksByTheLargest32BitValue)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<RawDataPoint>()> make;
        int64_t ticks;
        std::string text;
    };
    const Case cases[] = {
        {"int32", [] { return std::make_unique<RawDataPointInt32>(2, 7); }, 4294967296LL,
         "no. 2, type 6, runID 3, ticks 1 1 : 7"},
        {"int16", [] { return std::make_unique<RawDataPointInt16>(2, -2); }, 4294967295LL,
         "no. 2, type 4, runID 3, ticks 1 0 : -2"},
        {"double", [] { return std::make_unique<RawDataPointDouble>(2, 1.5); }, 5,
         "no. 2, type 8, runID 3, ticks 0 5 : 1.5"},
        {"variant", [] { return std::make_unique<RawDataPointVariant>(2, CAVariant(5)); }, 5,
         "no. 2, type 17, runID 3, ticks 0 5 : variant data"},
        {"array", [] { return Array(); }, 5, "no. 2, type 18, runID 3, ticks 0 5 : "},
        {"composite", [] { return Composite(); }, 5,
         "no. 2, type 16, runID 3, ticks 0 5 : 1,1,2,3,4,5,6,7,8,-2250,3000,4001,500,6000,7000,ab,9"},
        // 2^40 + 7 is 256 times the divisor with 263 left over.
        {"large ticks", [] { return std::make_unique<RawDataPointInt32>(2, 7); }, (1LL << 40) + 7,
         "no. 2, type 6, runID 3, ticks 256 263 : 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RawDataPoint> point = c.make();
        point->AttachTimeStamp(Stamp(c.ticks, 3));
        EXPECT_EQ(PrintText(*point), c.text);
    }
}

TEST(RawDataPointTest, StampBelongsToThePoint)
{
    RawDataPointInt32 point(2, 7);
    EXPECT_EQ(point.GetTimeStamp(), nullptr);
    EXPECT_EQ(point.GetRunId(), 0u);
    point.AttachTimeStamp(Stamp(5, 4));
    EXPECT_EQ(point.GetRunId(), 4u);
    RawDataPointVariant variant(3, CAVariant("x"), *Stamp(8, 2));
    ASSERT_NE(variant.GetTimeStamp(), nullptr);
    EXPECT_EQ(variant.GetTimeStamp()->GetTicks(), 8);
    EXPECT_EQ(variant.GetRunId(), 2u);
    EXPECT_EQ(variant.GetSourceNumber(), 3);
}
