/*
 * Collects the data of one fraction and sends it to the raw-data side as a variant. A record gets
 * its number on construction, then trigger sources and a time stamp, and setEnd() must close it
 * before putMeToRawData() will send anything. Begin and end events travel as temporary copies with
 * a record number of their own. All records share one static object that counts them and knows the
 * structure of the two kinds of source.
 */
#include "FractionDataRecord.h"

#include "Assertion.h"
#include "CAVariant.h"
#include "DiagBuffer.h"
#include "FractionRecordBlocks.h"
#include "FractionRecordSource.h"
#include "OSUtilSignal.h"
#include "RawDataPointVariant.h"
#include "RawDataTimeStamp.h"
#include "RawDataVariantInfo.h"
#include "Trace.h"

#include <utility>

namespace
{
TraceScope dataScope("FractionData");
TraceScope structureScope("FractionDataStructureInfo");

// The record counters of the blocks and the descriptions of their FractionData and FractionEvents sources.
constexpr size_t DATA_SOURCE = 0;
// Index into the shared blocks, like DATA_SOURCE; the 2 passed to their constructor has to cover
// both.
constexpr size_t EVENTS_SOURCE = 1;

FractionRecordBlocks& recordBlocks()
{
    // Created on first use and shared by all records, so numbering continues from one record to
    // the next.
    static FractionRecordBlocks blocks(2);
    return blocks;
}

std::string fixed3(double value)
{
    // Times and volumes leave as text with three decimals, so 1.23456 becomes "1.235".
    return TraceFormat("%.3f", value);
}

void addPoint(CAVariant& object, const char* prefix, const FractionDataRecord::RunTimePoint& point)
{
    // The prefix becomes part of the key: "Begin" gives "BeginRealRunTime", "BeginVirtualRunTime"
    // and "BeginRunVolume".
    const std::string name(prefix);
    object[name + "RealRunTime"] = fixed3(point.real);
    object[name + "VirtualRunTime"] = fixed3(point.virtualTime);
    object[name + "RunVolume"] = fixed3(point.volume);
}
}  // namespace

std::string FractionDataRecord::RunTimePoint::toString() const
{
    return "real RT " + fixed3(real) + "sec, virt RT " + fixed3(virtualTime) + "sec, RV " + fixed3(volume) + "ul";
}

FractionDataRecord::FractionDataRecord(int32_t anaId, int32_t runId, int32_t eventNo, int32_t fractionNumber,
                                       int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col,
                                       int32_t positionExtra, int32_t triggerSourceType,
                                       const std::string& triggerSource, const RunTimePoint& begin, double flow,
                                       uint16_t rawDataSourceId, int32_t rawDataTarget, int32_t timeStampProcess,
                                       DiagBuffer* diagBuffer)
    : anaId(anaId), runId(runId), eventNo(eventNo), fractionNumber(fractionNumber), tray(tray), rack(rack),
      unit(unit), row(row), col(col), positionExtra(positionExtra), triggerSourceType(triggerSourceType),
      triggerSource(triggerSource), flow(flow), begin(begin), diagBuffer(diagBuffer),
      rawDataSourceId(rawDataSourceId), rawDataTarget(rawDataTarget), timeStampProcess(timeStampProcess)
{
    // Each construction through here takes a number, including the short-lived copies made for
    // events.
    recordNumber = recordBlocks().nextRecordNumber();
}

FractionDataRecord::~FractionDataRecord() = default;

std::string FractionDataRecord::reasonName(int32_t reason)
{
    // The reason value is the index, so the order must not change. If REASON_COUNT grows, a name
    // has to be added as well, or the new slot holds a null pointer.
    static const char* const NAMES[REASON_COUNT] = {
        "FC_REASON_UNDEFINED", "FC_REASON_PEAKDETECTOR_TRIGGERED", "FC_REASON_TIME_NEXT", "FC_REASON_NOF_NEXT",
        "FC_REASON_VOLUME_NEXT", "reason 5", "FC_REASON_GPIO_TRIGGERED", "reason 7", "FC_REASON_RECOVERY",
        "reason 9", "FC_REASON_MANUAL_TRIGGERED", "FC_REASON_OVERFILL", "END_OF_RUN", "reason 13", "reason 14",
        "reason 15", "reason 16"};
    if (reason < 0 || reason >= REASON_COUNT)
    {
        PANIC(("FractionDataRecord::reasonName(): unknown reason: " + std::to_string(reason)).c_str());
        return "";
    }
    return NAMES[reason];
}

void FractionDataRecord::removeBlockInfo()
{
    // Acts on the blocks that all records share, not on the data of one record.
    recordBlocks().removeBlock();
}

void FractionDataRecord::addTriggerSource(const std::string& source, int32_t type, double delay)
{
    triggerSources.push_back({source, type, delay});
}

