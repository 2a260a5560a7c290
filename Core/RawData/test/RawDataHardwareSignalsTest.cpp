/*
 * Checks the two scaled point classes on tables of values, then the service that sends source
 * descriptions and points as signals. The tables cover rounding, truncation and clamping, and for
 * doubles also NaN. In the last test a recording process takes the contents out of the signals
 * into locals under a mutex, and the test waits for both signals before it compares them.
 */
#include "ProcessTestSupport.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataSignalService.h"
#include "RawDataUnitInfo.h"
#include "ScaledDoublePoint.h"
#include "ScaledInt32Point.h"
#include "ServiceSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

// The raw-data side of the hardware services: the scaled points of the trace points and the signals
// the raw-data library provides for them through the hardware library's service slot.
namespace
{
TEST(ScaledPointTest, AnIntegerPointRoundsHalvesAwayFromZero)
{
    // Only exact halves depend on the rule: 5 * 3/2 = 7.5 gives 8, while 100 * 1/3 = 33.3 gives 33
    // and -100 * 2/3 = -66.7 gives -67. Doubling either int32_t limit clamps to that limit.
    const struct
    {
        int32_t raw;
        Rational scale;
        int32_t value;
    } cases[] = {{5, Rational(3, 2), 8},       {-5, Rational(3, 2), -8},     {101, Rational(1, 2), 51},
                 {-101, Rational(1, 2), -51},  {100, Rational(1, 3), 33},    {-100, Rational(2, 3), -67},
                 {7, Rational(1), 7},          {std::numeric_limits<int32_t>::max(), Rational(2), std::numeric_limits<int32_t>::max()},
                 {std::numeric_limits<int32_t>::min(), Rational(2), std::numeric_limits<int32_t>::min()}};
    for (const auto& entry : cases)
        EXPECT_EQ(entry.value, ScaledInt32Point(1, entry.raw, entry.scale).GetValue())
            << entry.raw << " * " << entry.scale.Numerator() << "/" << entry.scale.Denominator();
}

TEST(ScaledPointTest, ADoublePointTruncatesTowardZero)
{
    // -2.5 * 3/2 = -3.75 must give -3, where rounding down would give -4. 1e12 lies outside
    // int32_t with either sign and clamps.
    const struct
    {
        double value;
        Rational scale;
        int32_t expected;
    } cases[] = {{-2.7, Rational(1), -2},       {2.7, Rational(1), 2},   {1.0, Rational(1, 3), 0},
                 {-2.5, Rational(3, 2), -3},    {std::nan(""), Rational(1), 0},
                 {1e12, Rational(1), std::numeric_limits<int32_t>::max()},
                 {-1e12, Rational(1), std::numeric_limits<int32_t>::min()}};
    for (const auto& entry : cases)
        EXPECT_EQ(entry.expected, ScaledDoublePoint(2, entry.value, entry.scale).GetValue()) << entry.value;
}

TEST(RawDataHardwareSignalsTest, DescriptionsAndPointsTravelInTheirRawDataSignals)
{
    RawDataSignalService* service = ServiceSlot<RawDataSignalService>::Get();
    // Fatal, because the service is called through this pointer further down.
    ASSERT_NE(nullptr, service);
    std::mutex mutex;
    std::unique_ptr<RawDataItem> description;
    std::vector<int32_t> values;
    int32_t forward = 0;
    RecordingProcess receiver;
    receiver.onSignal = [&](SigBase* signal) {
        std::lock_guard<std::mutex> guard(mutex);
        if (auto* info = signalCast<RawDataPointInfoSignal>(signal))
            description = info->TakeInfo();
        else if (auto* points = signalCast<RawDataPointSignal>(signal))
        {
            forward = points->GetForwardPid();
            // Takes the items in order until the signal has none left. The cast holds because both
            // scaled point classes derive from RawDataPointInt32.
            while (std::unique_ptr<RawDataItem> item = points->TakeFirstItem())
                values.push_back(static_cast<RawDataPointInt32&>(*item).GetValue());
        }
        // Freed last, once the contents have been moved out; the description lives on in its
        // unique_ptr.
        signal->free();
    };
    // Declared after the locals the handler writes, so it is destroyed before them.
    ScopedProcess process(receiver, "RawDataHardwareReceiver");

    RawDataSignalService::Source source;
    source.number = 5005;
    source.name = "TP-5005(V) 200/1ms ";
    source.modifyName = true;
    source.countsPerUnit = Rational(1, 10);
    source.unit = "V";
    source.timeBase = Rational(5, 1000);
    source.intervalTicks = 40;
    source.initiallyActive = false;
    service->announce(source, process.pid);
    // 5 * 3/2 = 7.5 rounds to 8 and -2.7 truncates to -2, the values expected below in this order.
    std::vector<RawDataItem*> points{service->makeScaledInt32Point(5005, 5, Rational(3, 2)),
                                     service->makeScaledDoublePoint(5006, -2.7, Rational(1))};
    service->sendPoints(points, 77, process.pid);
    // The caller must be left without pointers to points it has handed over.
    EXPECT_TRUE(points.empty());
    // Two signals are due: the description, and a single one carrying both points.
    ASSERT_TRUE(receiver.WaitForCount(2));

    std::lock_guard<std::mutex> guard(mutex);
    auto* info = dynamic_cast<RawDataUnitInfo*>(description.get());
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(5005, info->GetSourceNumber());
    EXPECT_EQ("TP-5005(V) 200/1ms ", info->GetName());
    EXPECT_TRUE(info->IsNameModified());
    EXPECT_EQ("V", info->GetUnitText());
    EXPECT_EQ(6, info->GetDataType());
    EXPECT_TRUE(info->IsEquidistant());
    // The interval is the tick count times the time base: 40 * 5/1000 = 200/1000 s.
    EXPECT_EQ(Rational(40 * 5, 1000), info->GetInterval());
    // Both start with values other than the expected ones, so the checks fail if GetActivation
    // leaves them untouched.
    bool active = true;
    int32_t stopReceiver = 0;
    info->GetActivation(active, stopReceiver);
    EXPECT_FALSE(active);
    EXPECT_EQ(-1, stopReceiver);
    EXPECT_EQ((std::vector<int32_t>{8, -2}), values);
    EXPECT_EQ(77, forward);
}
}  // namespace
