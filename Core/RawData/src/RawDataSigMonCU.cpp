/*
 * Streams signal source data to the Tavok process in two ways while monitoring is started. Sources
 * in simpleSet are sampled together, their last points packed into shared records once per period;
 * sources in completeSet each have an entry that is handed the points given to ReceivePoint.
 * Finished records wait in toTavokList until DoTavokOut finds a free signal for them, and the
 * emptied buffer stays in sentMap until ReceiveTavokSig brings its block back. Buffers are a fixed
 * pool, so GetFreeRecord may sacrifice queued records when it runs dry. HandleTotab edits both
 * sets, the period and the started state.
 */
#include "RawDataSigMonCU.h"

#include "Assertion.h"
#include "EventSignal.h"
#include "LibraryForm.h"
#include "OSUtilSignal.h"
#include "RawDataCommandTables.h"
#include "RawDataManagerProcess.h"
#include "RawDataPoint.h"
#include "RawDataRecordBuffer.h"
#include "SigMonCompleteSource.h"
#include "TavokSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <vector>

namespace
{
TraceScope infoScope("RawDataInfoTrace");
TraceScope& sigMonScope = RawDataSigMonCU::traceScope();

constexpr int32_t BAD_PARAMETER = 502;

namespace T = RawDataTokens;
constexpr int32_t SIGMON_QUERY = 10513;
constexpr int32_t SIGMON_TIME = 10514;
constexpr int32_t SIGMON_TIME_QUERY = 10515;
constexpr int32_t CSIGMON_SET = 10516;
constexpr int32_t CSIGMON_ADD = 10517;
constexpr int32_t CSIGMON_REM = 10518;
constexpr int32_t SSIGMON_SET = 10519;
constexpr int32_t SSIGMON_ADD = 10520;

// Ids of records that GetFreeRecord may discard outright; the simple data header uses 13.
bool isData(uint8_t headerId)
{
    return headerId == 13 || headerId == 14 || headerId == 15;
}

bool isStartStop(uint8_t headerId)
{
    return headerId == 9 || headerId == 10;
}

// Covers both forms of info: 11 is the id whose ticks infoTicks reads, 12 the simple info header.
bool isInfo(uint8_t headerId)
{
    return headerId == 11 || headerId == 12;
}

// The low word of the big-endian ticks of an info record's header (id 11), at bytes 24 to 31.
uint32_t infoTicks(const uint8_t* data)
{
    // Builds the value byte by byte, so the result does not depend on the host's byte order. Bytes
    // 0, 0, 1, 2 give 1 * 256 + 2 = 258.
    return static_cast<uint32_t>(data[28]) << 24 | static_cast<uint32_t>(data[29]) << 16 |
           static_cast<uint32_t>(data[30]) << 8 | data[31];
}

// Collects every repeat of argument 0. An absent argument gives an empty list, which the callers
// treat as a case of its own: adding then means all visible sources, removing means the whole set.
std::vector<uint16_t> givenSources(TotabSignal& signal)
{
    std::vector<uint16_t> sources;
    const int32_t count = signal.hasArg(0) ? signal.repeatCount(0) : 0;
    for (int32_t rep = 0; rep < count; ++rep)
        sources.push_back(static_cast<uint16_t>(signal.getInt(0, static_cast<uint32_t>(rep))));
    return sources;
}
}  // namespace

TraceScope& RawDataSigMonCU::traceScope()
{
    // A function-local static is built on first use, so the namespace-scope reference above, and
    // users in other translation units, can bind to it during static initialisation whatever the
    // order.
    static TraceScope scope("RawDataSigMonTrace");
    return scope;
}

