#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PanicRecorder.h"
#include "RawDataInfo.h"
#include "RawDataPointInt32Array.h"
#include "RawDataRecordHandlerScan.h"
#include "RawDataRecordHandlerSignal.h"
#include "RecordingRunManager.h"
#include "RawDataRunRecordBuffer.h"
#include "RawDataTestSupport.h"

namespace
{
// Reads back a record the run manager was given.
struct Record
{
    explicit Record(const RawDataRunRecordBuffer& buffer) : runId(buffer.GetRunId())
    {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        buffer.GetData(data, length);
        bytes.assign(data, data + length);
    }
    uint8_t Id() const { return bytes.at(5); }
    int64_t Word(size_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | bytes.at(at + i);
        return width == 8 ? static_cast<int64_t>(value) : static_cast<int32_t>(value);
    }

    int32_t runId;
    Bytes bytes;
};

// The record handler of source 3 feeding the least run manager.
class RawDataRecordHandlerTest : public testing::Test
{
protected:
    std::vector<Record> Records() const
    {
        std::vector<Record> records;
        for (const auto& buffer : runManager.GetRecords())
            records.emplace_back(*buffer);
        return records;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Record& record : Records())
            ids.push_back(record.Id());
        return ids;
    }
    // An int32 point of source 3 whose stamp carries the ticks.
    static std::unique_ptr<RawDataPoint> Point(int64_t ticks, int32_t value = 7)
    {
        auto point = std::make_unique<RawDataPointInt32>(3, value);
        point->AttachTimeStamp(Stamp(ticks));
        return point;
    }
    void AddPoints(RawDataRecordHandler& handler, int64_t first, int count)
    {
        for (int64_t ticks = first; ticks < first + count; ++ticks)
            handler.AddPoint(*Point(ticks));
    }

    RecordingRunManager runManager;
    RawDataInfo description{3, Rational(1, 1000)};
};
}  // namespace

TEST_F(RawDataRecordHandlerTest, EquidistantRecordsHold248PointsAndTheRunEndsWithItsOpenRecord)
{
    description.SetSourceNumber(3);
    RawDataRecordHandlerSignal handler(runManager, 3, true);
    handler.StartRun(1, description);
    ASSERT_EQ(Ids(), (std::vector<int>{5}));
    const Record start = Records()[0];
    EXPECT_EQ(start.runId, 1);
    EXPECT_EQ(start.Word(10, 4), 1);
    EXPECT_EQ(start.bytes.size(), 14u + 25u);  // the description behind the header
    EXPECT_EQ(start.Word(14, 2), 3);

    AddPoints(handler, 0, 248);
    EXPECT_EQ(Ids(), (std::vector<int>{5}));
    handler.AddPoint(*Point(248, 9));
    ASSERT_EQ(Ids(), (std::vector<int>{5, 14}));
    const Record full = Records()[1];
    EXPECT_EQ(full.bytes.size(), 30u + 248u * 4u);
    EXPECT_EQ(full.Word(10, 2), 3);    // source
    EXPECT_EQ(full.Word(12, 4), 1);    // run
    EXPECT_EQ(full.Word(16, 4), 1);    // record number
    EXPECT_EQ(full.Word(20, 2), 248);  // points
    EXPECT_EQ(full.Word(22, 8), 0);    // ticks of the first point
    EXPECT_EQ(full.Word(30, 4), 7);    // the first value, without a header

    handler.EndRun(RawDataRecordHandler::END_BY_MANAGER);
    ASSERT_EQ(Ids(), (std::vector<int>{5, 14, 14, 6}));
    const Record rest = Records()[2];
    EXPECT_EQ(rest.Word(16, 4), 2);
    EXPECT_EQ(rest.Word(20, 2), 1);
    EXPECT_EQ(rest.Word(22, 8), 248);
    EXPECT_EQ(rest.Word(30, 4), 9);
    const Record end = Records()[3];
    EXPECT_EQ(end.runId, 1);
    EXPECT_EQ(end.bytes.size(), 18u);
    EXPECT_EQ(end.Word(14, 2), 3);  // source
    EXPECT_EQ(end.Word(16, 2), 2);  // reason
    EXPECT_FALSE(handler.IsRunOpen());
}

TEST_F(RawDataRecordHandlerTest, NonEquidistantRecordsHold83PointsWithTheirTicks)
{
    description.SetEquidistant(false);
    RawDataRecordHandlerSignal handler(runManager, 3, false);
    handler.StartRun(4, description);
    AddPoints(handler, 100, 84);
    ASSERT_EQ(Ids(), (std::vector<int>{5, 15}));
    const Record full = Records()[1];
    EXPECT_EQ(full.bytes.size(), 22u + 83u * 12u);
    EXPECT_EQ(full.Word(12, 4), 4);
    EXPECT_EQ(full.Word(16, 4), 1);
    EXPECT_EQ(full.Word(20, 2), 83);
    EXPECT_EQ(full.Word(22, 8), 100);  // the first point's ticks
    EXPECT_EQ(full.Word(30, 4), 7);    // and its value
    EXPECT_EQ(full.Word(34, 8), 101);
}

