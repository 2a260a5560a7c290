#pragma once

#include <cstdint>

// When a raw-data sample was taken: the run it belongs to (0 = none), the highest run that had ended,
// the absolute ticks of the raw-data clock, a flag of the timer process and the ticks relative to the
// run, which records carry. Made by the raw-data timer process and copied freely; derived stamps (the
// timer's run record) add the run's state. A value: used by one thread at a time.
class RawDataTimeStamp
{
public:
    RawDataTimeStamp() = default;
    RawDataTimeStamp(const RawDataTimeStamp& other) = default;
    RawDataTimeStamp& operator=(const RawDataTimeStamp& other) = default;
    virtual ~RawDataTimeStamp();

    uint32_t GetRunId() const { return runId; }
    void SetRunId(uint32_t value) { runId = value; }
    uint32_t GetLastEndedRun() const { return lastEndedRun; }
    void SetLastEndedRun(uint32_t value) { lastEndedRun = value; }
    int64_t GetTicks() const { return ticks; }
    void SetTicks(int64_t value) { ticks = value; }
    uint8_t GetFlag() const { return flag; }
    void SetFlag(uint8_t value) { flag = value; }
    int64_t GetRunTicks() const { return runTicks; }
    void SetRunTicks(int64_t value) { runTicks = value; }

private:
    uint32_t runId = 0;
    uint32_t lastEndedRun = 0;
    int64_t ticks = 0;
    uint8_t flag = 0;
    int64_t runTicks = 0;
};