RawDataSigMonCU::RawDataSigMonCU(int32_t controllerId, uint32_t socketId, int32_t tavokPid,
                                 RawDataManagerProcess& manager, uint32_t recordCount, uint32_t signalCount,
                                 const Rational& timeBase)
    : CuBase(socketId, controllerId, tavokPid, BUFFER_SIZE, 0), manager(manager), startHeader(9), stopHeader(10),
      simpleInfoHeader(timeBase), timeBase(timeBase)
{
    // Records and signals are separate pools. The number of signals limits how many blocks travel
    // at once; further finished records queue up in toTavokList.
    for (uint32_t count = 0; count < recordCount; ++count)
        freeRecords.push_back(std::make_unique<RawDataRecordBuffer>(BUFFER_SIZE));
    for (uint32_t count = 0; count < signalCount; ++count)
    {
        SignalHandle<TavokSig> signal(new TavokSig());
        signal->setSid(socketId);
        freeSignals.push_back(std::move(signal));
    }
}

RawDataSigMonCU::~RawDataSigMonCU() = default;

// Hands out a reset record, from the free list if possible. Otherwise it walks the queue from the
// oldest entry and takes the first one it may drop: a record of a source no longer in completeSet,
// a data record, or a start/stop or info record when an older one of that group is queued. With
// ids 9, 13, 10 queued, 9 is kept and 13 is taken. With 9, 10 the 10 is taken. Callers must handle
// null, which comes back when nothing queued may be dropped.
std::unique_ptr<RawDataRecordBuffer> RawDataSigMonCU::GetFreeRecord()
{
    if (!freeRecords.empty())
    {
        std::unique_ptr<RawDataRecordBuffer> record = std::move(freeRecords.front());
        freeRecords.pop_front();
        record->Reset();
        return record;
    }
    bool startStopKept = false;
    bool infoKept = false;
    for (auto queued = toTavokList.begin(); queued != toTavokList.end(); ++queued)
    {
        const uint8_t id = queued->headerId;
        bool take = false;
        // A completeSource of -1 marks a record that belongs to no single complete source. This
        // test comes before the id tests, so leftovers of a removed source are reused without a
        // loss event.
        if (queued->completeSource != -1 && !completeSet.contains(static_cast<uint16_t>(queued->completeSource)))
        {
            TRACE_STREAM(infoScope, 1, "delete unsent record of already stopped source");
            take = true;
        }
        else if (isStartStop(id))
        {
            // Reads the flag before setting it, so the first start/stop record passes and a second
            // one is taken.
            take = startStopKept;
            startStopKept = true;
            if (take)
                ReportLoss(startStopLossArmed, EVENT_START_STOP_LOST, "delete unsent start/stop record");
        }
        else if (isInfo(id))
        {
            take = infoKept;
            infoKept = true;
            if (take)
            {
                TRACE_STREAM(infoScope, 1, "delete unsent info record");
                ReportLoss(infoLossArmed, EVENT_INFO_LOST, "delete unsent info record");
            }
        }
        else if (isData(id))
        {
            take = true;
            ReportLoss(dataLossArmed, EVENT_DATA_LOST, "delete unsent data record");
        }
        if (take)
        {
            // The record is moved out before its entry is erased. Erasing invalidates the
            // iterator, which is fine only because the method returns without advancing it.
            std::unique_ptr<RawDataRecordBuffer> record = std::move(queued->record);
            toTavokList.erase(queued);
            record->Reset();
            return record;
        }
    }
    // Only the kept records are queued: the record that needed one is lost with the data.
    TRACE_STREAM(infoScope, 1, "RawData: Free Record failed");
    return nullptr;
}

// Reports one kind of loss once. The flag stays down until a SIGMON command starts monitoring
// again, so a lasting shortage does not produce an event for every dropped record.
void RawDataSigMonCU::ReportLoss(bool& armed, int32_t event, const char* text)
{
    if (!armed)
        return;
    TRACE_STREAM(infoScope, 1, text);
    armed = false;
    (void)EventSignal::sendEvent('V', event, 0, getControllerId(), 0, false);
}

void RawDataSigMonCU::Queue(std::unique_ptr<RawDataRecordBuffer> record, int32_t completeSource)
{
    // Read before the move in the next statement empties the pointer. GetFreeRecord judges queued
    // records by this stored id.
    const uint8_t headerId = record->GetHeaderId();
    toTavokList.push_back({std::move(record), headerId, completeSource});
}

