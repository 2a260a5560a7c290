/*
 * Follows fraction records from creation to the raw-data signal that carries them. A record needs
 * an end, a time stamp and a source number before it can be written to the manager; an event copy
 * without a stamp goes to the time-stamping process first. Numbering and the announcement of a
 * source's structure are shared by the records of a block, so each test begins and ends by
 * clearing that state. The remaining tests fix the dump texts and reason names, including those of
 * the rinse records, which keep block state of their own.
 */
#include "CAVariant.h"
#include "DeviceFractionCollection.h"
#include "FractionDataRecord.h"
#include "RinseNeedleDataRecord.h"
#include "PanicRecorder.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataPointVariant.h"
#include "RawDataTimeStamp.h"
#include "RemoteBrokerHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Point = FractionDataRecord::RunTimePoint;

// The raw-data manager and the time-stamping process of a test, which keep what they are sent.
struct RawData
{
    // Clearing on both sides makes record numbers start at 0 and structures count as not yet
    // announced, whatever ran before.
    RawData() { FractionDataRecord::removeBlockInfo(); }
    ~RawData() { FractionDataRecord::removeBlockInfo(); }

    // Builds an open record: fraction 12 at position 1, 2, 3, 4, 5, begun at 10 s and without a
    // stamp. A source of 0 stands for a source number that has not been given yet.
    std::unique_ptr<FractionDataRecord> record(int32_t eventNo = 0, uint16_t source = 200)
    {
        return std::make_unique<FractionDataRecord>(7, 3, eventNo, 12, 1, 2, 3, 4, 5, 0, 1, "PeakDet1",
                                                    Point{10.0, 10.0, 0.0}, 600.0, source, manager.pid(),
                                                    stamper.pid(), nullptr);
    }
    static std::unique_ptr<RawDataTimeStamp> stamp(int64_t ticks)
    {
        auto made = std::make_unique<RawDataTimeStamp>();
        made->SetTicks(ticks);
        return made;
    }

    KeepingPeer manager{"RawDataManagerProcess"};
    KeepingPeer stamper{"RawDataTimerProcess"};
};

// The key list of the point's value, one key a line.
std::string Keys(const CAVariant& value)
{
    std::string keys;
    for (uint32_t index = 0; index < value.MemberCount(); ++index)
        keys += value.MemberKey(index) + "\n";
    return keys;
}
}  // namespace

TEST(FractionDataRecordTest, RecordsOfABlockAreNumberedInTurnWithTheirEventCopiesAmongThem)
{
    RawData raw;
    std::unique_ptr<FractionDataRecord> first = raw.record();
    // The event copy draws its number from the same counter, so it becomes record 1 and the next
    // fraction record becomes 2.
    first->copyAndSendForFractionEvent(FractionDataRecord::EVENT_BEGIN, nullptr, 201, nullptr, raw.manager.pid(),
                                       raw.stamper.pid());
    std::unique_ptr<FractionDataRecord> second = raw.record();
    EXPECT_EQ(0, first->getRecordNumber());
    EXPECT_EQ(2, second->getRecordNumber());
    // The begin event has no stamp: it goes to the time-stamping process, for the events' source.
    RawDataPointSignal* event = raw.stamper.waitFor<RawDataPointSignal>();
    ASSERT_NE(nullptr, event);
    // The signal names the manager as the place to forward to, so the stamper can pass it on once
    // it is stamped.
    EXPECT_EQ(raw.manager.pid(), event->GetForwardPid());
    ASSERT_EQ(1u, event->ItemCount());
    std::unique_ptr<RawDataItem> point = event->TakeFirstItem();
    EXPECT_EQ(201, point->GetSourceNumber());
    EXPECT_EQ(RawDataPointVariant::KIND, point->GetKind());
    EXPECT_TRUE(raw.manager.all<RawDataPointSignal>().empty());
}

