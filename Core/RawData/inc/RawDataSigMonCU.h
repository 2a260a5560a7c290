#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "CuBase.h"
#include "RawDataMonitorHeader.h"
#include "RawDataRunRecord.h"
#include "RawDataSimpleDataHeader.h"
#include "RawDataSimpleInfoHeader.h"
#include "Rational.h"
#include "SignalHandle.h"

class RawDataManagerProcess;
class RawDataPoint;
class RawDataRecordBuffer;
class SigMonCompleteSource;
class TotabSignal;
class TraceScope;

// The command unit "RDSIGMON" through which one controller watches signal sources live: once per
// monitor cycle it pushes the latest points of its simple set in simple records (preceded by info
// records when anything changed), every point of each source of its complete set in data records of
// that source, and start and stop records of runs. At most as many records are in transit as it has
// signals; a controller that does not drain costs data records, never memory, and the losses are told
// once per start by the events 'V' 10300 (data), 10301 (start/stop) and 10302 (info).
//
// A record is owned by exactly one holder: the free records, the queue, an entry's open record, or,
// while in transit, the signal that carries its bytes (the unit keeps the emptied buffer to take them
// back).
//
// The raw-data manager makes it and calls all of it on its own thread.
class RawDataSigMonCU : public CuBase
{
public:
    static constexpr uint16_t BUFFER_SIZE = 1024;
    static constexpr int32_t EVENT_DATA_LOST = 10300;
    static constexpr int32_t EVENT_START_STOP_LOST = 10301;
    static constexpr int32_t EVENT_INFO_LOST = 10302;

    // The trace scope "RawDataSigMonTrace" of the unit and its complete sources, shared by their source
    // files (a scope name stands for one scope only).
    static TraceScope& traceScope();

    RawDataSigMonCU(int32_t controllerId, uint32_t socketId, int32_t tavokPid, RawDataManagerProcess& manager,
                    uint32_t recordCount, uint32_t signalCount, const Rational& timeBase);
    ~RawDataSigMonCU() override;

    // A sent signal comes back.
    void handle(TavokSig* signal) override { ReceiveTavokSig(signal); }
    void ReceiveTavokSig(TavokSig* signal);
    // One timer tick with the timer's run record.
    void ExecuteMonitor(const RawDataRunRecord& record);
    // The unit's commands; the manager returns the signal.
    void HandleTotab(TotabSignal& signal);
    void ReceivePoint(RawDataPoint& point);
    void InfoChanged(uint16_t source);
    void SimpleInfoChanged(uint16_t source);
    // A run started (the record's run flag set) or stopped.
    void SendStartStopRecord(const RawDataRunRecord& record);

    bool IsStarted() const { return started; }
    // Records waiting to be sent, and those in transit.
    size_t QueuedCount() const { return toTavokList.size(); }
    size_t InTransitCount() const { return sentMap.size(); }

    // For the complete-set entries: a free record (none when none can be had) and the queue.
    std::unique_ptr<RawDataRecordBuffer> GetFreeRecord();
    void Queue(std::unique_ptr<RawDataRecordBuffer> record, int32_t completeSource = -1);
    const RawDataRunRecord& CurrentTime() const { return currentTime; }

private:
    struct QueuedRecord
    {
        std::unique_ptr<RawDataRecordBuffer> record;
        uint8_t headerId;
        // The source of a complete-monitor record, else -1.
        int32_t completeSource;
    };

    void DoTavokOut();
    void TraceInfoRecord(int32_t source, const uint8_t* data) const;
    void SendInfoRecords();
    void SendSimpleRecord();
    // The simple set's records of one cycle: each source with a latest point adds its item.
    template <class AppendItem>
    void BuildSimpleRecords(RawDataHeader& header, AppendItem append);
    void RemoveComplete(uint16_t source);
    void AddSources(TotabSignal& signal, bool complete);
    void ReportLoss(bool& armed, int32_t event, const char* text);

    RawDataManagerProcess& manager;
    std::deque<QueuedRecord> toTavokList;
    std::deque<std::unique_ptr<RawDataRecordBuffer>> freeRecords;
    // Records in transit by their block; the signal carries the block, the entry its emptied buffer.
    std::map<uint8_t*, QueuedRecord> sentMap;
    std::deque<SignalHandle<TavokSig>> freeSignals;
    std::map<uint16_t, std::unique_ptr<SigMonCompleteSource>> completeSet;
    std::set<uint16_t> simpleSet;
    bool started = false;
    bool simpleInfoNeeded = true;
    bool dataLossArmed = true;
    bool startStopLossArmed = true;
    bool infoLossArmed = true;
    int32_t requestedPeriod = 10;
    int32_t currentPeriod = 10;
    int32_t actualPhase = 0;
    RawDataRunRecord currentTime;
    RawDataMonitorHeader startHeader;
    RawDataMonitorHeader stopHeader;
    RawDataSimpleInfoHeader simpleInfoHeader;
    RawDataSimpleDataHeader simpleDataHeader;
    uint32_t simpleRecordNumber = 1;
    Rational timeBase;
    std::deque<std::unique_ptr<RawDataRecordBuffer>> pendingInfoList;
};
