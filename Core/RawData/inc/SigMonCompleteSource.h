#pragma once

#include <cstdint>
#include <memory>

#include "RawDataInfoHeader.h"
#include "Rational.h"

class RawDataHeader;
class RawDataPoint;
class RawDataRecordBuffer;
class RawDataSigMonCU;
class RawDataSource;

// One source of a signal monitor's complete set: every point of the source goes into data records of
// its own, preceded by an info record with the source's description whenever that is needed; the
// record numbers start at 1 again after each info record. Used on the raw-data manager's thread, by
// its unit only.
class SigMonCompleteSource
{
public:
    SigMonCompleteSource(const RawDataSource& source, const Rational& timeBase);
    ~SigMonCompleteSource();
    SigMonCompleteSource(const SigMonCompleteSource&) = delete;
    SigMonCompleteSource& operator=(const SigMonCompleteSource&) = delete;

    // A new point of the source, into the open record (a new one when it is full).
    void AddPoint(RawDataSigMonCU& unit, const RawDataSource& source, RawDataPoint& point);
    // An info record with the source's description, queued at once.
    void SendInfo(RawDataSigMonCU& unit, const RawDataSource& source);
    // Finishes and queues the open record, if there is one.
    void SendCompleteRecord(RawDataSigMonCU& unit);
    // The open record, taken out (the unit keeps it when the entry goes).
    std::unique_ptr<RawDataRecordBuffer> TakeOpenRecord();

    void SetInfoNeeded() { infoNeeded = true; }
    uint16_t GetSourceNumber() const { return sourceNumber; }

private:
    // A new record with the data header; false when the unit had none to give.
    bool OpenRecord(RawDataSigMonCU& unit, const RawDataPoint& point);

    bool equidistant;
    bool infoNeeded = true;
    uint16_t sourceNumber;
    uint32_t recordNumber = 1;
    std::unique_ptr<RawDataRecordBuffer> openRecord;
    std::unique_ptr<RawDataHeader> dataHeader;
    RawDataInfoHeader infoHeader;
};
