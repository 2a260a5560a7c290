// The run manager's order of stored records: the oldest run streams, later runs wait until every
// source visible at the older run's start has ended it; analysis boundaries join the newest run or are
// stored at once; the dump of its runs.
#include "RawDataRunManager.h"

#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "RawDataHeader.h"
#include "RawDataRunRecord.h"
#include "RawDataRunRecordBuffer.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// What was stored: the header id (0 for a flush) and the ids it was stored under.
struct Stored
{
    int header;
    int32_t batch;
    int32_t analysis;
    int32_t run;
    bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& stored)
{
    return out << "{" << stored.header << "," << stored.batch << "," << stored.analysis << "," << stored.run << "}";
}

constexpr Stored FLUSH{0, 0, 0, 0};

// The real ordering over a storage that keeps what it is given.
class StoringRunManager : public RawDataRunManager
{
public:
    StoringRunManager() : RawDataRunManager(-1) {}
    void StoreRecord(std::unique_ptr<RawDataRecordBuffer> buffer, int32_t batch, int32_t analysis, int32_t run) override
    {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        buffer->GetData(data, length);
        stored.push_back({data[5], batch, analysis, run});
    }
    void Flush() override { stored.push_back(FLUSH); }

    std::vector<Stored> stored;
};

RawDataRunRecord Record(uint32_t run, bool runActive, bool analysisActive, int32_t batch = 7, int32_t analysis = 8)
{
    RawDataRunRecord record;
    record.SetRunId(run);
    record.runActive = runActive;
    record.analysisActive = analysisActive;
    record.batchId = batch;
    record.analysisId = analysis;
    return record;
}

std::unique_ptr<RawDataRunRecordBuffer> Buffer()
{
    return std::make_unique<RawDataRunRecordBuffer>(1024);
}

// A finished data record (header id 14) of the run.
std::unique_ptr<RawDataRunRecordBuffer> DataRecord(int32_t run)
{
    static RawDataHeader header(14);
    auto buffer = Buffer();
    buffer->SetHeader(header);
    buffer->Finish();
    buffer->SetRunId(run);
    return buffer;
}

TEST(RawDataRunManagerTest, ALaterRunWaitsUntilEveryVisibleSourceHasEndedTheEarlierOne)
{
    StoringRunManager runs;
    runs.SetSignalSourceVisible(5, true);
    runs.RunStart(Record(1, true, true, 7, 8), Buffer(), false);
    runs.RunStart(Record(2, true, true, 7, 9), Buffer(), false);
    runs.SendRecord(DataRecord(2));
    runs.SendRecord(DataRecord(1));
    runs.AnalysisStop(Record(2, true, false, 7, 9), Buffer());
    runs.RunStop(Record(1, false, false, 7, 8), Buffer());
    EXPECT_EQ((std::vector<Stored>{{3, 7, 8, 1}, {14, 7, 8, 1}}), runs.stored);
    runs.SignalSourceEnded(5, 1);
    runs.RunStop(Record(2, false, false, 7, 9), Buffer());
    EXPECT_TRUE(runs.HasRuns());
    runs.SignalSourceEnded(5, 2);
    EXPECT_EQ((std::vector<Stored>{{3, 7, 8, 1}, {14, 7, 8, 1}, {4, 7, 8, 1}, FLUSH, {3, 7, 9, 2}, {14, 7, 9, 2},
                                   {4, 7, 9, 2}, {2, 7, 9, 2}, FLUSH}),
              runs.stored);
    EXPECT_FALSE(runs.HasRuns());
}

TEST(RawDataRunManagerTest, AnalysisBoundariesAreStoredAtOnceWithoutRunsAndJoinTheNewestRunOtherwise)
{
    StoringRunManager runs;
    runs.AnalysisStart(Record(0, false, true, 3, 4), Buffer());
    runs.AnalysisStop(Record(0, false, false, 3, 4), Buffer());
    EXPECT_EQ((std::vector<Stored>{{1, 3, 4, 0}, {2, 3, 4, 0}, FLUSH}), runs.stored);
    runs.stored.clear();
    // A run without visible sources is complete with its stop record; the analysis started meanwhile
    // follows it with run id 0.
    runs.RunStart(Record(6, true, false, 3, 4), Buffer(), true);
    runs.AnalysisStart(Record(6, true, true, 3, 5), Buffer());
    runs.RunStop(Record(6, false, true, 3, 4), Buffer());
    EXPECT_EQ((std::vector<Stored>{{3, 3, 4, 6}, {4, 3, 4, 6}, {1, 3, 5, 0}, FLUSH}), runs.stored);
}

TEST(RawDataRunManagerTest, RecordsAndStopsOfUnknownRunsAreReportedAndDropped)
{
    PanicRecorder panics;
    StoringRunManager runs;
    runs.SendRecord(DataRecord(9));
    runs.RunStop(Record(9, false, false), Buffer());
    // An end of a source that is not open in any run only sends what is complete.
    runs.SignalSourceEnded(5, 9);
    EXPECT_TRUE(runs.stored.empty());
    ASSERT_EQ(2u, panics.Reports().size());
    for (const PanicRecorder::Report& report : panics.Reports())
        EXPECT_EQ("RawData: Didn't find run", report.text);
}

TEST(RawDataRunManagerTest, TheDumpListsEachRunWithItsOpenSourcesAndRefusesABlockWithoutRunManager)
{
    StoringRunManager runs;
    runs.RunStart(Record(3, true, false), Buffer(), false);
    runs.SetSignalSourceVisible(5, true);
    runs.SetScanSourceVisible(2, true);
    runs.RunStart(Record(4, true, false), Buffer(), false);
    const TraceFunction* dump = nullptr;
    for (const TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        if (std::string(function->getUsage()).rfind("RawDataRunManagerDump(", 0) == 0)
            dump = function;
    }
    ASSERT_NE(nullptr, dump);
    FileSystemForcedLines forced;
    StringTokenizer none("");
    EXPECT_EQ(TraceFunction::SUCCESS, dump->call(none));
    EXPECT_EQ((std::vector<std::string>{"Run # 3", "    Signal Sources : ", "    Scan Sources : ", "Run # 4",
                                        "    Signal Sources : 5 ", "    Scan Sources : 2 "}),
              forced.Take());
    StringTokenizer unknownBlock("4711");
    EXPECT_EQ(TraceFunction::SUCCESS, dump->call(unknownBlock));
    EXPECT_EQ((std::vector<std::string>{"Block not found"}), forced.Take());
}
}  // namespace
