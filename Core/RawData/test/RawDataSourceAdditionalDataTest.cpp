#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PanicRecorder.h"
#include "RawDataSourceAdditionalData.h"
#include "RawDataSourceTestSupport.h"

namespace
{
// A description that counts the living ones.
class CountedDescription : public RawDataInfo
{
public:
    explicit CountedDescription(uint32_t count) : RawDataInfo(3, Rational(1, 1000))
    {
        ++alive;
        SetSourceNumber(3);
        SetAdditionalDataCount(count);
        SetEquidistant(false);
        SetAdditionalDataWindow(10, 10);
        SetName("counted");
    }
    ~CountedDescription() override { --alive; }
    static inline int alive = 0;
};

// The ticks and values of the points in the non-equidistant data records sent so far.
std::vector<int64_t> RecordedTicks(const RecordingRunManager& runManager)
{
    std::vector<int64_t> ticks;
    for (const auto& record : runManager.GetRecords())
    {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        record->GetData(data, length);
        if (data[5] != 15)
            continue;
        for (uint32_t at = 22; at + 12 <= length; at += 12)
        {
            int64_t value = 0;
            for (uint32_t i = 0; i < 8; ++i)
                value = value << 8 | data[at + i];
            ticks.push_back(value);
        }
    }
    return ticks;
}

RawDataTimeStamp StopOf(uint32_t runId, int64_t ticks)
{
    RawDataTimeStamp stop;
    stop.SetRunId(runId);
    stop.SetTicks(ticks);
    return stop;
}
}  // namespace

class RawDataSourceAdditionalDataTest : public RawDataSourceFixture
{
protected:
    // An additional-data source of 3 points with windows of 10 ticks before and after a run.
    std::unique_ptr<RawDataSource> Source()
    {
        auto description = Description(false, 3);
        description->SetAdditionalDataWindow(10, 10);
        std::unique_ptr<RawDataSource> source =
            RawDataSource::Create(false, manager, runManager, std::move(description));
        source->enableStoring();
        return source;
    }
};

TEST_F(RawDataSourceAdditionalDataTest, TheHistoryKeepsTheGivenCountOfPoints)
{
    std::unique_ptr<RawDataSource> source = Source();
    std::vector<RawDataPoint*> given;
    for (int64_t ticks = 0; ticks < 4; ++ticks)
    {
        std::unique_ptr<RawDataPoint> point = Point(ticks);
        given.push_back(point.get());
        EXPECT_TRUE(Process(*source, std::move(point)));
        EXPECT_EQ(source->GetLastPoint(), given.back());
    }
    ASSERT_EQ(answeredPoints.size(), 1u);
    EXPECT_EQ(answeredPoints[0].get(), given[0]);
    EXPECT_EQ(static_cast<RawDataSourceAdditionalData&>(*source).HistorySize(), 3u);
    // Ordering and visibility hold as for every source.
    EXPECT_FALSE(Process(*source, Point(2)));
    EXPECT_EQ(answeredPoints.size(), 2u);
}

TEST_F(RawDataSourceAdditionalDataTest, ARunStartsWithThePointsOfThePreRunWindow)
{
    std::unique_ptr<RawDataSource> source = Source();
    for (int64_t ticks : {0, 5, 10, 15})
        Process(*source, Point(ticks));
    Process(*source, Point(20, 1));
    source->disableStoring();
    EXPECT_EQ(RecordIds(), (std::vector<int>{5, 15, 6}));
    // The history from the window start (20 - 10) on, and the run's first point, relative to it.
    EXPECT_EQ(RecordedTicks(runManager), (std::vector<int64_t>{-10, -5, 0}));
    EXPECT_EQ(EndReasons(runManager), std::vector<int>{4});
}

TEST_F(RawDataSourceAdditionalDataTest, AStoppedRunStaysOpenForThePostRunWindow)
{
    std::unique_ptr<RawDataSource> source = Source();
    Process(*source, Point(20, 1));
    Process(*source, Point(25, 1));
    source->runStopped(StopOf(1, 30));
    Process(*source, Point(35, 0, 1));
    EXPECT_TRUE(runManager.GetEndedRuns().empty());
    // The point at stop + post is still recorded, then the run is closed and reported ended once.
    Process(*source, Point(40, 0, 1));
    Process(*source, Point(45, 0, 1));
    EXPECT_EQ(RecordIds(), (std::vector<int>{5, 15, 6}));
    EXPECT_EQ(RecordedTicks(runManager), (std::vector<int64_t>{0, 5, 15, 20}));
    EXPECT_EQ(EndReasons(runManager), std::vector<int>{0});
    EXPECT_EQ(runManager.GetEndedRuns(), (std::vector<RecordingRunManager::EndedRun>{{false, 3, 1}}));
    EXPECT_EQ(static_cast<RawDataSourceAdditionalData&>(*source).OpenRunCount(), 0u);
}

TEST_F(RawDataSourceAdditionalDataTest, ARunThatEndsBeforeItsPostRunWindowIsReportedWhenItCloses)
{
    std::unique_ptr<RawDataSource> source = Source();
    Process(*source, Point(20, 1));
    source->runStopped(StopOf(1, 22));
    // The timer reports the run ended while its window is still open: the report waits for the close.
    Process(*source, Point(25, 0, 1));
    EXPECT_TRUE(runManager.GetEndedRuns().empty());
    Process(*source, Point(32, 0, 1));
    EXPECT_EQ(runManager.GetEndedRuns(), (std::vector<RecordingRunManager::EndedRun>{{false, 3, 1}}));
}

TEST_F(RawDataSourceAdditionalDataTest, EndRunIsNotAllowed)
{
    PanicRecorder panics;
    std::unique_ptr<RawDataSource> source = Source();
    source->endRun(1);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{
                                  "call of endRun(UInt32 runID) not allowed for class RawDataSourceAdditionalData"});
}

TEST_F(RawDataSourceAdditionalDataTest, EachPointAndDescriptionHasOneOwner)
{
    // Destroying a source whose history holds the current description, older descriptions and the
    // latest point frees each of them once (the sanitizer build sees a second free or a leak).
    {
        std::unique_ptr<RawDataSource> source =
            RawDataSource::Create(false, manager, runManager, std::make_unique<CountedDescription>(3));
        source->enableStoring();
        Process(*source, Point(1));
        source->setInfo(std::make_unique<CountedDescription>(3));
        Process(*source, Point(2, 1));
        source->setInfo(std::make_unique<CountedDescription>(3));
        Process(*source, Point(3, 1));
        // The description that the oldest entry carried moves on when that entry leaves.
        Process(*source, Point(4, 1));
        Process(*source, Point(5, 1));
        EXPECT_EQ(source->GetName(), "counted");
        EXPECT_EQ(CountedPoint::alive, 3 + static_cast<int>(answeredPoints.size()));
        answeredPoints.clear();
        EXPECT_EQ(CountedPoint::alive, 3);
        EXPECT_LE(CountedDescription::alive, 3);
        // A run started now still finds the description of its window.
        Process(*source, Point(6, 2));
        EXPECT_EQ(static_cast<RawDataSourceAdditionalData&>(*source).OpenRunCount(), 2u);
        // A replaced description that no entry owns goes at once.
        source->setInfo(std::make_unique<CountedDescription>(3));
        const int before = CountedDescription::alive;
        source->setInfo(std::make_unique<CountedDescription>(3));
        EXPECT_EQ(CountedDescription::alive, before);
    }
    answeredPoints.clear();
    EXPECT_EQ(CountedPoint::alive, 0);
    EXPECT_EQ(CountedDescription::alive, 0);
}
