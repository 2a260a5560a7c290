#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "AppProcess.h"

class CloseResultCuSignal;
class DataCollection;
class IntervalTimer;
class ListSignal;
class OpenCuInfoManager;
class OpenResultCuSignal;
class RegisterResultSourceSignal;
class ResultDataId;
class RingBufferManager;
class RunTimerNotificationSignal;
class SegmentOperator;
class SendResultDataSignal;
class SigPlain;
class SimStorageProcess;
class SourceInfoManager;
class SourceInformation;
class StorageResultDataFlushSignal;
class StorageResultDataSignal;
class TotabSignal;

// The result data process of a core, "ResultDataSignalProcess": result sources register with it and
// send it their records, which it numbers per source, packs into data collections and has the segment
// operator place into the ring buffer on the storage process "SimStorage" (which it creates and ends).
// Result units open read access through it and get their records back by consecutive number; it
// answers the "DABUF:" commands and lists. Analysis and run starts of the run timer become brackets.
//
// Everything of the result storage lives on this process's thread; "SimStorage" runs on its own and is
// reached only by signals.
class ResultDataSignalProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The storage timer's interval, and its ticks before a partly filled collection is written.
    static constexpr uint32_t TIMER_INTERVAL_MS = 1000;
    static constexpr uint16_t TICKS_BEFORE_WRITE = 10;
    // Reply codes of the commands.
    static constexpr int32_t UNKNOWN_SOURCE = 620;
    static constexpr int32_t NOT_POSSIBLE = 621;
    static constexpr int32_t NO_READ_ACCESS = 622;

    // The core passes -1 as the first argument, which the process keeps unused, and the result-storage
    // size of its configuration in bytes.
    ResultDataSignalProcess(int32_t unused, uint32_t storageSize);
    ~ResultDataSignalProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    uint32_t GetStorageSize() const { return storageSize; }
    // Records stored since the start; any thread may read it.
    uint64_t RecordCount() const { return recordCount.load(); }

private:
    // INIT phase 1: the storage process, the layout of the ring buffer and the managers.
    void InitProcess();
    // Starts the storage process and examines its medium; false (after the panic) without one.
    bool StartRingBufferProcess(std::string& medium, int32_t& firstBlock, int32_t& lastBlock);
    void RegisterResultSource(RegisterResultSourceSignal* signal);
    void StoreData(StorageResultDataSignal* signal);
    void Flush(StorageResultDataFlushSignal* signal);
    void TimeSignalStorageData();
    // Writes the source's open collection and starts a fresh one.
    void StoreOpenDataCollection(SourceInformation& source);
    void HandOver(std::unique_ptr<DataCollection> collection, const ResultDataId& id);
    void OpenResultCu(OpenResultCuSignal* signal);
    void CloseResultCu(CloseResultCuSignal* signal);
    void SendResultData(SendResultDataSignal* signal);
    void ResultDataSigPlain(SigPlain* signal);
    void StartBrackets(RunTimerNotificationSignal* signal, const char* kind);
    void ForwardRingBufferRequests();
    int32_t ChangeReadPosition(int32_t controllerId, int32_t sourceId, uint32_t number);
    int32_t ChangeReadPositions(int32_t controllerId, int32_t sourceId, ResultDataId& id, uint32_t& number);
    void ReadPositionSetSuccessfull(int32_t cuId);
    void HandleTotab(TotabSignal* signal);
    void HandleList(ListSignal* signal);

    std::unique_ptr<RingBufferManager> ringBufferManager;
    std::unique_ptr<SourceInfoManager> sourceInfoManager;
    std::unique_ptr<OpenCuInfoManager> openCuInfoManager;
    std::unique_ptr<SegmentOperator> segmentOperator;
    IntervalTimer* timer = nullptr;
    [[maybe_unused]] const int32_t unused;
    const uint32_t storageSize;
    std::unique_ptr<SimStorageProcess> storageProcess;
    int32_t firstBlock = 0;
    int32_t lastBlock = 0;
    std::atomic<uint64_t> recordCount{0};
};
