#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AsyncTraceLines.h"
#include "OSUtilProcessInfo.h"
#include "RawDataCoreFixture.h"
#include "RawDataPointSignal.h"
#include "RawDataPointSignalPool.h"
#include "RawDataRunRecord.h"
#include "RawDataTestSupport.h"

namespace
{
const RawDataPointInt32& PointOf(const std::unique_ptr<RawDataItem>& item)
{
    return static_cast<const RawDataPointInt32&>(*item);
}

// A signal that came back with these points, kept for refilling.
SignalHandle<RawDataPointSignal> ReturnedWith(std::vector<std::unique_ptr<RawDataItem>> points)
{
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    for (auto& point : points)
        signal->AppendItem(std::move(point));
    signal->KeepItemsForRefill();
    return signal;
}
}  // namespace

TEST(RawDataPointSignalTest, KeptPointsCarryTheNextPointsInOrderEachWithItsOwnStamp)
{
    auto plain = std::make_unique<RawDataPointInt32>(1, 11);
    plain->SetHeaderFormat(RawDataPoint::HEADER_TICKS);
    plain->AttachTimeStamp(Stamp(3, 9));
    auto withRunRecord = std::make_unique<RawDataPointInt32>(2, 12);
    withRunRecord->AttachTimeStamp(std::make_unique<RawDataRunRecord>());
    const std::set<const RawDataItem*> keptPoints = {plain.get(), withRunRecord.get()};
    // A point of another class is not refilled: it goes.
    auto counted = std::make_unique<CountedPoint>(3, 13);
    std::vector<std::unique_ptr<RawDataItem>> given;
    given.push_back(std::move(plain));
    given.push_back(std::move(withRunRecord));
    given.push_back(std::move(counted));
    SignalHandle<RawDataPointSignal> signal = ReturnedWith(std::move(given));
    EXPECT_EQ(signal->ItemCount(), 0u);
    EXPECT_EQ(signal->KeptForRefill(), 3u);

    RawDataRunRecord runRecord;
    runRecord.SetTicks(70);
    runRecord.SetRunId(4);
    signal->AddInt32Point(4037, *Stamp(50, 2, 1, 5), -7);
    signal->AddInt32Point(4025, runRecord, 8);
    signal->AddInt32Point(4026, *Stamp(90), 9);
    EXPECT_EQ(CountedPoint::alive, 0);
    EXPECT_EQ(signal->KeptForRefill(), 0u);

    struct Expected
    {
        uint16_t source;
        int32_t value;
        int64_t ticks;
        uint32_t runId;
    };
    const Expected expected[] = {{4037, -7, 50, 2}, {4025, 8, 70, 4}, {4026, 9, 90, 0}};
    std::set<const RawDataTimeStamp*> stamps;
    std::set<const RawDataItem*> points;
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.source);
        std::unique_ptr<RawDataItem> item = signal->TakeFirstItem();
        ASSERT_NE(item, nullptr);
        const RawDataPointInt32& point = PointOf(item);
        EXPECT_EQ(typeid(point), typeid(RawDataPointInt32));
        EXPECT_EQ(point.GetSourceNumber(), e.source);
        EXPECT_EQ(point.GetValue(), e.value);
        EXPECT_EQ(point.GetHeaderFormat(), RawDataPoint::HEADER_ITEM);
        const auto* stamp = point.GetTimeStamp();
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(typeid(*stamp), typeid(RawDataTimeStamp));
        EXPECT_EQ(point.GetTicks(), e.ticks);
        EXPECT_EQ(point.GetRunId(), e.runId);
        stamps.insert(point.GetTimeStamp());
        points.insert(item.get());
        EXPECT_EQ(keptPoints.contains(item.get()), e.source != 4026) << "the two kept points are refilled first";
        signal->AppendItem(std::move(item));
    }
    EXPECT_EQ(stamps.size(), 3u);
    EXPECT_EQ(points.size(), 3u);
}

