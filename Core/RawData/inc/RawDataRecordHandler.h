#pragma once

#include <cstdint>
#include <memory>

#include "RawDataSourceEndHeader.h"
#include "RawDataSourceStartHeader.h"

class RawDataInfo;
class RawDataPoint;
class RawDataRunManager;
class RawDataRunRecordBuffer;

// Turns the runs and points of one raw-data source into records for the run manager: a start-of-run
// record with the source's description, data records, and an end-of-run record with the reason the
// run ended. The signal and scan handlers differ in how they pack points. Called on the raw-data
// manager's thread by the source's object.
class RawDataRecordHandler
{
public:
    // Reasons of an end-of-run record.
    static constexpr int16_t END_NO_RUN = 0;           // a point of no run reported the run ended
    static constexpr int16_t END_LATER_RUN = 1;        // a point of a later run reported it
    static constexpr int16_t END_BY_MANAGER = 2;       // the manager ended the run
    static constexpr int16_t END_NEW_DESCRIPTION = 3;  // the source's description was replaced
    static constexpr int16_t END_STORING_OFF = 4;      // storing was switched off for the source

    // The handler of the source's kind: scan, or signal with the description's equidistant flag.
    static std::unique_ptr<RawDataRecordHandler> Create(bool scan, RawDataRunManager& runManager,
                                                        const RawDataInfo& description);

    RawDataRecordHandler(const RawDataRecordHandler&) = delete;
    RawDataRecordHandler& operator=(const RawDataRecordHandler&) = delete;
    virtual ~RawDataRecordHandler();

    // The point's ticks are those relative to its run.
    virtual void AddPoint(RawDataPoint& point) = 0;
    // Opens the run with a start-of-run record; nothing while a run is open.
    virtual void StartRun(uint32_t runId, RawDataInfo& description) = 0;
    // Closes the open run with an end-of-run record; nothing without an open run.
    virtual void EndRun(int16_t reason) = 0;
    virtual void Tick() = 0;

    bool IsRunOpen() const { return runOpen; }

protected:
    // startId and endId: the start and end header ids of the source's kind; recordSize: the size of its
    // start and end records.
    RawDataRecordHandler(RawDataRunManager& runManager, uint16_t source, uint8_t startId, uint8_t endId,
                         uint16_t recordSize);

    // The start-of-run record of the run, sent; the run is open.
    void SendStartRecord(uint32_t newRunId, RawDataInfo& description);
    // The end-of-run record, sent; the run is closed.
    void SendEndRecord(int16_t reason);
    // The record, given the run id, goes to the run manager.
    void Send(std::unique_ptr<RawDataRunRecordBuffer> record);

    RawDataSourceStartHeader startHeader;
    RawDataSourceEndHeader endHeader;
    uint32_t runId = 0;
    uint32_t recordNumber = 0;
    bool runOpen = false;
    RawDataRunManager& runManager;

private:
    uint16_t recordSize;
};
