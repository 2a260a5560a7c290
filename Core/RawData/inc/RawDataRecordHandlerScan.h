#pragma once

#include <cstdint>

#include "RawDataRecordHandler.h"
#include "RawDataScanHeader.h"

// The record handler of a scan source: every scan becomes one 4380-byte record of its own behind an
// id-16 header, sent at once. Called on the raw-data manager's thread.
class RawDataRecordHandlerScan : public RawDataRecordHandler
{
public:
    RawDataRecordHandlerScan(RawDataRunManager& runManager, uint16_t source);

    void AddPoint(RawDataPoint& point) override;
    void StartRun(uint32_t runId, RawDataInfo& description) override;
    void EndRun(int16_t reason) override;
    // Scans are sent at once: nothing waits for a tick.
    void Tick() override;

private:
    RawDataScanHeader dataHeader;
};
