/*
 * Checks the signals that carry raw data between processes: their registration and class chain,
 * who owns the items, descriptions and time stamps they hold, and where they are sent. Ownership
 * is made visible by counting: CountedInfo and CountedPoint track their living instances, so a
 * leak or an early delete shows as a wrong number. Handles own the signals until release() passes
 * one on to a send or return call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PanicRecorder.h"
#include "RawDataEndSignal.h"
#include "RawDataInfo.h"
#include "RawDataInfoSignal.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataStartStopSignal.h"
#include "RawDataStopSourceSignal.h"
#include "RawDataTestSupport.h"
#include "RawDataTickSignal.h"
#include "RawDataTimeStampSignal.h"
#include "RawDataTimerRegistrationSignal.h"
#include "RawDataTimerTickSignal.h"
#include "SignalRegistry.h"
#include "SignalType.h"

namespace
{
// A description that counts the living ones.
class CountedInfo : public RawDataInfo
{
public:
    // The counter is shared by all instances, so a test that creates some has to see it return to
    // 0 before another can rely on it.
    CountedInfo() : RawDataInfo(3, Rational(1, 1000)) { ++alive; }
    ~CountedInfo() override { --alive; }
    static inline int alive = 0;
};

// Builds a signal with one point of source 1 for each value, in the given order. The value also
// serves as the tick of the point's stamp, so PointsSignal({1, 2}) holds value 1 at tick 1 and
// value 2 at tick 2.
SignalHandle<RawDataPointSignal> PointsSignal(std::initializer_list<int32_t> values)
{
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    for (int32_t value : values)
    {
        auto point = std::make_unique<CountedPoint>(1, value);
        point->AttachTimeStamp(Stamp(value));
        signal->AppendItem(std::move(point));
    }
    return signal;
}

// The cast is unchecked: the item must be non-null and really an int32 point. A temporary from
// TakeFirstItem may be passed, as it lives until the value has been returned.
int32_t ValueOf(const std::unique_ptr<RawDataItem>& item)
{
    return static_cast<const RawDataPointInt32&>(*item).GetValue();
}
}  // namespace

TEST(RawDataSignalTest, EverySignalClassIsRegisteredByNameAndItsCopyCarriesTheHeaderAlone)
{
    const char* const names[] = {"RawDataTickSignal",      "RawDataTimedSignal",     "RawDataStartStopSignal",
                                 "RawDataTimerTickSignal", "RawDataInfoSignal",      "RawDataPointInfoSignal",
                                 "RawDataDataSignal",      "RawDataPointSignal",     "RawDataTimerRegistrationSignal",
                                 "RawDataEndSignal",       "RawDataTimeStampSignal", "RawDataStopSourceSignal"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // The handle takes over the created signal, so each one is freed at the end of its pass
        // through the loop.
        SignalHandle<> made(static_cast<SigBase*>(SignalRegistry::instance().createByName(name)));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getType().getName(), name);
        EXPECT_GE(made->getType().getClassId(), SignalRegistry::FIRST_NEW_ID);
    }

    SignalHandle<RawDataPointSignal> points = PointsSignal({1, 2});
    points->SetForwardPid(44);
    SignalHandle<> copy(points->clone());
    auto* copiedPoints = signalCast<RawDataPointSignal>(copy.get());
    ASSERT_NE(copiedPoints, nullptr);
    // The clone starts with no points and with forward pid 0, not the 44 set on the original.
    EXPECT_EQ(copiedPoints->ItemCount(), 0u);
    EXPECT_EQ(copiedPoints->GetForwardPid(), 0);

    SignalHandle<RawDataTickSignal> tick(new RawDataTickSignal(5));
    SignalHandle<> tickCopy(tick->clone());
    ASSERT_NE(signalCast<RawDataTickSignal>(tickCopy.get()), nullptr);
    // The clone has tick 1, not the 5 of its original: the payload is not copied.
    EXPECT_EQ(signalCast<RawDataTickSignal>(tickCopy.get())->GetTick(), 1);
}

TEST(RawDataSignalTest, ClassTestFollowsTheChainOfBases)
{
    SignalHandle<> startStop(new RawDataStartStopSignal());
    SignalHandle<> points(new RawDataPointSignal());
    SignalHandle<> info(new RawDataPointInfoSignal());
    struct Case
    {
        const char* name;
        const SigBase* signal;
        uint32_t classId;
        bool kind;
    };
    // The table borrows raw pointers from the three handles above, which must therefore live until
    // the loop is done. The false rows make sure that a sibling branch of the class tree is not
    // accepted.
    const Case cases[] = {
        {"start/stop is start/stop", startStop.get(), RawDataStartStopSignal::classId(), true},
        {"start/stop is timed", startStop.get(), RawDataTimedSignal::classId(), true},
        {"start/stop is no timer tick", startStop.get(), RawDataTimerTickSignal::classId(), false},
        {"points are data", points.get(), RawDataDataSignal::classId(), true},
        {"points are no info", points.get(), RawDataInfoSignal::classId(), false},
        {"point info is info", info.get(), RawDataInfoSignal::classId(), true},
        {"point info is a signal", info.get(), SigBase::classId(), true},
        {"point info is no scan data", info.get(), RawDataDataSignal::classId(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.signal->isKindOf(c.classId), c.kind);
    }
}

TEST(RawDataSignalTest, DestroyingASignalDeletesWhatItHolds)
{
    {
        SignalHandle<RawDataPointSignal> points = PointsSignal({1, 2, 3});
        // Checked inside the block, so that the 0 after it proves a deletion and not that nothing
        // was ever counted.
        EXPECT_EQ(CountedPoint::alive, 3);
    }
    EXPECT_EQ(CountedPoint::alive, 0);

    {
        SignalHandle<RawDataInfoSignal> info(new RawDataInfoSignal());
        info->SetInfo(std::make_unique<CountedInfo>());
        // Setting a second description deletes the first, so two were made but one is alive.
        info->SetInfo(std::make_unique<CountedInfo>());
        EXPECT_EQ(CountedInfo::alive, 1);
    }
    EXPECT_EQ(CountedInfo::alive, 0);

    SignalHandle<RawDataStartStopSignal> timed(new RawDataStartStopSignal());
    // Taking from a signal that holds no stamp gives null.
    EXPECT_EQ(timed->TakeTimeStamp(), nullptr);
    timed->SetTimeStamp(Stamp(3));
    timed->SetTimeStamp(Stamp(4));
    std::unique_ptr<RawDataTimeStamp> taken = timed->TakeTimeStamp();
    ASSERT_NE(taken, nullptr);
    // The later stamp replaced the earlier one, hence tick 4 and not 3.
    EXPECT_EQ(taken->GetTicks(), 4);
    // The first take moved the ownership out, so nothing is left for a second.
    EXPECT_EQ(timed->TakeTimeStamp(), nullptr);

    SignalHandle<RawDataInfoSignal> empty(new RawDataInfoSignal());
    EXPECT_EQ(empty->TakeInfo(), nullptr);
}

TEST(RawDataSignalTest, ItemListIsTakenInOrderAndSwappedWhole)
{
    SignalHandle<RawDataPointSignal> signal = PointsSignal({1, 2});
    RawDataDataSignal::ItemList other;
    other.push_back(std::make_unique<CountedPoint>(1, 9));
    // Exchanges the complete lists: the signal now holds the 9, and the other list holds 1 and 2.
    signal->SwapItems(other);
    EXPECT_EQ(other.size(), 2u);
    std::unique_ptr<RawDataItem> first = signal->TakeFirstItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ValueOf(first), 9);
    EXPECT_EQ(signal->TakeFirstItem(), nullptr);
    // The signal was drained just before, so this swap brings 1 and 2 back and leaves the other
    // list empty.
    signal->SwapItems(other);
    EXPECT_EQ(ValueOf(signal->TakeFirstItem()), 1);
    EXPECT_EQ(ValueOf(signal->TakeFirstItem()), 2);
    EXPECT_EQ(signal->TakeFirstItem(), nullptr);
}

TEST(RawDataSignalTest, EveryPointGetsItsOwnCopyOfTheStamp)
{
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    signal->AppendItem(std::make_unique<RawDataPointInt32>(1, 5));
    // This point already has a stamp (tick 7, run 3), while the one before it has none; the next
    // call has to cope with both.
    signal->AddInt32Point(2, *Stamp(7, 3), 6);
    signal->AttachTimeStampToAll(*Stamp(11, 4));
    std::unique_ptr<RawDataItem> first = signal->TakeFirstItem();
    std::unique_ptr<RawDataItem> second = signal->TakeFirstItem();
    auto& firstPoint = static_cast<RawDataPoint&>(*first);
    auto& secondPoint = static_cast<RawDataPoint&>(*second);
    ASSERT_NE(firstPoint.GetTimeStamp(), nullptr);
    ASSERT_NE(secondPoint.GetTimeStamp(), nullptr);
    // Equal contents at different addresses: each point has a stamp of its own, independent of the
    // other's.
    EXPECT_NE(firstPoint.GetTimeStamp(), secondPoint.GetTimeStamp());
    EXPECT_EQ(firstPoint.GetTicks(), 11);
    EXPECT_EQ(secondPoint.GetTicks(), 11);
    // Run 4 instead of 3 shows that the earlier stamp was replaced as a whole, not just its ticks.
    // Source and value stay as they were.
    EXPECT_EQ(secondPoint.GetRunId(), 4u);
    EXPECT_EQ(secondPoint.GetSourceNumber(), 2);
    EXPECT_EQ(static_cast<RawDataPointInt32&>(secondPoint).GetValue(), 6);
}

TEST(RawDataSignalTest, FreshWordsAndWhereTheSignalsGo)
{
    SignalHandle<RawDataEndSignal> end(new RawDataEndSignal(true, 7, 12));
    // An end signal starts with forward pid -1, unlike the data signal below, which starts with 0.
    EXPECT_EQ(end->GetForwardPid(), -1);
    EXPECT_TRUE(end->IsScan());
    EXPECT_EQ(end->GetSourceNumber(), 7);
    EXPECT_EQ(end->GetValue(), 12);
    SignalHandle<RawDataDataSignal> data(new RawDataDataSignal());
    EXPECT_EQ(data->GetForwardPid(), 0);
    EXPECT_EQ(data->GetReturnPid(), 0);
    EXPECT_EQ(data->GetAdvance(), 0);
    EXPECT_EQ(RawDataTimerRegistrationSignal().GetWord(), 1);
    const RawDataStopSourceSignal stop(5, true, true);
    EXPECT_EQ(stop.GetSourceNumber(), 5);
    EXPECT_TRUE(stop.IsScan());
    EXPECT_TRUE(stop.IsActive());

    SignalInbox inbox("RawDataSignalInbox");
    // Without a return pid the signal goes with its points.
    PointsSignal({1}).release()->ReturnOrFree();
    EXPECT_EQ(CountedPoint::alive, 0);
    // With one it goes back there, emptied by the receiver.
    SignalHandle<RawDataPointSignal> returned = PointsSignal({1, 2});
    returned->SetReturnPid(inbox.Pid());
    RawDataDataSignal::ItemList emptied;
    // Swapping with an empty list takes the points out but keeps them alive in the local list, so
    // the signal travels back without items.
    returned->SwapItems(emptied);
    // The handle must let go first: from here on the signal belongs to whoever receives it.
    returned.release()->ReturnOrFree();
    SignalHandle<RawDataPointSignal> forwarded = PointsSignal({3});
    forwarded->SetForwardPid(inbox.Pid());
    forwarded.release()->SendToForward();

    std::vector<SignalHandle<>> received = inbox.Take(2);
    ASSERT_EQ(received.size(), 2u);
    ASSERT_NE(signalCast<RawDataPointSignal>(received[0].get()), nullptr);
    // The signals arrive in the order sent: first the returned one without items, then the
    // forwarded one, which still has its point.
    EXPECT_EQ(signalCast<RawDataPointSignal>(received[0].get())->ItemCount(), 0u);
    EXPECT_EQ(signalCast<RawDataPointSignal>(received[1].get())->ItemCount(), 1u);
}

TEST(RawDataSignalTest, TimeStampRequestCopiesItsWordsAndItsStamp)
{
    // Has to exist before the first read, because asking for a missing stamp reports a panic as
    // well as returning null.
    PanicRecorder panics;
    SignalHandle<RawDataTimeStampSignal> request(new RawDataTimeStampSignal());
    EXPECT_EQ(request->GetTimeStamp(), nullptr);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"No timestamp attached"});

    request->SetForwardPid(21);
    request->SetReturnPid(22);
    // The flag word and the advance are the same word: the 3 set here is read from the copy
    // through GetAdvance.
    request->SetFlagWord(3);
    request->SetTimeStamp(Stamp(9));
    SignalHandle<RawDataTimeStampSignal> copy(new RawDataTimeStampSignal(*request));
    EXPECT_EQ(copy->GetForwardPid(), 21);
    EXPECT_EQ(copy->GetAdvance(), 3);
    ASSERT_NE(copy->GetTimeStamp(), nullptr);
    // The copy has a stamp of its own, so taking the original's stamp further down leaves the
    // copy's tick 9 readable.
    EXPECT_NE(copy->GetTimeStamp(), request->GetTimeStamp());
    EXPECT_EQ(copy->GetTimeStamp()->GetTicks(), 9);
    std::unique_ptr<RawDataTimeStamp> taken = request->TakeTimeStamp();
    EXPECT_EQ(taken->GetTicks(), 9);
    EXPECT_EQ(copy->GetTimeStamp()->GetTicks(), 9);
    // Still only the report from the first read; neither the copying nor the taking added another.
    EXPECT_EQ(panics.Texts().size(), 1u);
}
