#pragma once

#include <cstdint>

#include "SigBase.h"

// What every run-timer notification tells: the calendar time of the event (seconds and the sub-second
// counter as thousandths), the batch, analysis and run identifiers with their counters, and the
// millisecond tick count at an analysis or run start. A value of the notification that carries it.
class RunTimerNotificationData
{
public:
    RunTimerNotificationData(int32_t seconds, int32_t thousandths, int32_t batchId, int32_t batchCount,
                             int32_t analysisId, int32_t analysisCount, int32_t runId, int32_t runCount);
    virtual ~RunTimerNotificationData();

    // seconds + thousandths / 1000.
    double GetTime() const;

    int32_t getSeconds() const { return seconds; }
    int32_t getThousandths() const { return thousandths; }
    int32_t getBatchId() const { return batchId; }
    int32_t getBatchCount() const { return batchCount; }
    int32_t getAnalysisId() const { return analysisId; }
    int32_t getAnalysisCount() const { return analysisCount; }
    int32_t getRunId() const { return runId; }
    int32_t getRunCount() const { return runCount; }
    uint64_t getStartTicks() const { return startTicks; }
    void setStartTicks(uint64_t ticks) { startTicks = ticks; }

private:
    int32_t seconds;
    int32_t thousandths;
    int32_t batchId;
    int32_t batchCount;
    int32_t analysisId;
    int32_t analysisCount;
    int32_t runId;
    int32_t runCount;
    uint64_t startTicks = 0;
};

// The base of the notifications the run timer sends to its registrants. A receiver ends its use of one
// with Finalize, never by deleting it; freeing it (the default handling of a process that does not
// take it, a queue emptied at the end) finalises it too. Deleting one that was not finalised panics.
// Used by one thread at a time: the run timer until it sends, the receiver until Finalize.
class RunTimerNotificationSignal : public RunTimerNotificationData, public SigBase
{
    TYPED_OBJECT(RunTimerNotificationSignal)

public:
    using RunTimerNotificationData::RunTimerNotificationData;
    ~RunTimerNotificationSignal() override;

    // Marks the notification finalised and deletes it.
    virtual void Finalize();
    // Finalize.
    void free() override;

    bool isFinalized() const { return finalized != 0; }

protected:
    // Marks the notification finalised and deletes it, whatever Finalize does.
    void dispose();
    void markFinalized() { finalized = 1; }

private:
    uint8_t finalized = 0;
};

class RunTimerAnalysisStartSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerAnalysisStartSignal)

public:
    using RunTimerNotificationSignal::RunTimerNotificationSignal;
    ~RunTimerAnalysisStartSignal() override;
};

class RunTimerAnalysisStopSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerAnalysisStopSignal)

public:
    using RunTimerNotificationSignal::RunTimerNotificationSignal;
    ~RunTimerAnalysisStopSignal() override;
};

// A run start; with the acknowledge flag Finalize returns it to the run timer, which counts it as the
// receiver's acknowledgement and frees it (which deletes a returned one).
class RunTimerRunStartSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerRunStartSignal)

public:
    RunTimerRunStartSignal(int32_t seconds, int32_t thousandths, int32_t batchId, int32_t batchCount,
                           int32_t analysisId, int32_t analysisCount, int32_t runId, int32_t runCount,
                           bool acknowledge);
    ~RunTimerRunStartSignal() override;

    // Returns the signal to its sender when it is to be acknowledged and was not yet; else deletes it.
    void Finalize() override;

    bool getAcknowledge() const { return acknowledge != 0; }

private:
    uint8_t acknowledge;
};

class RunTimerRunStopSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerRunStopSignal)

public:
    using RunTimerNotificationSignal::RunTimerNotificationSignal;
    ~RunTimerRunStopSignal() override;
};

class RunTimerPostRunStartSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerPostRunStartSignal)

public:
    RunTimerPostRunStartSignal(int32_t seconds, int32_t thousandths, int32_t batchId, int32_t batchCount,
                               int32_t analysisId, int32_t analysisCount, int32_t runId, int32_t runCount,
                               double postRunTime);
    ~RunTimerPostRunStartSignal() override;

    // The post time of the post-run, in seconds.
    double getPostRunTime() const { return postRunTime; }

private:
    double postRunTime;
};

class RunTimerPostRunStopSignal : public RunTimerNotificationSignal
{
    TYPED_OBJECT(RunTimerPostRunStopSignal)

public:
    using RunTimerNotificationSignal::RunTimerNotificationSignal;
    ~RunTimerPostRunStopSignal() override;
};