// Pairs queued records with free signals, oldest first, until either list is empty. What is left
// over goes out when ReceiveTavokSig frees a signal and calls this again, or at the next due
// ExecuteMonitor.
void RawDataSigMonCU::DoTavokOut()
{
    TRACE_STREAM(sigMonScope, 2,
                 "DoTavokOut, ToTavokList: " << toTavokList.size() << " , TavokSigList: " << freeSignals.size());
    while (!toTavokList.empty() && !freeSignals.empty())
    {
        QueuedRecord queued = std::move(toTavokList.front());
        toTavokList.pop_front();
        SignalHandle<TavokSig> signal = std::move(freeSignals.front());
        freeSignals.pop_front();
        uint8_t* data = nullptr;
        uint32_t length = 0;
        queued.record->GetData(data, length);
        // Byte 5 of the block holds the header id. Tracing has to happen here, while queued still
        // has its source number and the block has not been handed over.
        if (data[5] == 11)
            TraceInfoRecord(queued.completeSource, data);
        // The signal owns the bytes while they travel; the emptied buffer waits for them in the map.
        queued.record->Release();
        // Entered before the signal is sent, so the block can be found by address when it returns.
        sentMap.emplace(data, std::move(queued));
        signal->setKind(TavokSig::KIND_DATA);
        signal->setData(data, static_cast<uint16_t>(length), true);
        signal->setSid(getSocketId());
        signal->setCid(getControllerId());
        signal.release()->Send(getTavokPid());
    }
}

void RawDataSigMonCU::TraceInfoRecord(int32_t source, const uint8_t* data) const
{
    // A negative source is not looked up, since the cast to 16 bits would turn it into a
    // valid-looking number. Without a source, the interval is traced as 0/1.
    const RawDataSource* described = source >= 0 ? manager.FindSignalSource(static_cast<uint16_t>(source)) : nullptr;
    const Rational interval = described != nullptr ? described->GetInterval() : Rational(0, 1);
    TRACE_STREAM(infoScope, 1,
                 "send monitor info record for source #: " << source << " Ticks: " << infoTicks(data) << " Interval: "
                                                           << interval.Numerator() << "/" << interval.Denominator());
}

// Reunites a returned block with the buffer object it left and puts buffer and signal back into
// their pools. An address that is not in sentMap is deleted and reported, and that signal does not
// rejoin the pool.
void RawDataSigMonCU::ReceiveTavokSig(TavokSig* signal)
{
    SignalHandle<TavokSig> held(signal);
    TRACE_STREAM(sigMonScope, 2, "ReceiveTavokSig");
    uint8_t* data = nullptr;
    uint16_t length = 0;
    signal->takeData(data, length);
    auto sent = sentMap.find(data);
    if (sent == sentMap.end())
    {
        delete[] data;
        PANIC("RawData: Unexpected buffer from Tavok");
        return;
    }
    // Adopt comes first so that the free list holds records with a block; erasing comes after the
    // move because it destroys the entry.
    sent->second.record->Adopt(data);
    freeRecords.push_back(std::move(sent->second.record));
    sentMap.erase(sent);
    freeSignals.push_back(std::move(held));
    // A signal has just become free, so a waiting record can go out now instead of at the next
    // period.
    DoTavokOut();
}

// Packs one item per simple source into as few records as the order of the set allows and leaves
// them in pendingInfoList for the caller to number and queue. Sources that have no last point yet
// are skipped. If none has one, a single record with no items still results. The append callable
// returns false when an item does not fit.
template <class AppendItem>
void RawDataSigMonCU::BuildSimpleRecords(RawDataHeader& header, AppendItem append)
{
    // Leftovers would be counted and numbered with the new batch. Both callers drain the list
    // completely, which keeps this condition true between calls.
    if (!pendingInfoList.empty())
    {
        PANIC("RawData: Not all info records sent");
        return;
    }
    std::unique_ptr<RawDataRecordBuffer> record = GetFreeRecord();
    if (!record)
        return;
    record->SetHeader(header);
    for (uint16_t number : simpleSet)
    {
        RawDataSource* source = manager.FindSignalSource(number);
        if (source == nullptr || source->GetLastPoint() == nullptr)
            continue;
        if (append(*record, *source))
            continue;
        // The full record is put aside and the same source is tried again in a fresh one. If the
        // third of five items does not fit, record one holds two items and record two begins with
        // the third. A second refusal means the item exceeds even an empty record.
        pendingInfoList.push_back(std::move(record));
        record = GetFreeRecord();
        // With no buffer left, the remaining sources are dropped from this batch; the records
        // already put aside are still sent.
        if (!record)
            break;
        record->SetHeader(header);
        if (!append(*record, *source))
            PANIC("RawData: Info larger than record");
    }
    if (record)
        pendingInfoList.push_back(std::move(record));
}