TEST(RawDataPointSignalPoolTest, AnEmptyPoolLosesNoSampleSilentlyAndNeverGrows)
{
    AsyncTraceLines lines({"RawDataPointSignalPool"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    RawDataPointSignalPool pool(2);
    RawDataPointSignal* first = pool.Take();
    RawDataPointSignal* second = pool.Take();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetReturnPid(), OSUtil::GetCurrentPid());
    EXPECT_EQ(pool.InHand(), 0u);

    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.LostSamples(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return lines.Lines().size() == 1; }));
    EXPECT_EQ(lines.Lines()[0], "Raw-data points lost: every point signal is on its way to the manager");

    first->AddInt32Point(5, *Stamp(1), 1);
    pool.GiveBack(first);
    EXPECT_EQ(pool.InHand(), 1u);
    RawDataPointSignal* again = pool.Take();
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->ItemCount(), 0u);
    EXPECT_EQ(again->KeptForRefill(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return lines.Lines().size() == 2; }));
    EXPECT_EQ(lines.Lines()[1], "Raw-data points of 2 samples lost");
    EXPECT_EQ(pool.LostSamples(), 2u);

    // A signal more than the pool's size is freed, not kept.
    pool.GiveBack(again);
    pool.GiveBack(second);
    CountedPoint::alive = 0;
    auto* stranger = new RawDataPointSignal();
    stranger->AppendItem(std::make_unique<CountedPoint>(5, 2));
    pool.GiveBack(stranger);
    EXPECT_EQ(pool.InHand(), 2u);
    EXPECT_EQ(CountedPoint::alive, 0);
}

class RawDataPointSignalPoolRoadTest : public RawDataCoreFixture
{
};

TEST_F(RawDataPointSignalPoolRoadTest, SignalsGoToTheManagerAndComeBackWithThePointsItIsDoneWith)
{
    Describe(5, "pressure", Rational(1, 1000));
    constexpr int ROUNDS = 6;
    std::vector<const RawDataItem*> sent;
    std::vector<const RawDataItem*> givenBack;
    std::vector<size_t> kept;
    RunInBlock([&] {
        RawDataPointSignalPool pool(2);
        for (int round = 1; round <= ROUNDS; ++round)
        {
            RawDataPointSignal* points = pool.Take();
            ASSERT_NE(points, nullptr);
            points->AddInt32Point(5, *Stamp(round * 10), round);
            std::unique_ptr<RawDataItem> point = points->TakeFirstItem();
            sent.push_back(point.get());
            points->AppendItem(std::move(point));
            OSUtil::Send(points, manager->GetPid());
            SignalHandle<RawDataPointSignal> back = ReceiveSignal<RawDataPointSignal>(5000);
            ASSERT_NE(back, nullptr);
            std::unique_ptr<RawDataItem> spent = back->TakeFirstItem();
            givenBack.push_back(spent.get());
            if (spent)
                back->AppendItem(std::move(spent));
            pool.GiveBack(back.release());
            kept.push_back(pool.Take()->KeptForRefill());
            pool.GiveBack(points);
        }
    });
    ASSERT_EQ(sent.size(), static_cast<size_t>(ROUNDS));
    // The source keeps its latest point and gives the one before back; that one carries the next
    // sample, so two points take turns.
    EXPECT_EQ(givenBack[0], nullptr);
    for (int round = 1; round < ROUNDS; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(givenBack[round], sent[round - 1]);
        EXPECT_EQ(kept[round], 1u);
        if (round >= 2)
        {
            EXPECT_EQ(sent[round], sent[round - 2]);
        }
    }
    // Every signal came back, so the manager has taken the last point.
    EXPECT_EQ(Ask("RAWD:SIG:DATA? 5"), "RA 00000 RAWD:SIG:DATA 5,\"no. 5, type 6, runID 0, ticks 0 60 : 6\"");
}
