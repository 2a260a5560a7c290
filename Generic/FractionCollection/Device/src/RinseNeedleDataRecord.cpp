/*
 * Builds the raw-data record of one needle rinse and sends it once the end, a time stamp and a
 * nonzero source are there. The constructor draws the record number from the current block's entry
 * in a shared FractionRecordBlocks, and putMeToRawData needs that entry again for the layout.
 * removeBlockInfo therefore belongs after the block's last record has been sent. Attaching a stamp
 * sends nothing by itself; setEnd tries to send and returns whether it did.
 */
#include "RinseNeedleDataRecord.h"

#include "Assertion.h"
#include "CAVariant.h"
#include "DiagBuffer.h"
#include "FractionRecordBlocks.h"
#include "FractionRecordSource.h"
#include "RawDataPointVariant.h"
#include "RawDataTimeStamp.h"
#include "RawDataVariantInfo.h"
#include "Trace.h"


namespace
{
TraceScope rinseDataScope("RinseNeedleData");

// The rinse-record counters of the blocks and the descriptions of their RinseNeedleData source.
constexpr size_t RINSE_SOURCE = 0;

FractionRecordBlocks& recordBlocks()
{
    // Created on first use and shared by all records; its size of 1 makes RINSE_SOURCE, 0, the
    // only valid index.
    static FractionRecordBlocks blocks(1);
    return blocks;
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
    // This also creates the block's entry, without which describe fails later.
    recordNumber = recordBlocks().nextRecordNumber();
}

RinseNeedleDataRecord::~RinseNeedleDataRecord() = default;

void RinseNeedleDataRecord::removeBlockInfo()
{
    recordBlocks().removeBlock();
}

void RinseNeedleDataRecord::attachRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::attachRawDataTimeStamp( #" << recordNumber << " ): " << (timeStamp ? "no" : "yes"));
    // The first stamp wins; a later one is destroyed with the parameter.
    if (!timeStamp)
        timeStamp = std::move(stamp);
}

void RinseNeedleDataRecord::exchangeRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::exchangeRawDataTimeStamp( #" << recordNumber << " )"
                                                                     << (timeStamp ? " remove old; " : " ") << "attach new");
    // Unlike attachRawDataTimeStamp this replaces a held stamp; a null one leaves the record
    // without any, which keeps it from being sent.
    timeStamp = std::move(stamp);
}

int64_t RinseNeedleDataRecord::timeStampValue() const
{
    // Also 0 after sending, because putMeToRawData gives up the stamp.
    return timeStamp ? timeStamp->GetTicks() : 0;
}

bool RinseNeedleDataRecord::setEnd(double endTime, int32_t abortReason)
{
    TRACE_STREAM(rinseDataScope, 2,
                 "RinseNeedleDataRecord::setEnd( #" << recordNumber << " ): anaId " << anaId << " runId " << runId);
    end = endTime;
    aborted = abortReason;
    // Must be set before putMeToRawData, which returns false without it.
    endSet = true;
    // The diagnostic entry is optional and is made whether or not the raw data can be sent.
    if (diagBuffer != nullptr)
        diagBuffer->enter(nullptr, recordNumber, anaId, runId, begin, end, mode, aborted, repetitions, openTime,
                          closeTime, flow);
    return putMeToRawData();
}

CAVariant RinseNeedleDataRecord::toVariant() const
{
    // The same ten members are set in the same order each time, so only the first record described
    // for a block brings an announcement. Times and flow are text: 1.5 becomes 1.500.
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
    // Without a stamp a second call returns false, so the record goes out at most once per stamp.
    // The stamp is given up even if describe then fails.
    timeStamp.reset();
    std::unique_ptr<RawDataVariantInfo> announcement;
    if (!recordBlocks().describe(RINSE_SOURCE, rawDataSourceId, value, announcement))
    {
        PANIC("RinseNeedleDataRecord::putMeToRawData(): missing BlockInfo!");
        return false;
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