TEST(FractionDataRecordTest, ARecordIsWrittenOnceItsEndAndItsStampAreThere)
{
    RawData raw;
    std::unique_ptr<FractionDataRecord> record = raw.record();
    EXPECT_FALSE(record->putMeToRawData());
    record->setEnd(Point{14.0, 14.0, 0.0}, 40.0, 0);
    // The end alone is not enough; the record still lacks its stamp.
    EXPECT_FALSE(record->putMeToRawData());
    record->attachRawDataTimeStamp(RawData::stamp(77));
    // A second stamp is not taken; only an exchange replaces it.
    record->attachRawDataTimeStamp(RawData::stamp(78));
    EXPECT_EQ(77, record->timeStampValue());
    record->exchangeRawDataTimeStamp(RawData::stamp(79));
    EXPECT_EQ(79, record->timeStampValue());
    EXPECT_TRUE(record->putMeToRawData());
    // Writing gives the stamp away with the data, so the record reads 0 afterwards.
    EXPECT_EQ(0, record->timeStampValue());
    ASSERT_NE(nullptr, raw.manager.waitFor<RawDataPointSignal>());
    EXPECT_TRUE(raw.stamper.all<RawDataPointSignal>().empty());

    // Before the hardware side has given the sources there is nowhere to write to: the record waits.
    std::unique_ptr<FractionDataRecord> early = raw.record(0, 0);
    early->setEnd(Point{14.0, 14.0, 0.0}, 40.0, 0);
    early->attachRawDataTimeStamp(RawData::stamp(80));
    // End and stamp are both there, so the missing source number alone holds the record back. The
    // event copy below returns 0 for the same reason.
    EXPECT_FALSE(early->putMeToRawData());
    EXPECT_EQ(0, early->copyAndSendForFractionEvent(FractionDataRecord::EVENT_END, nullptr, 0, nullptr,
                                                    raw.manager.pid(), raw.stamper.pid()));
}

TEST(FractionDataRecordTest, ThePointsMembersAndTextsAreThreeDecimalsAndTheStructureIsAnnouncedOncePerSource)
{
    RawData raw;
    std::unique_ptr<FractionDataRecord> record = raw.record();
    record->setReason(2);
    record->setPosVolumeBoF(12.3456);
    record->setTrueEnd(Point{13.5, 13.5, 0.0});
    record->addTriggerSource("PeakDet1", 2, 1.5);
    // A point holds real run time, virtual run time and run volume, in that order. The three
    // differ here so that a mix-up would show in the texts.
    record->setEnd(Point{14.0, 14.25, 1.0}, 40.0004, 0);
    const CAVariant value = record->toVariant();
    // The keys come sorted by character code, which puts the lower-case trueEnd names after Volume
    // and TriggerSourceType before TriggerSources.
    EXPECT_EQ("BeginRealRunTime\nBeginRunVolume\nBeginVirtualRunTime\nCol\nEndRealRunTime\nEndRunVolume\n"
              "EndVirtualRunTime\nEventNo\nFractionNumber\nPosVolumeBoF\nRack\nRawDataSourceId\nReason\nRecordNumber\n"
              "Row\nTotalPosVolumeEoF\nTray\nTriggerSource\nTriggerSourceType\nTriggerSources\nUnit\nVolume\n"
              "trueEndRealRunTime\ntrueEndRunVolume\ntrueEndVirtualRunTime\n",
              Keys(value));
    // Values are rounded to three decimals, not cut: 12.3456 gives 12.346, while 40.0004 gives
    // 40.000.
    EXPECT_EQ("12.346", value.Find("PosVolumeBoF").GetString());
    EXPECT_EQ("40.000", value.Find("Volume").GetString());
    EXPECT_EQ("14.250", value.Find("EndVirtualRunTime").GetString());
    EXPECT_EQ("1.500", value.Find("TriggerSources").At(0).Find("Delay").GetString());
    EXPECT_EQ("Record 0, FracNum 12, FC_REASON_TIME_NEXT, EV 0, TimeStamp 0\nPosition 1, 2, 3, 4, 5, Volume 40.000ul\n"
              "Begin:   real RT 10.000sec, virt RT 10.000sec, RV 0.000ul\n"
              "End:     real RT 14.000sec, virt RT 14.250sec, RV 1.000ul\n"
              "TrueEnd: real RT 13.500sec, virt RT 13.500sec, RV 0.000ul\n"
              "# ExternalTriggerSources: 1\n    PeakDet1, type 2, delay 1.500",
              record->toString());

    // Records with more or fewer sources keep the structure of their source.
    record->attachRawDataTimeStamp(RawData::stamp(1));
    ASSERT_TRUE(record->putMeToRawData());
    // A record without sources and one with three follow the first, which had one. A different
    // number of sources must not cause a new announcement.
    for (int32_t sources : {0, 3})
    {
        std::unique_ptr<FractionDataRecord> next = raw.record();
        for (int32_t index = 0; index < sources; ++index)
            next->addTriggerSource("QTN_PEAKTRIGGER_" + std::to_string(index + 1), 3, 0.0);
        next->setEnd(Point{20.0, 20.0, 0.0}, 1.0, 0);
        next->attachRawDataTimeStamp(RawData::stamp(2));
        ASSERT_TRUE(next->putMeToRawData());
        next->copyAndSendForFractionEvent(FractionDataRecord::EVENT_END, RawData::stamp(3), 201, nullptr,
                                          raw.manager.pid(), raw.stamper.pid());
    }
    // Index 4 is the fifth point: three records and two event copies. These events carry a stamp,
    // so they go straight to the manager.
    ASSERT_NE(nullptr, raw.manager.waitFor<RawDataPointSignal>(4));
    const std::vector<RawDataPointInfoSignal*> announced = raw.manager.all<RawDataPointInfoSignal>();
    ASSERT_EQ(2u, announced.size());
    std::vector<uint16_t> sources;
    for (RawDataPointInfoSignal* info : announced)
        sources.push_back(info->TakeInfo()->GetSourceNumber());
    EXPECT_EQ((std::vector<uint16_t>{200, 201}), sources);
}

