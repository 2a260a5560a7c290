#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAVariant;
class DiagBuffer;
class RawDataTimeStamp;

// The record of one collected fraction: its ids, fraction number, position, reason, trigger source,
// volumes and begin, end and true-end points, with the external trigger sources that took part. It
// waits in its device's map for its raw-data time stamp and its end and then writes itself to raw data
// as one variant point, announcing the structure of its source whenever that changes. Copies of it
// (event numbers 4764 begin, 4765 end) are the fraction events, written at once to a second source.
// Every record made in a block takes the next number of the block's counter. A record is used by the
// thread of its device's process.
class FractionDataRecord
{
public:
    static constexpr int32_t EVENT_BEGIN = 4764;
    static constexpr int32_t EVENT_END = 4765;

    // Real run time (s), virtual run time (s), run volume (µl).
    struct RunTimePoint
    {
        double real = 0.0;
        double virtualTime = 0.0;
        double volume = 0.0;
        // "real RT " real "sec, virt RT " virtual "sec, RV " volume "ul", three decimals.
        std::string toString() const;
    };
    struct TriggerSource
    {
        std::string source;
        int32_t type = 0;
        double delay = 0.0;
    };

    // Panics when the block's record counter cannot be made.
    FractionDataRecord(int32_t anaId, int32_t runId, int32_t eventNo, int32_t fractionNumber, int32_t tray,
                       int32_t rack, int32_t unit, int32_t row, int32_t col, int32_t positionExtra,
                       int32_t triggerSourceType, const std::string& triggerSource, const RunTimePoint& begin,
                       double flow, uint16_t rawDataSourceId, int32_t rawDataTarget, int32_t timeStampProcess,
                       DiagBuffer* diagBuffer);
    virtual ~FractionDataRecord();
    FractionDataRecord(const FractionDataRecord&) = delete;
    FractionDataRecord& operator=(const FractionDataRecord&) = delete;

    // The fraction reasons 0 to 16 have names.
    static constexpr int32_t REASON_COUNT = 17;
    // The name of a fraction reason; panics for a code outside 0 to 16.
    static std::string reasonName(int32_t reason);
    // Forgets the record counter and the source descriptions of the calling block (its device ends).
    static void removeBlockInfo();

    void setReason(uint16_t value) { reason = value; }
    void setPosVolumeBoF(double value) { posVolumeBoF = value; }
    void setTotalPosVolumeEoF(double value) { totalPosVolumeEoF = value; }
    void setTrueEnd(const RunTimePoint& point) { trueEnd = point; }
    double getFlow() const { return flow; }
    const RunTimePoint& getBegin() const { return begin; }
    const RunTimePoint& getEnd() const { return end; }
    const RunTimePoint& getTrueEnd() const { return trueEnd; }
    double getVolume() const { return volume; }
    int32_t getRecordNumber() const { return recordNumber; }
    int32_t getFractionNumber() const { return fractionNumber; }
    uint16_t getReason() const { return reason; }
    bool isEndSet() const { return endSet; }

    void addTriggerSource(const std::string& source, int32_t type, double delay);
    void clearTriggerSources() { triggerSources.clear(); }
    // Takes the stamp when none is attached; another one is destroyed.
    void attachRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp);
    void exchangeRawDataTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp);
    std::unique_ptr<RawDataTimeStamp> copyTimeStamp() const;
    bool hasTimeStamp() const { return timeStamp != nullptr; }
    // The attached stamp's ticks; 0 without one.
    int64_t timeStampValue() const;
    // Stores the end and enters the record's line into its buffer.
    void setEnd(const RunTimePoint& point, double fractionVolume, int32_t extra);
    // Writes the record once it may (end set, and a stamp unless it is an event copy) to a source other
    // than 0: true when sent.
    bool putMeToRawData();
    // A copy as fraction event eventNo, written at once (none to source 0); 0.
    int32_t copyAndSendForFractionEvent(int32_t eventNo, std::unique_ptr<RawDataTimeStamp> stamp,
                                        uint16_t sourceId, DiagBuffer* buffer, int32_t target, int32_t stamper);
    // The record's point value.
    CAVariant toVariant() const;
    std::string toString() const;

private:
    int32_t recordNumber;
    int32_t anaId;
    int32_t runId;
    int32_t eventNo;
    int32_t fractionNumber;
    int32_t tray;
    int32_t rack;
    int32_t unit;
    int32_t row;
    int32_t col;
    int32_t positionExtra;
    int32_t endExtra = 0;
    uint16_t reason = 0;
    int32_t triggerSourceType;
    std::string triggerSource;
    double volume = 0.0;
    double flow;
    double posVolumeBoF = 0.0;
    double totalPosVolumeEoF = 0.0;
    RunTimePoint begin;
    RunTimePoint end;
    RunTimePoint trueEnd;
    std::vector<TriggerSource> triggerSources;
    DiagBuffer* diagBuffer;
    uint16_t rawDataSourceId;
    bool endSet = false;
    int32_t rawDataTarget;
    int32_t timeStampProcess;
    std::unique_ptr<RawDataTimeStamp> timeStamp;
};
