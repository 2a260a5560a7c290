#include "RinseNeedleDataRecord.h"

#include "Assertion.h"
#include "CAVariant.h"
#include "DiagBuffer.h"
#include "FractionRecordSource.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "RawDataPointVariant.h"
#include "RawDataTimeStamp.h"
#include "RawDataVariantInfo.h"
#include "Trace.h"

#include <map>

namespace
{
TraceScope rinseDataScope("RinseNeedleData");

// The rinse-record counter of a block and the description of its RinseNeedleData source.
struct BlockInfo
{
    int32_t counter = 0;
    FractionRecordSource source;
};

struct BlockTable
{
    Mutex mutex;
    std::map<int32_t, BlockInfo> blocks GUARDED_BY(mutex);
};

BlockTable& blockTable()
{
    static BlockTable table;
    return table;
}

std::string fixed3(double value)
{
    return TraceFormat("%.3f", value);
}
}  // namespace

RinseNeedleDataRecord::RinseNeedleDataRecord(int32_t anaId, int32_t runId, double begin, int32_t mode,
                                             int32_t repetitions, double openTime, double closeTime, double flow,
                                             uint16_t rawDataSourceId, int32_t rawDataTarget, DiagBuffer* diagBuffer)
    : anaId(anaId), runId(runId), begin(begin), mode(mode), repetitions(repetitions), openTime(openTime),
      closeTime(closeTime), flow(flow), rawDataSourceId(rawDataSourceId), rawDataTarget(rawDataTarget),
      diagBuffer(diagBuffer)
{
    BlockTable& table = blockTable();
    MutexLock guard(table.mutex);
    recordNumber = table.blocks[OSUtil::GetCurrentBlock()].counter++;
}

RinseNeedleDataRecord::~RinseNeedleDataRecord() = default;

void RinseNeedleDataRecord::removeBlockInfo()
{
    BlockTable& table = blockTable();
    MutexLock guard(table.mutex);
    table.blocks.erase(OSUtil::GetCurrentBlock());
}

void RinseNeedleDataRecord::attachRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::attachRawDataTimeStamp( #" << recordNumber << " ): " << (timeStamp ? "no" : "yes"));
    if (!timeStamp)
        timeStamp = std::move(stamp);
}

void RinseNeedleDataRecord::exchangeRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::exchangeRawDataTimeStamp( #" << recordNumber << " )"
                                                                     << (timeStamp ? " remove old; " : " ") << "attach new");
    timeStamp = std::move(stamp);
}

int64_t RinseNeedleDataRecord::timeStampValue() const
{
    return timeStamp ? timeStamp->GetTicks() : 0;
}

bool RinseNeedleDataRecord::setEnd(double endTime, int32_t abortReason)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::setEnd( #" << recordNumber << " ): anaId " << anaId << " runId " << runId);
    end = endTime;
    aborted = abortReason;
    endSet = true;
    if (diagBuffer != nullptr)
        diagBuffer->enter(nullptr, recordNumber, anaId, runId, begin, end, mode, aborted, repetitions, openTime,
                          closeTime, flow);
    return putMeToRawData();
}

CAVariant RinseNeedleDataRecord::toVariant() const
{
    CAVariant object(VARIANT_OBJECT);
    object["RawDataSourceId"] = static_cast<int>(rawDataSourceId);
    object["RecordNumber"] = static_cast<unsigned>(recordNumber);
    object["Begin"] = fixed3(begin);
    object["End"] = fixed3(end);
    object["Mode"] = mode;
    object["Aborted"] = aborted;
    object["Repetitions"] = repetitions;
    object["OpenTime"] = fixed3(openTime);
    object["CloseTime"] = fixed3(closeTime);
    object["Flow"] = fixed3(flow);
    return object;
}

bool RinseNeedleDataRecord::putMeToRawData()
{
    // Source 0: the hardware side has not given the sources yet, and the raw-data manager knows none.
    if (!endSet || !timeStamp || rawDataSourceId == 0)
        return false;
    TRACE_STREAM(rinseDataScope, 2, "RinseNeedleDataRecord::putMeToRawData()\n" << toString());
    const CAVariant value = toVariant();
    auto point = std::make_unique<RawDataPointVariant>(rawDataSourceId, value, *timeStamp);
    timeStamp.reset();
    std::unique_ptr<RawDataVariantInfo> announcement;
    {
        BlockTable& table = blockTable();
        MutexLock guard(table.mutex);
        auto found = table.blocks.find(OSUtil::GetCurrentBlock());
        if (found == table.blocks.end())
        {
            PANIC("RinseNeedleDataRecord::putMeToRawData(): missing BlockInfo!");
            return false;
        }
        announcement = found->second.source.describe(rawDataSourceId, value);
    }
    FractionRecordSource::send(std::move(announcement), std::move(point), rawDataTarget, rawDataTarget);
    return true;
}

std::string RinseNeedleDataRecord::toString() const
{
    return "Record " + std::to_string(recordNumber) + " Begin: " + fixed3(begin) + " End: " + fixed3(end) +
           "\nMode: " + std::to_string(mode) + " Aborted: " + std::to_string(aborted) + " Flow: " + fixed3(flow) +
           "\nRepetitions: " + std::to_string(repetitions) + " OpenTime: " + fixed3(openTime) +
           " CloseTime: " + fixed3(closeTime);
}