TEST(FractionDataRecordTest, EachReasonOfTheTableHasItsNameAndOneOutsideItIsAFaultOfTheProgram)
{
    PanicRecorder panics;
    // Reasons 5 and 16 lie inside the table but have no name, so their number is printed. 17 and
    // -1 lie outside, give an empty text and raise a panic, which the recorder catches so that the
    // test can go on.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "FC_REASON_UNDEFINED"}, {5, "reason 5"}, {11, "FC_REASON_OVERFILL"}, {12, "END_OF_RUN"},
        {16, "reason 16"},          {17, ""},        {-1, ""},
    };
    for (const auto& [reason, name] : cases)
        EXPECT_EQ(name, FractionDataRecord::reasonName(reason)) << reason;
    EXPECT_EQ((std::vector<std::string>{"FractionDataRecord::reasonName(): unknown reason: 17",
                                        "FractionDataRecord::reasonName(): unknown reason: -1"}),
              panics.Texts());
}

// The device's own reason texts are those of the nine reasons its fractions can have.
TEST(FractionDataRecordTest, TheDeviceNamesOnlyTheNineReasonsOfItsFractions)
{
    PanicRecorder panics;
    DeviceFractionCollection device;
    EXPECT_EQ("FC_REASON_GPIO_TRIGGERED", device.getFractionReasonString(6));
    EXPECT_EQ("FC_REASON_OVERFILL", device.getFractionReasonString(11));
    // This table is narrower than the record's own: 5 and 12 are accepted by reasonName but count
    // as unknown here.
    EXPECT_EQ("", device.getFractionReasonString(5));
    EXPECT_EQ("", device.getFractionReasonString(12));
    EXPECT_EQ((std::vector<std::string>{"getFractionReasonString(): unknown reason: 5",
                                        "getFractionReasonString(): unknown reason: 12"}),
              panics.Texts());
}

// A rinse record's text: its number, times, mode, abort reason, flow and program, three decimals each.
TEST(FractionDataRecordTest, RinseRecordsReadTheirNumberTimesModeAndProgram)
{
    RinseNeedleDataRecord::removeBlockInfo();
    KeepingPeer manager{"RawDataManagerProcess"};
    struct Case
    {
        double begin;
        double end;
        int32_t aborted;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 4.125, 0,
         "Record 0 Begin: 1.500 End: 4.125\nMode: 1 Aborted: 0 Flow: 600.000\nRepetitions: 3 OpenTime: 0.250 "
         "CloseTime: 0.500"},
        {10.0, 10.0635, 17,
         "Record 1 Begin: 10.000 End: 10.063\nMode: 1 Aborted: 17 Flow: 600.000\nRepetitions: 3 OpenTime: 0.250 "
         "CloseTime: 0.500"},
    };
    for (const Case& each : cases)
    {
        // The record numbers run on over the loop, 0 and then 1, because the block state is
        // cleared only before and after it. The last argument, the stamp, is null.
        RinseNeedleDataRecord record(5, 2, each.begin, 1, 3, 0.25, 0.5, 600.0, 202, manager.pid(), nullptr);
        // Without its time stamp the record is not written yet.
        EXPECT_FALSE(record.setEnd(each.end, each.aborted));
        EXPECT_EQ(each.text, record.toString());
    }
    RinseNeedleDataRecord::removeBlockInfo();
}