// Sends the description of the simple sources and restarts data numbering at 1, so it has to run
// before SendSimpleRecord within the same period.
void RawDataSigMonCU::SendInfoRecords()
{
    TRACE_STREAM(sigMonScope, 2, "SimpleInfoRecord");
    BuildSimpleRecords(simpleInfoHeader, [](RawDataRecordBuffer& record, RawDataSource& source) {
        return record.Append(source.GetInfo());
    });
    const auto count = static_cast<uint8_t>(pendingInfoList.size());
    // The total is known only once all records are built, so place and count are filled in here: a
    // batch of three is marked 1 of 3, 2 of 3 and 3 of 3. One header object serves the whole
    // batch, so each record is finished before the next Fill.
    for (uint8_t place = 1; !pendingInfoList.empty(); ++place)
    {
        std::unique_ptr<RawDataRecordBuffer> record = std::move(pendingInfoList.front());
        pendingInfoList.pop_front();
        simpleInfoHeader.Fill(currentTime.timeSeconds, static_cast<int16_t>(currentTime.timeMilliseconds),
                              static_cast<int32_t>(currentTime.GetTicks()), static_cast<uint8_t>(currentPeriod), place,
                              count);
        record->Finish();
        Queue(std::move(record));
    }
    simpleRecordNumber = 1;
    simpleInfoNeeded = false;
}

void RawDataSigMonCU::SendSimpleRecord()
{
    TRACE_STREAM(sigMonScope, 2, "SendSimpleRecord");
    BuildSimpleRecords(simpleDataHeader, [](RawDataRecordBuffer& record, RawDataSource& source) {
        RawDataPoint& point = *source.GetLastPoint();
        // The point belongs to the source, not to this record, so its header format is switched
        // only for the append and put back whether or not the item fitted.
        const int32_t format = point.GetHeaderFormat();
        point.SetHeaderFormat(RawDataPoint::HEADER_ITEM);
        const bool fitted = record.Append(point);
        point.SetHeaderFormat(format);
        return fitted;
    });
    const auto count = static_cast<uint8_t>(pendingInfoList.size());
    for (uint8_t place = 1; !pendingInfoList.empty(); ++place)
    {
        std::unique_ptr<RawDataRecordBuffer> record = std::move(pendingInfoList.front());
        pendingInfoList.pop_front();
        simpleDataHeader.Fill(static_cast<int32_t>(currentTime.GetTicks()), static_cast<int32_t>(simpleRecordNumber),
                              place, count);
        record->Finish();
        Queue(std::move(record));
    }
    // All records of one sample share a number. It also advances when no buffer was available, so
    // such a sample leaves a gap in the sequence.
    ++simpleRecordNumber;
}

void RawDataSigMonCU::ExecuteMonitor(const RawDataRunRecord& record)
{
    TRACE_STREAM(sigMonScope, 3, "ExecuteMonitor");
    if (!started)
        return;
    TRACE_STREAM(sigMonScope, 3, "MonitorStarted");
    // Stored on every call while started, including those that end at the phase check, so the
    // headers filled below carry the current time.
    currentTime = record;
    // A period of 4 lets every fourth call pass; 0 or 1 lets each call pass.
    if (++actualPhase < currentPeriod)
        return;
    TRACE_STREAM(sigMonScope, 3, "ActualPhase");
    actualPhase = 0;
    if (!simpleSet.empty())
    {
        TRACE_STREAM(sigMonScope, 3, "!SimpleSet.empty()");
        // Info is queued ahead of the data it describes, and the queue keeps that order.
        if (simpleInfoNeeded)
            SendInfoRecords();
        SendSimpleRecord();
    }
    // The new period applies from the next phase on. The info header carries the period, so the
    // simple info is sent again.
    if (requestedPeriod != currentPeriod)
    {
        currentPeriod = requestedPeriod;
        simpleInfoNeeded = true;
    }
    if (!completeSet.empty())
        TRACE_STREAM(sigMonScope, 3, "SendCompleteRecord");
    // Complete sources are flushed in the same rhythm, even if their records are not full.
    for (auto& [number, entry] : completeSet)
        entry->SendCompleteRecord(*this);
    DoTavokOut();
}

