#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "Mutex.h"
#include "ResultDataId.h"

class RegisterResultSourceSignal;
class StorageResultDataFlushSignal;
class StorageResultDataSignal;

// The result data process of a block, "ResultDataSignalProcess", in its least form: result sources
// register with it and send it their finished records and flushes, which it keeps in the order of
// arrival (the newest RECORD_LIMIT records) instead of writing them into the ring buffer. A record of
// a process that has not registered is refused with the panic of the storage.
//
// The handlers run on the process's own thread; any thread may read what it kept (locked).
class ResultDataSignalProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The records kept at most; older ones are dropped, so that a long run keeps its memory flat.
    static constexpr size_t RECORD_LIMIT = 4096;

    // A registered source.
    struct Source
    {
        std::string name;
        int32_t pid;
        uint16_t maxRecordSize;
    };
    // A record as it arrived.
    struct Record
    {
        std::string source;
        ResultDataId id;
        std::vector<uint8_t> bytes;
    };

    // The core passes -1 as the first argument, which the process keeps unused, and the result-storage
    // size of its configuration in bytes.
    ResultDataSignalProcess(int32_t unused, uint32_t storageSize);
    ~ResultDataSignalProcess() override;

    void sigHandler(SigBase* signal) override;

    std::vector<Source> Sources() const;
    std::vector<Record> Records() const;
    // Records taken since the start, the dropped ones included.
    uint64_t RecordCount() const;
    uint64_t FlushCount() const;
    uint32_t GetStorageSize() const { return storageSize; }

private:
    void RegisterResultSource(RegisterResultSourceSignal* signal);
    void StoreData(StorageResultDataSignal* signal);
    void Flush(StorageResultDataFlushSignal* signal);
    // The registered source of the pid, or null.
    const Source* FindSource(int32_t pid) const REQUIRES(mutex);

    [[maybe_unused]] const int32_t unused;
    const uint32_t storageSize;
    mutable Mutex mutex;
    std::vector<Source> sources GUARDED_BY(mutex);
    std::deque<Record> records GUARDED_BY(mutex);
    uint64_t recordCount GUARDED_BY(mutex) = 0;
    uint64_t flushCount GUARDED_BY(mutex) = 0;
};
