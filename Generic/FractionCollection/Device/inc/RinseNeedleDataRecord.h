#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CAVariant;
class DiagBuffer;
class RawDataTimeStamp;

// The record of one rinse of the needle: its ids, begin and end run times, the program's mode, whether
// it was aborted, its repetitions, open and close times and the flow. It waits in its device's map for
// its raw-data time stamp and its end and then writes itself to raw data as one variant point of the
// device's RinseNeedleData source, announcing the source's structure whenever that changes. Every record
// made in a block takes the next number of the block's rinse-record counter. A record is used by the
// thread of its device's process.
class RinseNeedleDataRecord
{
public:
    RinseNeedleDataRecord(int32_t anaId, int32_t runId, double begin, int32_t mode, int32_t repetitions,
                          double openTime, double closeTime, double flow, uint16_t rawDataSourceId,
                          int32_t rawDataTarget, DiagBuffer* diagBuffer);
    virtual ~RinseNeedleDataRecord();
    RinseNeedleDataRecord(const RinseNeedleDataRecord&) = delete;
    RinseNeedleDataRecord& operator=(const RinseNeedleDataRecord&) = delete;

    // Forgets the rinse-record counter and the source description of the calling block.
    static void removeBlockInfo();

    // Takes the stamp when none is attached; another one is destroyed.
    void attachRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp);
    void exchangeRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp);
    bool hasTimeStamp() const { return timeStamp != nullptr; }
    // The attached stamp's ticks; 0 without one.
    int64_t timeStampValue() const;
    // Stores the end and the abort reason, enters the record's line into its buffer and answers whether
    // it was written.
    bool setEnd(double endTime, int32_t abortReason);
    // Writes the record once its end and its stamp are there, to a source other than 0: true when sent.
    bool putMeToRawData();
    bool isEndSet() const { return endSet; }
    int32_t getRecordNumber() const { return recordNumber; }
    CAVariant toVariant() const;
    std::string toString() const;

private:
    int32_t recordNumber;
    int32_t anaId;
    int32_t runId;
    double begin;
    double end = 0.0;
    int32_t mode;
    int32_t aborted = 0;
    int32_t repetitions;
    double openTime;
    double closeTime;
    double flow;
    uint16_t rawDataSourceId;
    int32_t rawDataTarget;
    DiagBuffer* diagBuffer;
    bool endSet = false;
    std::unique_ptr<RawDataTimeStamp> timeStamp;
};