// Passes a point to its source's complete entry. Points of sources outside completeSet are ignored
// here; the simple set reads last points from the source instead.
void RawDataSigMonCU::ReceivePoint(RawDataPoint& point)
{
    if (!started)
        return;
    auto entry = completeSet.find(point.GetSourceNumber());
    if (entry == completeSet.end())
        return;
    if (const RawDataSource* source = manager.FindSignalSource(point.GetSourceNumber()))
        entry->second->AddPoint(*this, *source, point);
}

// The simple set shares one flag, so a change in one member repeats the info for all of them,
// while a complete entry tracks its own need.
void RawDataSigMonCU::InfoChanged(uint16_t source)
{
    SimpleInfoChanged(source);
    auto entry = completeSet.find(source);
    if (entry != completeSet.end())
        entry->second->SetInfoNeeded();
}

void RawDataSigMonCU::SimpleInfoChanged(uint16_t source)
{
    if (simpleSet.contains(source))
        simpleInfoNeeded = true;
}

// Queues the record without sending it; it leaves with the next DoTavokOut. Nothing is queued
// while stopped or when no buffer can be obtained.
void RawDataSigMonCU::SendStartStopRecord(const RawDataRunRecord& record)
{
    if (!started)
        return;
    std::unique_ptr<RawDataRecordBuffer> buffer = GetFreeRecord();
    if (!buffer)
        return;
    RawDataMonitorHeader& header = record.runActive ? startHeader : stopHeader;
    header.Fill(record.analysisId, record.secondId, static_cast<int32_t>(record.GetRunId()),
                static_cast<int16_t>(record.timeMilliseconds), record.GetTicks(), record.timeSeconds);
    buffer->SetHeader(header);
    buffer->Finish();
    Queue(std::move(buffer));
}

// Ends complete monitoring of one source; unknown numbers are ignored. The gathered data is sent
// first, then a record still open goes back to the pool, which would otherwise shrink when the
// entry is erased. GetFreeRecord resets it before reuse.
void RawDataSigMonCU::RemoveComplete(uint16_t source)
{
    auto entry = completeSet.find(source);
    if (entry == completeSet.end())
        return;
    entry->second->SendCompleteRecord(*this);
    if (std::unique_ptr<RawDataRecordBuffer> open = entry->second->TakeOpenRecord())
        freeRecords.push_back(std::move(open));
    completeSet.erase(entry);
}

// Adds the given sources, or all visible ones if none is given, to one of the two sets. A bad
// number does not stop the rest: for 3, 99, 5 with 99 unknown, 3 and 5 are added and the command
// is still answered with BAD_PARAMETER and no acknowledgement.
void RawDataSigMonCU::AddSources(TotabSignal& signal, bool complete)
{
    std::vector<uint16_t> sources = givenSources(signal);
    const bool all = sources.empty();
    if (all)
    {
        for (const auto& [number, source] : manager.GetSignalSources())
        {
            if (source->IsVisible())
                sources.push_back(number);
        }
    }
    bool error = false;
    for (uint16_t number : sources)
    {
        RawDataSource* source = manager.FindSignalSource(number);
        if (source == nullptr || !source->IsVisible())
        {
            error = true;
            continue;
        }
        if (complete)
        {
            // An entry that exists is left alone, so adding a source twice does not discard what
            // it has gathered.
            if (!completeSet.contains(number))
                completeSet.emplace(number, std::make_unique<SigMonCompleteSource>(*source, timeBase));
        }
        else
            simpleSet.insert(number);
    }
    if (!complete)
        simpleInfoNeeded = true;
    if (error)
    {
        signal.setReplyCode(BAD_PARAMETER);
        signal.setAck(0);
    }
}