void FractionDataRecord::attachRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(dataScope, 2,
                 "FractionDataRecord::attachRawDataTimeStamp( #" << recordNumber << " ): " << (timeStamp ? "no" : "yes"));
    // The first stamp wins. A later one is destroyed on return, since the method has taken
    // ownership of it; use exchangeRawDataTimeStamp() to replace a stamp.
    if (!timeStamp)
        timeStamp = std::move(stamp);
}

void FractionDataRecord::exchangeRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp)
{
    TRACE_STREAM(dataScope, 2,
                 "FractionDataRecord::exchangeRawDataTimeStamp( #" << recordNumber << " )"
                                                                  << (timeStamp ? " remove old; " : " ") << "attach new");
    // Replaces whatever is there; passing null leaves the record without a stamp.
    timeStamp = std::move(stamp);
}

std::unique_ptr<RawDataTimeStamp> FractionDataRecord::copyTimeStamp() const
{
    // The caller gets a stamp of its own and the record keeps the original.
    return timeStamp ? std::make_unique<RawDataTimeStamp>(*timeStamp) : nullptr;
}

int64_t FractionDataRecord::timeStampValue() const
{
    // 0 stands for a record without a stamp.
    return timeStamp ? timeStamp->GetTicks() : 0;
}

void FractionDataRecord::setEnd(const RunTimePoint& point, double fractionVolume, int32_t extra)
{
    TRACE_STREAM(dataScope, 2,
                 "FractionDataRecord::setEnd( #" << recordNumber << " ): anaId " << anaId << " runId " << runId
                                                 << " fraction #" << fractionNumber);
    // Closes the record: without endSet, putMeToRawData() refuses to send it.
    end = point;
    volume = fractionVolume;
    endExtra = extra;
    endSet = true;
    // The diagnostic buffer is optional; the end values are already stored at this point.
    if (diagBuffer == nullptr)
        return;
    std::string sources;
    // Each entry starts with a comma, so a source "A" of type 2 with delay 1.5 adds ",A,2,1.500",
    // and no sources give an empty text.
    for (const TriggerSource& entry : triggerSources)
        sources += "," + entry.source + "," + std::to_string(entry.type) + "," + fixed3(entry.delay);
    // Reason, true end and trigger sources are written as they stand now, so they must be set
    // before setEnd() to appear in this entry.
    diagBuffer->enter(nullptr, recordNumber, anaId, runId, eventNo, fractionNumber, tray, rack, unit, row, col,
                      static_cast<int32_t>(reason), triggerSourceType, triggerSource.c_str(), volume, begin.real,
                      begin.virtualTime, begin.volume, end.real, end.virtualTime, end.volume, trueEnd.real,
                      trueEnd.virtualTime, trueEnd.volume, sources.c_str());
}

CAVariant FractionDataRecord::toVariant() const
{
    // The member names and their types form the structure that is described to the receiver, so a
    // change here changes the record format.
    CAVariant object(VARIANT_OBJECT);
    object["RawDataSourceId"] = static_cast<int>(rawDataSourceId);
    object["RecordNumber"] = static_cast<unsigned>(recordNumber);
    object["EventNo"] = static_cast<unsigned>(eventNo);
    object["FractionNumber"] = fractionNumber;
    object["Tray"] = tray;
    object["Rack"] = rack;
    object["Unit"] = unit;
    object["Row"] = row;
    object["Col"] = col;
    object["Reason"] = static_cast<int>(reason);
    object["TriggerSource"] = triggerSource;
    object["TriggerSourceType"] = triggerSourceType;
    object["Volume"] = fixed3(volume);
    object["PosVolumeBoF"] = fixed3(posVolumeBoF);
    object["TotalPosVolumeEoF"] = fixed3(totalPosVolumeEoF);
    addPoint(object, "Begin", begin);
    addPoint(object, "End", end);
    addPoint(object, "trueEnd", trueEnd);
    // The list is added even when there are no trigger sources, which keeps the set of members the
    // same for every record.
    CAVariant sources(VARIANT_VECTOR_CONST);
    for (const TriggerSource& entry : triggerSources)
    {
        CAVariant source(VARIANT_OBJECT);
        source["Source"] = entry.source;
        source["Type"] = entry.type;
        source["Delay"] = fixed3(entry.delay);
        sources.PushBack(source);
    }
    object["TriggerSources"] = sources;
    return object;
}

