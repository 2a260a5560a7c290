#pragma once

#include <cstdint>

// The id that travels with every stored result record: batch, analysis and run, the further word that
// the run-timer notification gives with each of them, and a time stamp in seconds. A small value, copied by
// value; any thread may use its own copy.
class ResultDataId
{
public:
    ResultDataId() = default;
    ResultDataId(uint32_t batchId, uint32_t anaId, uint32_t runId) : BatchID(batchId), AnaID(anaId), RunID(runId) {}
    virtual ~ResultDataId() = default;
    ResultDataId(const ResultDataId&) = default;
    ResultDataId& operator=(const ResultDataId&) = default;

    // Batch, analysis and run all equal.
    bool Equals(const ResultDataId& other) const { return SameBatchId(other) && SameAnaId(other) && SameRunId(other); }
    bool SameAnaId(const ResultDataId& other) const { return AnaID == other.AnaID; }
    bool SameRunId(const ResultDataId& other) const { return RunID == other.RunID; }
    bool SameBatchId(const ResultDataId& other) const { return BatchID == other.BatchID; }
    bool HasAnaId() const { return AnaID != 0; }
    bool HasBatchId() const { return BatchID != 0; }
    bool HasRunId() const { return RunID != 0; }
    // All seven words 0.
    void Clear() { *this = ResultDataId(); }
    // All seven words of other.
    void CopyFrom(const ResultDataId& other) { *this = other; }

    uint32_t BatchID = 0;
    uint32_t AnaID = 0;
    uint32_t RunID = 0;
    uint32_t BatchExtra = 0;
    uint32_t AnaExtra = 0;
    uint32_t RunExtra = 0;
    uint32_t TimeStamp = 0;
};
