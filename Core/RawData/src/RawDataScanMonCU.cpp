/*
 * Sends the latest scan of one chosen source to the Tavok process, in step with the run records
 * passed to ExecuteMonitor. HandleTotab picks the source, the period and whether monitoring runs,
 * while SetStartStop and InfoChanged leave work that a later due ExecuteMonitor call picks up.
 * Info and start/stop records have a reserved record and signal each; scans draw on two free
 * lists. Blocks travel inside signals and come home through ReceiveTavokSig, which joins them
 * again with the record they left.
 */
#include "RawDataScanMonCU.h"

#include "Assertion.h"
#include "LibraryForm.h"
#include "RawDataManagerProcess.h"
#include "RawDataPoint.h"
#include "RawDataRecordBuffer.h"
#include "RawDataRunRecord.h"
#include "RawDataSource.h"
#include "TavokSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scanMonScope("RawDataScanMonTrace");

constexpr int32_t BAD_PARAMETER = 502;
constexpr int32_t SCANMON = 10604;
constexpr int32_t SCANMON_QUERY = 10605;
constexpr int32_t SCANMON_TIME = 10606;
constexpr int32_t SCANMON_TIME_QUERY = 10607;
constexpr int32_t SCANMON_SOURCE = 10608;
constexpr int32_t SCANMON_SOURCE_QUERY = 10609;
constexpr int32_t SCAN_SOURCE = 10618;

SignalHandle<TavokSig> newSignal(uint32_t socketId, int32_t controllerId)
{
    SignalHandle<TavokSig> signal(new TavokSig());
    signal->setSid(socketId);
    signal->setCid(controllerId);
    return signal;
}

// Gives the address that identifies a record's block when Tavok returns it. Call it before
// Release, while the record still holds the block.
uint8_t* blockOf(const RawDataRecordBuffer& record)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    record.GetData(data, length);
    return data;
}
}  // namespace

RawDataScanMonCU::RawDataScanMonCU(int32_t controllerId, uint32_t socketId, int32_t tavokPid,
                                   RawDataManagerProcess& manager, uint32_t count, const Rational& timeBase)
    : CuBase(socketId, controllerId, tavokPid, BUFFER_SIZE, 0), manager(manager), scanHeader(0), infoHeader(timeBase),
      startHeader(9), stopHeader(10)
{
    // The two reserved pairs keep info and start/stop records from competing with scans for
    // buffers. TakeBack later compares returned data with the block address noted here.
    for (Pair* pair : {&info, &startStop})
    {
        pair->record = std::make_unique<RawDataRecordBuffer>(BUFFER_SIZE);
        pair->signal = newSignal(socketId, controllerId);
        pair->block = blockOf(*pair->record);
    }
    // Counting starts at 1: a count of 4 gives three scan records and three signals, a count of 0
    // or 1 gives none.
    for (uint32_t index = 1; index < count; ++index)
    {
        freeRecords.push_back(std::make_unique<RawDataRecordBuffer>(BUFFER_SIZE));
        freeSignals.push_back(newSignal(socketId, controllerId));
    }
}

RawDataScanMonCU::~RawDataScanMonCU() = default;

// Moves the record's block into the signal and posts it. Address and length are read before
// Release gives the block up, and the length must fit 16 bits.
void RawDataScanMonCU::Send(RawDataRecordBuffer& record, SignalHandle<TavokSig> signal)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    record.GetData(data, length);
    record.Release();
    signal->setKind(TavokSig::KIND_DATA);
    signal->setData(data, static_cast<uint16_t>(length), true);
    signal->setSid(getSocketId());
    signal.release()->Send(getTavokPid());
}

// Restores a reserved pair if the block is its own. An empty pair.signal marks the pair as
// travelling. The handle is moved from only on success, so ReceiveTavokSig can try both pairs with
// it and still use it for a scan.
bool RawDataScanMonCU::TakeBack(Pair& pair, uint8_t* data, SignalHandle<TavokSig>& signal)
{
    if (data != pair.block || pair.signal)
        return false;
    pair.record->Adopt(data);
    pair.signal = std::move(signal);
    return true;
}

void RawDataScanMonCU::ReceiveTavokSig(TavokSig* signal)
{
    SignalHandle<TavokSig> held(signal);
    uint8_t* data = nullptr;
    uint16_t length = 0;
    signal->takeData(data, length);
    if (TakeBack(info, data, held) || TakeBack(startStop, data, held))
        return;
    // Not a reserved block, so it has to be one that ExecuteMonitor entered in sentMap.
    auto sent = sentMap.find(data);
    if (sent == sentMap.end())
    {
        delete[] data;
        PANIC("RawData: Unexpected buffer from Tavok");
        return;
    }
    sent->second->Adopt(data);
    // The record is moved out first because erasing the entry destroys what it still owns.
    freeRecords.push_back(std::move(sent->second));
    sentMap.erase(sent);
    freeSignals.push_back(std::move(held));
}