TEST_F(RawDataRecordHandlerTest, RecordNumbersStartAgainInEveryRun)
{
    RawDataRecordHandlerSignal handler(runManager, 3, true);
    for (uint32_t run : {1u, 2u})
    {
        handler.StartRun(run, description);
        AddPoints(handler, 0, 249);
        handler.EndRun(RawDataRecordHandler::END_NO_RUN);
    }
    ASSERT_EQ(Ids(), (std::vector<int>{5, 14, 14, 6, 5, 14, 14, 6}));
    const std::vector<Record> records = Records();
    for (size_t at : {1u, 5u})
    {
        EXPECT_EQ(records[at].Word(16, 4), 1);
        EXPECT_EQ(records[at + 1].Word(16, 4), 2);
    }
    EXPECT_EQ(records[5].runId, 2);
    EXPECT_EQ(records[5].Word(12, 4), 2);
}

TEST_F(RawDataRecordHandlerTest, AnOpenRecordIsClosedAtTheFirstTickMoreThan100TicksAfterTheLastFlush)
{
    RawDataRecordHandlerSignal handler(runManager, 3, true);
    // Ticks before the run count from its start.
    handler.Tick();
    handler.StartRun(1, description);
    handler.AddPoint(*Point(0));
    for (int tick = 1; tick <= 100; ++tick)
        handler.Tick();
    EXPECT_EQ(Ids(), (std::vector<int>{5}));
    handler.Tick();
    ASSERT_EQ(Ids(), (std::vector<int>{5, 14}));
    EXPECT_EQ(Records()[1].Word(20, 2), 1);
    // Without an open record the ticks send nothing; the next flush counts from the last one.
    for (int tick = 0; tick < 150; ++tick)
        handler.Tick();
    EXPECT_EQ(Ids().size(), 2u);
    handler.AddPoint(*Point(1));
    handler.Tick();
    EXPECT_EQ(Ids().size(), 3u);
}

TEST_F(RawDataRecordHandlerTest, StartDuringARunAndEndWithoutARunSendNothing)
{
    RawDataRecordHandlerSignal signalHandler(runManager, 3, true);
    RawDataRecordHandlerScan scanHandler(runManager, 3);
    for (RawDataRecordHandler* handler :
         {static_cast<RawDataRecordHandler*>(&signalHandler), static_cast<RawDataRecordHandler*>(&scanHandler)})
    {
        handler->EndRun(RawDataRecordHandler::END_BY_MANAGER);
        handler->StartRun(1, description);
        handler->StartRun(2, description);
        handler->EndRun(RawDataRecordHandler::END_STORING_OFF);
        handler->EndRun(RawDataRecordHandler::END_STORING_OFF);
    }
    EXPECT_EQ(Ids(), (std::vector<int>{5, 6, 7, 8}));
    for (const Record& record : Records())
        EXPECT_EQ(record.runId, 1);
}

TEST_F(RawDataRecordHandlerTest, EveryScanIsOneRecordWithItsItemHeader)
{
    RawDataRecordHandlerScan handler(runManager, 3);
    handler.StartRun(6, description);
    handler.AddPoint(*Point(40, 1));
    handler.AddPoint(*Point(41, 2));
    handler.Tick();
    handler.EndRun(RawDataRecordHandler::END_LATER_RUN);
    ASSERT_EQ(Ids(), (std::vector<int>{7, 16, 16, 8}));
    const std::vector<Record> records = Records();
    for (int scan : {1, 2})
    {
        const Record& record = records[scan];
        EXPECT_EQ(record.runId, 6);
        EXPECT_EQ(record.bytes.size(), 28u + 8u);
        EXPECT_EQ(record.Word(10, 2), 3);
        EXPECT_EQ(record.Word(12, 4), 6);
        EXPECT_EQ(record.Word(16, 4), scan);
        EXPECT_EQ(record.Word(20, 8), 39 + scan);
        EXPECT_EQ(Bytes(record.bytes.begin() + 28, record.bytes.end()),
                  (Bytes{0, 3, 0, 8, 0, 0, 0, static_cast<uint8_t>(scan)}));
    }
    EXPECT_EQ(records[3].Word(16, 2), 1);
}

TEST_F(RawDataRecordHandlerTest, ItemsLargerThanARecordReportAPanic)
{
    PanicRecorder panics;
    const std::vector<int32_t> values(1200, 1);
    auto huge = std::make_unique<RawDataPointInt32Array>(3);
    huge->AttachData(static_cast<int32_t>(values.size()), values.data());
    huge->AttachTimeStamp(Stamp(5));

    RawDataRecordHandlerSignal signalHandler(runManager, 3, true);
    signalHandler.StartRun(1, description);
    signalHandler.AddPoint(*huge);
    // Into a record that already holds points, and into a new one.
    signalHandler.AddPoint(*Point(6));
    signalHandler.AddPoint(*huge);
    RawDataRecordHandlerScan scanHandler(runManager, 3);
    scanHandler.StartRun(1, description);
    scanHandler.AddPoint(*huge);
    EXPECT_EQ(panics.Texts(),
              (std::vector<std::string>{"RawData: Point larger than record", "RawData: Point larger than record",
                                        "RawData: Scan larger than record"}));
    // The small point's record was closed for the big one and the run goes on.
    signalHandler.AddPoint(*Point(7));
    signalHandler.EndRun(RawDataRecordHandler::END_BY_MANAGER);
    const std::vector<Record> records = Records();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[1].Id(), 14);
    EXPECT_EQ(records[1].Word(20, 2), 1);
}
