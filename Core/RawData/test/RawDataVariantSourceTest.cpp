/*
 * Drives the variant and unit sources against signal inboxes that stand in for the timer and the
 * manager, and checks which signals arrive where. Points without a stamp and the end of a run go
 * to the timer with the manager as forward pid, while descriptions and stamped points go to the
 * manager directly. Each test sends first, then takes the expected number of signals from an inbox
 * and checks them by position, so the order of sending matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CAVariant.h"
#include "RawDataAnnounceUnitSource.h"
#include "RawDataEndSignal.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataPointVariant.h"
#include "RawDataTestSupport.h"
#include "RawDataUnitInfo.h"
#include "RawDataVariantInfo.h"
#include "RawDataVariantSource.h"

namespace
{
CAVariant Reading(double value)
{
    CAVariant reading(VARIANT_OBJECT);
    reading["value"] = value;
    return reading;
}

// The description that an info signal carries.
RawDataInfo& InfoOf(const SignalHandle<>& signal, std::unique_ptr<RawDataItem>& holder)
{
    // Ownership of the description moves from the signal into holder, so the returned reference is
    // good only as long as the caller keeps holder and puts nothing else into it.
    auto* info = signalCast<RawDataPointInfoSignal>(signal.get());
    EXPECT_NE(info, nullptr);
    holder = info->TakeInfo();
    return dynamic_cast<RawDataInfo&>(*holder);
}
}  // namespace

TEST(RawDataVariantSourceTest, NewDescriptionsOnlyWhenTheLayoutChangesAndStampedPointsGoStraightToTheManager)
{
    SignalInbox timer("RawDataVariantTestTimer");
    SignalInbox manager("RawDataVariantTestManager");
    // The last argument is the receiver that stops the source: -1 leaves the source visible,
    // whereas the next test passes 321 and gets an invisible one.
    RawDataVariantSource source(9003, "Trace Output", timer.Pid(), manager.Pid(), Rational(1), -1);
    EXPECT_FALSE(source.StartedInvisible());
    source.SendPoint(Reading(1.0), nullptr);
    source.SendPoint(Reading(2.0), nullptr);
    CAVariant grown = Reading(3.0);
    // The additional key changes the layout, which the different value alone does not, so this
    // point causes a second layout description.
    grown["unit"] = "bar";
    source.SendPoint(grown, Stamp(77, 2));
    source.SendEnd(2);

    // Four signals: the announcement, two layouts and the stamped point. The two unstamped points
    // and the end are not among them, as they go to the timer.
    std::vector<SignalHandle<>> toManager = manager.Take(4);
    ASSERT_EQ(toManager.size(), 4u);
    std::unique_ptr<RawDataItem> holder;
    RawDataInfo& announced = InfoOf(toManager[0], holder);
    EXPECT_EQ(announced.GetName(), "Trace Output");
    EXPECT_EQ(announced.GetSourceNumber(), 9003);
    EXPECT_EQ(announced.GetKind(), RawDataVariantInfo::KIND);
    EXPECT_FALSE(announced.IsEquidistant());
    // The first layout and the grown one; the values of one layout send none.
    std::unique_ptr<RawDataItem> firstLayout;
    std::unique_ptr<RawDataItem> secondLayout;
    EXPECT_TRUE(InfoOf(toManager[1], firstLayout).GetName().empty());
    EXPECT_FALSE(InfoOf(toManager[2], secondLayout).IsNameSet());
    auto* stamped = signalCast<RawDataPointSignal>(toManager[3].get());
    ASSERT_NE(stamped, nullptr);
    EXPECT_EQ(stamped->GetForwardPid(), manager.Pid());
    std::unique_ptr<RawDataItem> point = stamped->TakeFirstItem();
    auto& variant = dynamic_cast<RawDataPointVariant&>(*point);
    EXPECT_EQ(variant.GetTicks(), 77);
    EXPECT_EQ(variant.GetRunId(), 2u);
    EXPECT_EQ(variant.GetPackedValues(), CAVariant::PackValues(grown));

    std::vector<SignalHandle<>> toTimer = timer.Take(3);
    ASSERT_EQ(toTimer.size(), 3u);
    // The timer gets the points in the order of sending: i = 0 must hold 1.0 and i = 1 must hold
    // 2.0, both still without a time stamp.
    for (size_t i = 0; i < 2; ++i)
    {
        auto* unstamped = signalCast<RawDataPointSignal>(toTimer[i].get());
        ASSERT_NE(unstamped, nullptr);
        EXPECT_EQ(unstamped->GetForwardPid(), manager.Pid());
        std::unique_ptr<RawDataItem> item = unstamped->TakeFirstItem();
        EXPECT_EQ(static_cast<RawDataPoint&>(*item).GetTimeStamp(), nullptr);
        EXPECT_EQ(static_cast<RawDataPointVariant&>(*item).GetPackedValues(), CAVariant::PackValues(Reading(i + 1.0)));
    }
    auto* end = signalCast<RawDataEndSignal>(toTimer[2].get());
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->IsScan());
    EXPECT_EQ(end->GetSourceNumber(), 9003);
    EXPECT_EQ(end->GetValue(), 2);
    EXPECT_EQ(end->GetForwardPid(), manager.Pid());
}

TEST(RawDataVariantSourceTest, AStopSourceReceiverStartsTheSourceInvisible)
{
    SignalInbox manager("RawDataVariantTestManager");
    RawDataVariantSource source(12, "hidden", 0, manager.Pid(), Rational(1, 1000), 321);
    EXPECT_TRUE(source.StartedInvisible());
    std::vector<SignalHandle<>> received = manager.Take(1);
    ASSERT_EQ(received.size(), 1u);
    std::unique_ptr<RawDataItem> holder;
    // Both variables start with values other than the expected ones, so the checks pass only if
    // GetActivation writes them.
    bool active = true;
    int32_t receiver = 0;
    InfoOf(received[0], holder).GetActivation(active, receiver);
    EXPECT_FALSE(active);
    EXPECT_EQ(receiver, 321);
}

TEST(RawDataVariantSourceTest, AnnouncedUnitSourceSendsOneNamedUnitDescription)
{
    SignalInbox manager("RawDataUnitTestManager");
    RawDataAnnounceUnitSource announce(manager.Pid(), "pressure", "bar", 5, Rational(1, 200), Rational(100),
                                       Rational(1, 1000), 6);
    std::vector<SignalHandle<>> received = manager.Take(1);
    ASSERT_EQ(received.size(), 1u);
    std::unique_ptr<RawDataItem> holder;
    RawDataInfo& description = InfoOf(received[0], holder);
    ASSERT_NE(dynamic_cast<RawDataUnitInfo*>(&description), nullptr);
    // The text shows the counts per unit, Rational(100), as 100/1. Name and time base do not
    // appear in it and are checked separately below.
    EXPECT_EQ(PrintText(description),
              "no. 5, type 3, equi., interval 1/200, data type 6, unit: bar, counts per unit: 100/1");
    EXPECT_EQ(description.GetName(), "pressure");
    EXPECT_TRUE(description.IsNameSet());
    EXPECT_EQ(description.GetTimeBase(), Rational(1, 1000));
}