// Sends in a fixed order: start/stop, info, then one scan. A part whose signal is still travelling
// is not sent now and is tried again at a later due call.
void RawDataScanMonCU::ExecuteMonitor(const RawDataRunRecord& record)
{
    TRACE_STREAM(scanMonScope, 3, "ExecuteMonitor");
    if (!started)
        return;
    TRACE_STREAM(scanMonScope, 3, "mMonitorStarted");
    // With a period of 3, the calls counted 1 and 2 return here and the third goes on and resets
    // the count. A period of 0 or 1 lets every call through.
    if (++actualPhase < currentPeriod)
        return;
    TRACE_STREAM(scanMonScope, 3, "mActualPhase");
    actualPhase = 0;
    if (source != nullptr)
    {
        TRACE_STREAM(scanMonScope, 3, "mpSource");
        if (needInfo)
            TRACE_STREAM(scanMonScope, 3, "mNeedInfo");
        if (pendingStartStop != nullptr && startStop.signal)
        {
            startStop.record->SetHeader(*pendingStartStop);
            startStop.record->Finish();
            Send(*startStop.record, std::move(startStop.signal));
            pendingStartStop = nullptr;
        }
        // Scans are held back while needInfo stands, so the info record goes out ahead of the
        // scans it describes. Numbering restarts with it, which makes the next scan record number
        // 1.
        if (needInfo && info.signal)
        {
            TRACE_STREAM(scanMonScope, 2, "mpInfoSignal");
            infoHeader.Fill(record.timeSeconds, static_cast<int16_t>(record.timeMilliseconds), record.GetTicks());
            info.record->SetHeader(infoHeader);
            (void)info.record->Append(source->GetInfo());
            info.record->Finish();
            Send(*info.record, std::move(info.signal));
            scanCounter = 0;
            needInfo = false;
        }
        if (!needInfo)
            TRACE_STREAM(scanMonScope, 3, "!mNeedInfo");
        if (!needInfo && !freeSignals.empty() && !freeRecords.empty() && source->GetLastPoint() != nullptr)
        {
            TRACE_STREAM(scanMonScope, 3, "pScanSignal");
            RawDataPoint& scan = *source->GetLastPoint();
            ++scanCounter;
            std::unique_ptr<RawDataRecordBuffer> scanRecord = std::move(freeRecords.front());
            freeRecords.pop_front();
            SignalHandle<TavokSig> signal = std::move(freeSignals.front());
            freeSignals.pop_front();
            scanHeader.SetSourceNumber(static_cast<uint16_t>(sourceNumber));
            const RawDataTimeStamp* stamp = scan.GetTimeStamp();
            scanHeader.Fill(static_cast<int32_t>(record.GetRunId()), static_cast<int32_t>(scanCounter),
                            stamp != nullptr ? stamp->GetTicks() : 0);
            scanRecord->SetHeader(scanHeader);
            (void)scanRecord->Append(scan);
            scanRecord->Finish();
            // The reference stays valid because moving the unique_ptr into sentMap does not move
            // the buffer. The entry is made before Send, which releases the block whose address is
            // the key.
            RawDataRecordBuffer& sending = *scanRecord;
            sentMap.emplace(blockOf(sending), std::move(scanRecord));
            Send(sending, std::move(signal));
        }
    }
    // A changed period waits until the running one is used up, then asks for a new info record.
    if (requestedPeriod != currentPeriod)
    {
        currentPeriod = requestedPeriod;
        needInfo = true;
    }
}

// Only prepares the header; ExecuteMonitor sends it. There is one pending slot, so a stop arriving
// before the start has gone out takes its place.
void RawDataScanMonCU::SetStartStop(const RawDataRunRecord& record)
{
    if (!started)
        return;
    RawDataMonitorHeader& header = record.runActive ? startHeader : stopHeader;
    header.Fill(record.analysisId, record.secondId, static_cast<int32_t>(record.GetRunId()),
                static_cast<int16_t>(record.timeMilliseconds), record.GetTicks(), record.timeSeconds);
    pendingStartStop = &header;
}

void RawDataScanMonCU::InfoChanged(uint16_t number)
{
    // With no source selected by number, sourceNumber is -1, which no 16-bit number widened to
    // int32_t can equal.
    if (static_cast<int32_t>(number) == sourceNumber)
        needInfo = true;
}

void RawDataScanMonCU::HandleTotab(TotabSignal& signal)
{
    signal.setAck(1);
    switch (signal.getToken() - COMMAND_TOKEN_OFFSET)
    {
    case SCANMON:
        // Info is requested on the change from stopped to started; repeating the command while
        // running does not request it again.
        if (signal.getInt(0, 0) != 0 && !started)
            needInfo = true;
        started = signal.getInt(0, 0) != 0;
        return;
    case SCANMON_QUERY:
        signal.setInt(started ? 1 : 0, 0, 0);
        return;
    case SCANMON_TIME:
        requestedPeriod = signal.getInt(0, 0);
        // ExecuteMonitor returns early while stopped and would not take the new period over, so it
        // is done here.
        if (!started)
            currentPeriod = requestedPeriod;
        return;
    case SCANMON_TIME_QUERY:
        signal.setInt(requestedPeriod, 0, 0);
        return;
    case SCANMON_SOURCE:
    {
        RawDataSource* scanSource = manager.FindScanSource(static_cast<uint16_t>(signal.getInt(0, 0)));
        // Checked before any member changes, so a refused number leaves the earlier selection in
        // place.
        if (scanSource == nullptr || !scanSource->IsVisible())
        {
            signal.setReplyCode(BAD_PARAMETER);
            signal.setAck(0);
            return;
        }
        source = scanSource;
        sourceNumber = scanSource->GetSourceNumber();
        needInfo = true;
        return;
    }
    case SCANMON_SOURCE_QUERY:
        signal.setInt(sourceNumber, 0, 0);
        return;
    case SCAN_SOURCE:
        // Drops the raw pointer when the selected source is reported with 0; ExecuteMonitor then
        // sends nothing until another source is chosen.
        if (signal.getInt(1, 0) == 0 && signal.getInt(0, 0) == sourceNumber)
        {
            source = nullptr;
            sourceNumber = -1;
        }
        return;
    default:
        signal.setAck(0);
    }
}