// Acknowledges first; an unknown token, or a bad source in AddSources, withdraws it.
void RawDataSigMonCU::HandleTotab(TotabSignal& signal)
{
    const int32_t token = signal.getToken() - COMMAND_TOKEN_OFFSET;
    signal.setAck(1);
    switch (token)
    {
    case T::CSIGMON_GET:
    case T::SSIGMON_GET:
    {
        uint32_t rep = 0;
        if (token == T::CSIGMON_GET)
            for (const auto& [number, entry] : completeSet)
                signal.setInt(number, 0, rep++);
        else
            for (uint16_t number : simpleSet)
                signal.setInt(number, 0, rep++);
        return;
    }
    case T::SIGMON:
        // Stopping flushes the complete entries and sends what it can. Records without a free
        // signal stay queued and follow as signals return, since DoTavokOut does not check
        // started.
        if (signal.getInt(0, 0) == 0 && started)
        {
            started = false;
            for (auto& [number, entry] : completeSet)
                entry->SendCompleteRecord(*this);
            DoTavokOut();
        }
        else if (signal.getInt(0, 0) != 0 && !started)
        {
            started = true;
            simpleInfoNeeded = true;
            // Each start allows one new event per kind of loss.
            dataLossArmed = startStopLossArmed = infoLossArmed = true;
        }
        return;
    case SIGMON_QUERY:
        signal.setInt(started ? 1 : 0, 0, 0);
        return;
    case SIGMON_TIME:
        // Only the request is stored; ExecuteMonitor takes it over at the end of a phase.
        requestedPeriod = signal.getInt(0, 0);
        return;
    case SIGMON_TIME_QUERY:
        signal.setInt(requestedPeriod, 0, 0);
        return;
    case CSIGMON_SET:
    {
        const std::vector<uint16_t> keep = givenSources(signal);
        // Without numbers nothing is removed, and AddSources adds all visible sources.
        if (!keep.empty())
        {
            // Numbers are collected first because RemoveComplete erases from completeSet, which
            // must not happen to the element a range loop stands on.
            std::vector<uint16_t> leaving;
            for (const auto& [number, entry] : completeSet)
                if (std::find(keep.begin(), keep.end(), number) == keep.end())
                    leaving.push_back(number);
            for (uint16_t number : leaving)
                RemoveComplete(number);
        }
        AddSources(signal, true);
        return;
    }
    case CSIGMON_ADD:
        AddSources(signal, true);
        return;
    case CSIGMON_REM:
    {
        std::vector<uint16_t> leaving = givenSources(signal);
        if (leaving.empty())
            for (const auto& [number, entry] : completeSet)
                leaving.push_back(number);
        for (uint16_t number : leaving)
            RemoveComplete(number);
        return;
    }
    case SSIGMON_SET:
        // Cleared only if numbers were given; AddSources then fills the set again.
        if (!givenSources(signal).empty())
            simpleSet.clear();
        AddSources(signal, false);
        return;
    case SSIGMON_ADD:
        AddSources(signal, false);
        return;
    case T::SSIGMON_REM:
    {
        const std::vector<uint16_t> leaving = givenSources(signal);
        // Here an empty list means every simple source, the same reading as for CSIGMON_REM.
        if (leaving.empty())
            simpleSet.clear();
        for (uint16_t number : leaving)
            simpleSet.erase(number);
        simpleInfoNeeded = true;
        return;
    }
    case T::SIG_SOURCE:
        if (signal.getInt(1, 0) == 0)
        {
            const auto number = static_cast<uint16_t>(signal.getInt(0, 0));
            RemoveComplete(number);
            // erase returns how many elements went, so info is repeated only if the source was
            // being sampled.
            if (simpleSet.erase(number) > 0)
                simpleInfoNeeded = true;
        }
        return;
    default:
        signal.setAck(0);
    }
}
