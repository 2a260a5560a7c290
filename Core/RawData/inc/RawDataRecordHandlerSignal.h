#pragma once

#include <cstdint>
#include <memory>

#include "RawDataRecordHandler.h"

class RawDataHeader;

// The record handler of a signal source: it packs the points of a run into 1024-byte data records,
// values alone behind an id-14 header for an equidistant source, ticks and value behind an id-15 header
// for any other. A record is closed when the next point does not fit, when the run ends, or at the first
// tick more than 100 ticks after the last record was sent. Called on the raw-data manager's thread.
class RawDataRecordHandlerSignal : public RawDataRecordHandler
{
public:
    // Ticks after the last flush after which an open record is closed.
    static constexpr int64_t FLUSH_TICKS = 100;

    RawDataRecordHandlerSignal(RawDataRunManager& runManager, uint16_t source, bool equidistant);
    ~RawDataRecordHandlerSignal() override;

    void AddPoint(RawDataPoint& point) override;
    void StartRun(uint32_t runId, RawDataInfo& description) override;
    void EndRun(int16_t reason) override;
    void Tick() override;

private:
    void OpenRecord(int64_t ticks);
    void CloseRecord();

    std::unique_ptr<RawDataRunRecordBuffer> openRecord;
    std::unique_ptr<RawDataHeader> dataHeader;
    int64_t tickCounter = 0;
    int64_t lastFlushTicks = 0;
    bool equidistant;
};
