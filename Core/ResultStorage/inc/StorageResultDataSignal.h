#pragma once

#include <cstdint>

#include "ResultDataId.h"
#include "SigBase.h"

// One finished record of a result source on its way to the result data process, with the id of its
// batch, analysis and run. The sender names the source. Only the thread that holds it touches it; it
// frees bytes it owns when it is deleted.
class StorageResultDataSignal : public SigBase
{
    TYPED_OBJECT(StorageResultDataSignal)

public:
    StorageResultDataSignal();
    ~StorageResultDataSignal() override;
    StorageResultDataSignal(const StorageResultDataSignal&) = delete;
    StorageResultDataSignal& operator=(const StorageResultDataSignal&) = delete;

    // Frees owned previous bytes and keeps the new ones.
    void SetData(uint8_t* bytes, uint16_t length, bool owns);
    // Hands the bytes, their length and the owns flag out and holds none.
    void TakeData(uint8_t*& bytes, uint16_t& length, bool& owns);

    void SetId(uint32_t batchId, uint32_t anaId, uint32_t runId) { id = ResultDataId(batchId, anaId, runId); }
    const ResultDataId& GetId() const { return id; }
    uint32_t GetBatchId() const { return id.BatchID; }
    uint32_t GetAnaId() const { return id.AnaID; }
    uint32_t GetRunId() const { return id.RunID; }
    uint16_t GetLength() const { return length; }

private:
    void FreeOwnedBytes();

    ResultDataId id;
    bool owns = false;
    uint16_t length = 0;
    uint8_t* bytes = nullptr;
};
