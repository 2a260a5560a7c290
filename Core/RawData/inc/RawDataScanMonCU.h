#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "CuBase.h"
#include "RawDataInfoHeader.h"
#include "RawDataMonitorHeader.h"
#include "RawDataScanHeader.h"
#include "SignalHandle.h"

class RawDataManagerProcess;
class RawDataRecordBuffer;
class RawDataRunRecord;
class RawDataSource;
class TotabSignal;

// The command unit "RDSCANMON" through which one controller watches one scan source live: once per
// monitor cycle it sends the source's latest scan in a record of its own, and an info record with the
// source's description and start and stop records each on a reserved signal and record of their own.
// It has no queue: what cannot be sent at the end of a cycle is not sent. Every record has one owner:
// its pool, or while it travels the signal that carries its bytes (the unit keeps the emptied buffer
// to take them back).
//
// The raw-data manager makes it and calls all of it on its own thread.
class RawDataScanMonCU : public CuBase
{
public:
    static constexpr uint16_t BUFFER_SIZE = 4380;

    // count: the records and signals of the unit, two of them the reserved pairs.
    RawDataScanMonCU(int32_t controllerId, uint32_t socketId, int32_t tavokPid, RawDataManagerProcess& manager,
                     uint32_t count, const Rational& timeBase);
    ~RawDataScanMonCU() override;

    void handle(TavokSig* signal) override { ReceiveTavokSig(signal); }
    void ReceiveTavokSig(TavokSig* signal);
    void ExecuteMonitor(const RawDataRunRecord& record);
    void HandleTotab(TotabSignal& signal);
    // A run started (the record's run flag set) or stopped: its record goes with the next cycle.
    void SetStartStop(const RawDataRunRecord& record);
    void InfoChanged(uint16_t source);
    void SimpleInfoChanged(uint16_t) {}

private:
    // One record with its signal: the reserved pairs are kept by the unit while they are at home.
    struct Pair
    {
        std::unique_ptr<RawDataRecordBuffer> record;
        SignalHandle<TavokSig> signal;
        // The record's block, by which it is known when it comes back.
        uint8_t* block = nullptr;
    };

    // Sends the finished record with the signal, which owns its bytes until it comes back.
    void Send(RawDataRecordBuffer& record, SignalHandle<TavokSig> signal);
    // Takes a returned block back into the pair when it is the pair's; false otherwise.
    static bool TakeBack(Pair& pair, uint8_t* data, SignalHandle<TavokSig>& signal);

    RawDataManagerProcess& manager;
    RawDataSource* source = nullptr;
    int32_t sourceNumber = -1;
    bool started = false;
    int32_t requestedPeriod = 10;
    int32_t currentPeriod = 10;
    int32_t actualPhase = 0;
    bool needInfo = true;
    RawDataScanHeader scanHeader;
    RawDataInfoHeader infoHeader;
    uint32_t scanCounter = 0;
    Pair info;
    Pair startStop;
    std::deque<std::unique_ptr<RawDataRecordBuffer>> freeRecords;
    std::deque<SignalHandle<TavokSig>> freeSignals;
    std::map<uint8_t*, std::unique_ptr<RawDataRecordBuffer>> sentMap;
    RawDataMonitorHeader startHeader;
    RawDataMonitorHeader stopHeader;
    RawDataMonitorHeader* pendingStartStop = nullptr;
};
