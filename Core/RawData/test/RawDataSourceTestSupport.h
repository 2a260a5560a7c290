#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RawDataInfo.h"
#include "RawDataManagerProcess.h"
#include "RecordingRunManager.h"
#include "RawDataRunRecordBuffer.h"
#include "RawDataSource.h"
#include "RawDataTestSupport.h"

// A source object of source 3 over the least run manager, with the points it answers for deletion
// kept by the test. Used on the test's thread.
class RawDataSourceFixture : public testing::Test
{
public:
    // A description of source 3 named "pressure", equidistant unless told.
    static std::unique_ptr<RawDataInfo> Description(bool equidistant = true, uint32_t additionalCount = 0)
    {
        auto description = std::make_unique<RawDataInfo>(3, Rational(1, 1000));
        description->SetSourceNumber(3);
        description->SetDataType(6);
        description->SetEquidistant(equidistant);
        description->SetAdditionalDataCount(additionalCount);
        description->SetName("pressure");
        return description;
    }
    static std::unique_ptr<RawDataPoint> Point(int64_t ticks, uint32_t runId = 0, uint32_t lastEndedRun = 0,
                                               int32_t value = 7)
    {
        auto point = std::make_unique<CountedPoint>(3, value);
        point->AttachTimeStamp(Stamp(ticks, runId, lastEndedRun, ticks));
        return point;
    }
    // Hands the point over; answers whether it was accepted and keeps what comes back for deletion.
    bool Process(RawDataSource& source, std::unique_ptr<RawDataPoint> point)
    {
        bool accepted = false;
        if (std::unique_ptr<RawDataPoint> answered = source.processData(std::move(point), accepted))
            answeredPoints.push_back(std::move(answered));
        return accepted;
    }
    // The header ids of the records sent so far.
    std::vector<int> RecordIds() const { return RecordIds(runManager); }
    static std::vector<int> RecordIds(const RecordingRunManager& records)
    {
        std::vector<int> ids;
        for (const auto& record : records.GetRecords())
        {
            uint8_t* data = nullptr;
            uint32_t length = 0;
            record->GetData(data, length);
            ids.push_back(data[5]);
        }
        return ids;
    }
    // The reason words of the end-of-run records sent so far.
    static std::vector<int> EndReasons(const RecordingRunManager& records)
    {
        std::vector<int> reasons;
        for (const auto& record : records.GetRecords())
        {
            uint8_t* data = nullptr;
            uint32_t length = 0;
            record->GetData(data, length);
            if (data[5] == 6 || data[5] == 8)
                reasons.push_back(data[16] << 8 | data[17]);
        }
        return reasons;
    }

    RecordingRunManager runManager;
    RawDataManagerProcess manager;
    std::vector<std::unique_ptr<RawDataPoint>> answeredPoints;
};
