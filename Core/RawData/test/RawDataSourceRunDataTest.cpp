/*
 * Drives sources built by RawDataSource::Create with points, stop stamps and new descriptions, and
 * checks what they accept, record and report. Points go in through the fixture's Process, which
 * keeps the ones handed back, while the recording run manager collects records, ended runs and
 * visible sources for the checks. Recording needs enableStoring before the first point of a run,
 * and endRun closes a run only after runStopped has named it. Several tests repeat their steps
 * with an additional-data count above zero, so that both source classes are covered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AsyncTraceLines.h"
#include "PanicRecorder.h"
#include "RawDataSourceAdditionalData.h"
#include "RawDataSourceRunData.h"
#include "RawDataSourceTestSupport.h"

using RawDataSourceRunDataTest = RawDataSourceFixture;

TEST_F(RawDataSourceRunDataTest, CreateChoosesTheKindAndReportsTheVisibility)
{
    // The first argument picks signal or scan; the class follows from the description's
    // additional-data count, 0 here and 2 for the scan below.
    std::unique_ptr<RawDataSource> signal = RawDataSource::Create(false, manager, runManager, Description());
    EXPECT_NE(dynamic_cast<RawDataSourceRunData*>(signal.get()), nullptr);
    EXPECT_EQ(runManager.GetVisibleSignalSources(), std::set<uint16_t>{3});

    auto invisible = Description(true, 2);
    invisible->SetSourceNumber(4);
    // A stop source receiver makes the source invisible, so Create leaves the set of visible scan
    // sources empty.
    invisible->SetStopSourceReceiver(55);
    std::unique_ptr<RawDataSource> scan = RawDataSource::Create(true, manager, runManager, std::move(invisible));
    EXPECT_NE(dynamic_cast<RawDataSourceAdditionalData*>(scan.get()), nullptr);
    EXPECT_TRUE(runManager.GetVisibleScanSources().empty());
    EXPECT_FALSE(scan->IsVisible());
    EXPECT_EQ(scan->GetStopSourceReceiver(), 55);
    // The flag is passed on as given, even though the source itself is still invisible.
    scan->ReportVisibility(true);
    EXPECT_EQ(runManager.GetVisibleScanSources(), std::set<uint16_t>{4});

    EXPECT_EQ(signal->GetName(), "pressure");
    EXPECT_EQ(signal->GetSourceNumber(), 3);
    EXPECT_EQ(signal->GetUnitText(), "unknown");
    EXPECT_TRUE(signal->IsEquidistant());
    EXPECT_FALSE(signal->IsStoring());
    EXPECT_EQ(signal->GetLastPoint(), nullptr);
    EXPECT_EQ(PrintText(*signal), "no. 3, type 3, equi., interval 0/1, data type 6");
}

TEST_F(RawDataSourceRunDataTest, PointsAreKeptInOrderOfTheirTicks)
{
    struct Case
    {
        const char* name;
        bool equidistant;
        std::vector<int64_t> ticks;
        std::vector<bool> accepted;
    };
    // Traced for the first case: 0 is taken, the second 0 is not later and is refused, 1 is taken,
    // 0 lies before 1 and is refused, 2 is taken. In the last case -1 is refused although no point
    // came before it, so the order check already has a bound below 0 at the start.
    const Case cases[] = {
        {"equidistant needs later ticks", true, {0, 0, 1, 0, 2}, {true, false, true, false, true}},
        {"others take equal ticks", false, {0, 0, 1, 0, 1}, {true, true, true, false, true}},
        {"the first point may have ticks 0", true, {-1, 0}, {false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RawDataSource> source =
            RawDataSource::Create(false, manager, runManager, Description(c.equidistant));
        std::vector<bool> accepted;
        for (int64_t ticks : c.ticks)
        {
            std::unique_ptr<RawDataPoint> point = Point(ticks);
            RawDataPoint* given = point.get();
            // Read before the call, because an accepted point replaces the latest one. For the
            // first accepted point this is null, and nothing comes back.
            const RawDataPoint* previous = source->GetLastPoint();
            bool taken = false;
            // Called directly instead of through Process, since the identity of the returned point
            // is compared and it has to be freed within this pass.
            std::unique_ptr<RawDataPoint> answered = source->processData(std::move(point), taken);
            accepted.push_back(taken);
            // An accepted point becomes the latest and the one before comes back; an ignored one comes back.
            EXPECT_EQ(answered.get(), taken ? previous : given);
            EXPECT_EQ(source->GetLastPoint(), taken ? given : previous);
            if (!taken)
            {
                EXPECT_EQ(answered->GetTicks(), ticks);
            }
        }
        EXPECT_EQ(accepted, c.accepted);
    }
    // Each pass destroys its source and returned points, so a point still counted here would have
    // leaked.
    EXPECT_EQ(CountedPoint::alive, 0);
}

TEST_F(RawDataSourceRunDataTest, AnInvisibleSourceTakesNoPointsAndRefusesStoring)
{
    PanicRecorder panics;
    auto description = Description();
    description->SetStopSourceReceiver(9);
    std::unique_ptr<RawDataSource> source = RawDataSource::Create(false, manager, runManager, std::move(description));
    // Both points have rising ticks and a run, so only the invisibility can be the reason for
    // refusing them.
    EXPECT_FALSE(Process(*source, Point(0, 1)));
    EXPECT_FALSE(Process(*source, Point(1, 1)));
    EXPECT_EQ(answeredPoints.size(), 2u);
    EXPECT_EQ(source->GetLastPoint(), nullptr);
    source->enableStoring();
    EXPECT_FALSE(source->IsStoring());
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"Not allowed for invisible source"});
    EXPECT_TRUE(RecordIds().empty());
}

TEST_F(RawDataSourceRunDataTest, AnIgnoredPointIsTracedUnderTheScopeOfItsKind)
{
    for (uint32_t additional : {0u, 2u})
    {
        const char* scope = additional == 0 ? "RawDataSourceRunData" : "RawDataSourceAdditionalData";
        SCOPED_TRACE(scope);
        // The trace is listened to under one scope per pass. The expected text begins with
        // RawDataSourceRunData in both passes; the scope alone tells the kinds apart.
        AsyncTraceLines lines({scope}, TraceScope::ASYNC | TraceScope::LEVEL1);
        std::unique_ptr<RawDataSource> source =
            RawDataSource::Create(false, manager, runManager, Description(true, additional));
        Process(*source, Point(20));
        Process(*source, Point(20));
        Process(*source, Point(21));
        EXPECT_EQ(lines.Lines(),
                  std::vector<std::string>{
                      "RawDataSourceRunData::processData -> ignore point: pressure time: 20 LastSeenTime: 20"});
    }
}

TEST_F(RawDataSourceRunDataTest, StoredPointsGoToTheirRunWithTheRunTicks)
{
    std::unique_ptr<RawDataSource> source = RawDataSource::Create(false, manager, runManager, Description());
    // Without storing nothing is recorded.
    Process(*source, Point(100, 1));
    EXPECT_TRUE(RecordIds().empty());
    source->enableStoring();
    // Point sets the run ticks equal to the ticks, so they are changed to 5 here to show which of
    // the two the record uses. The ticks must still exceed the 100 of the point before.
    auto point = Point(1000, 1);
    point->GetTimeStamp()->SetRunTicks(5);
    Process(*source, std::move(point));
    // Without a preceding runStopped this call leaves the run open: just the record sent at the
    // run's start exists, and the point's data is held until the run ends.
    source->endRun(1);
    EXPECT_EQ(RecordIds(), std::vector<int>{5}) << "the run was not stopped yet";
    RawDataTimeStamp stop;
    stop.SetRunId(1);
    stop.SetTicks(1001);
    source->runStopped(stop);
    source->endRun(1);
    ASSERT_EQ(RecordIds(), (std::vector<int>{5, 14, 6}));
    uint8_t* data = nullptr;
    uint32_t length = 0;
    runManager.GetRecords()[1]->GetData(data, length);
    EXPECT_EQ(data[29], 5);  // the start ticks are the run ticks
    // The point keeps its own ticks.
    EXPECT_EQ(source->GetLastPoint()->GetTicks(), 1000);
    // One entry for source 3 and run 1, although endRun was called twice.
    EXPECT_EQ(runManager.GetEndedRuns(), (std::vector<RecordingRunManager::EndedRun>{{false, 3, 1}}));
}

TEST_F(RawDataSourceRunDataTest, RunsEndWithTheReasonOfWhatEndedThem)
{
    struct Case
    {
        const char* name;
        std::function<void(RawDataSource&)> end;
        int reason;
        // Whether the run manager is told that the run has ended.
        bool reported;
        uint32_t currentRun;
    };
    auto stopRun1 = [](RawDataSource& source) {
        RawDataTimeStamp stop;
        stop.SetRunId(1);
        source.runStopped(stop);
    };
    // The first three cases stop run 1 and then end it, which is reported and moves the current
    // run on. The last two close just the recording while the run goes on, so nothing is reported
    // and run 1 stays current.
    const Case cases[] = {
        {"a point of no run",
         [&](RawDataSource& s) {
             stopRun1(s);
             // The stamp carries run 0, meaning no run, and names run 1 as the last ended one.
             Process(s, Point(20, 0, 1));
         },
         0, true, 0},
        {"a point of a later run",
         [&](RawDataSource& s) {
             stopRun1(s);
             Process(s, Point(20, 2, 1));
         },
         1, true, 2},
        {"the manager",
         [&](RawDataSource& s) {
             stopRun1(s);
             s.endRun(1);
         },
         2, true, 0},
        {"a new description", [&](RawDataSource& s) { s.setInfo(Description()); }, 3, false, 1},
        {"storing off", [](RawDataSource& s) { s.disableStoring(); }, 4, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A manager per case keeps the records apart; declared before the source, it also outlives
        // it.
        RecordingRunManager records;
        std::unique_ptr<RawDataSource> source = RawDataSource::Create(false, manager, records, Description());
        source->enableStoring();
        Process(*source, Point(10, 1));
        c.end(*source);
        EXPECT_EQ(EndReasons(records), std::vector<int>{c.reason});
        EXPECT_EQ(records.GetEndedRuns().size(), c.reported ? 1u : 0u);
        EXPECT_EQ(static_cast<RawDataSourceRunData&>(*source).GetCurrentRun(), c.currentRun);
    }
}

TEST_F(RawDataSourceRunDataTest, DataOfAnEndedRunReportsAPanic)
{
    PanicRecorder panics;
    std::unique_ptr<RawDataSource> source = RawDataSource::Create(false, manager, runManager, Description());
    // Storing stays off: the source follows runs and their ends even when it records nothing.
    Process(*source, Point(1, 1));
    RawDataTimeStamp stop;
    stop.SetRunId(1);
    source->runStopped(stop);
    source->endRun(1);
    EXPECT_TRUE(panics.Texts().empty());
    Process(*source, Point(2, 1));
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"data of already stopped run"});
}

TEST_F(RawDataSourceRunDataTest, AReplacedDescriptionKeepsTheNameUnlessItWasRenamed)
{
    for (uint32_t additional : {0u, 3u})
    {
        SCOPED_TRACE(additional);
        std::unique_ptr<RawDataSource> source =
            RawDataSource::Create(false, manager, runManager, Description(true, additional));
        Process(*source, Point(1));
        // No name is set here, so the source has to carry "pressure" over from the description it
        // replaces.
        auto unnamed = std::make_unique<RawDataInfo>(3, Rational(1, 1000));
        unnamed->SetSourceNumber(3);
        unnamed->SetAdditionalDataCount(additional);
        source->setInfo(std::move(unnamed));
        EXPECT_EQ(source->GetName(), "pressure");
        Process(*source, Point(2));
        auto renamed = std::make_unique<RawDataInfo>(3, Rational(1, 1000));
        renamed->SetAdditionalDataCount(additional);
        // ModifyName marks a deliberate rename, which wins over the name carried so far.
        renamed->ModifyName("flow");
        source->setInfo(std::move(renamed));
        EXPECT_EQ(source->GetName(), "flow");
        Process(*source, Point(3));
    }
}