bool FractionDataRecord::putMeToRawData()
{
    // An event may go out without a time stamp; any other record needs event number 0 and a stamp.
    // Both kinds must be closed and have a source.
    const bool isEvent = eventNo == EVENT_BEGIN || eventNo == EVENT_END;
    // Source 0: the hardware side has not given the sources yet, and the raw-data manager knows none.
    if (!endSet || (!isEvent && (eventNo != 0 || !timeStamp)) || rawDataSourceId == 0)
        return false;
    TRACE_STREAM(dataScope, 2, "FractionDataRecord::putMeToRawData()\n" << toString());
    const CAVariant value = toVariant();
    std::unique_ptr<RawDataPointVariant> point = timeStamp
                                                     ? std::make_unique<RawDataPointVariant>(rawDataSourceId, value, *timeStamp)
                                                     : std::make_unique<RawDataPointVariant>(rawDataSourceId, value);
    // Remembered before the reset, because the choice of the receiver below still depends on it.
    const bool unstamped = !timeStamp;
    // The stamp is used up by the point, so a second call for a data record returns false until a
    // new stamp is attached.
    timeStamp.reset();
    std::unique_ptr<RawDataVariantInfo> announcement;
    // Events and data are described separately. The call fills announcement when the structure has
    // to be made known; otherwise it stays null and only the point is sent.
    if (!recordBlocks().describe(isEvent ? EVENTS_SOURCE : DATA_SOURCE, rawDataSourceId, value, announcement))
    {
        PANIC("FractionDataRecord::putMeToRawData(): missing BlockInfo!");
        return false;
    }
    if (announcement)
        TRACE_STREAM(structureScope, 2,
                     "FractionDataRecord::putMeToRawData( " << rawDataSourceId << " ): updateStructure - size "
                                                            << value.MemberCount());
    // An event without a stamp names timeStampProcess as its last destination, while everything
    // else names rawDataTarget twice. Both objects are moved away and must not be used afterwards.
    FractionRecordSource::send(std::move(announcement), std::move(point), rawDataTarget,
                               isEvent && unstamped ? timeStampProcess : rawDataTarget);
    return true;
}

// Sends the present state of this record as an event under another event number and source. The
// record itself stays unchanged and need not be closed, so a begin event can go out while the
// fraction is still running.
int32_t FractionDataRecord::copyAndSendForFractionEvent(int32_t number, std::unique_ptr<RawDataTimeStamp> stamp,
                                                        uint16_t sourceId, DiagBuffer* buffer, int32_t target,
                                                        int32_t stamper)
{
    // Leaves before the copy is built, so no record number is used up.
    if (sourceId == 0)
    {
        TRACE_STREAM(dataScope, 1,
                     "FractionDataRecord::copyAndSendForFractionEvent( #" << recordNumber << " ): no source for event "
                                                                          << number);
        return 0;
    }
    // The copy writes to the buffer passed in, not to the one of this record.
    FractionDataRecord copy(anaId, runId, number, fractionNumber, tray, rack, unit, row, col, positionExtra,
                            triggerSourceType, triggerSource, begin, flow, sourceId, target, stamper, buffer);
    TRACE_STREAM(dataScope, 2, "FractionDataRecord::copyAndSendForFractionEvent( #" << copy.recordNumber << " )");
    copy.reason = reason;
    // Without a stamp the copy is sent by way of stamper.
    if (stamp)
        copy.attachRawDataTimeStamp(std::move(stamp));
    copy.triggerSources = triggerSources;
    copy.posVolumeBoF = posVolumeBoF;
    copy.totalPosVolumeEoF = totalPosVolumeEoF;
    copy.trueEnd = trueEnd;
    // Comes last because it writes the fields copied above to the diagnostic buffer. It also marks
    // the copy as closed, even if this record is still open.
    copy.setEnd(end, volume, endExtra);
    // Refusal is unexpected here, as the source is not 0 and the end is set; it happens if number
    // is neither EVENT_BEGIN nor EVENT_END, unless it is 0 and a stamp was given.
    if (!copy.putMeToRawData())
        PANIC("FractionDataRecord::copyAndSendForFractionEvent()");
    return 0;
}

std::string FractionDataRecord::toString() const
{
    // The reason is looked up by name, so an out-of-range value raises the panic in reasonName()
    // even when the text is only wanted for a trace.
    std::string text = "Record " + std::to_string(recordNumber) + ", FracNum " + std::to_string(fractionNumber) +
                       ", " + reasonName(reason) + ", EV " + std::to_string(eventNo) + ", TimeStamp " +
                       std::to_string(timeStampValue()) + "\nPosition " + std::to_string(tray) + ", " +
                       std::to_string(rack) + ", " + std::to_string(unit) + ", " + std::to_string(row) + ", " +
                       std::to_string(col) + ", Volume " + fixed3(volume) + "ul" + "\nBegin:   " + begin.toString() +
                       "\nEnd:     " + end.toString() + "\nTrueEnd: " + trueEnd.toString() +
                       "\n# ExternalTriggerSources: " + std::to_string(triggerSources.size());
    for (const TriggerSource& entry : triggerSources)
        text += "\n    " + entry.source + ", type " + std::to_string(entry.type) + ", delay " + fixed3(entry.delay);
    return text;
}
