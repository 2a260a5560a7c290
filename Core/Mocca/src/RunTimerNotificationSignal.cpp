/*
 * Implements the signals that report start and stop of analysis, run and post run, together with
 * the times, ids and counters they carry. They must be disposed of through free() or Finalize(),
 * never by a plain delete. A run-start signal that asks for an acknowledgement returns to its
 * sender at the first disposal and is deleted at the second.
 */
#include "RunTimerNotificationSignal.h"

#include "Assertion.h"
#include "FixedPoint.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RunTimerNotificationSignal, SigBase, SignalType::KIND_SIGNAL, "RunTimerNotificationSignal")
TYPED_OBJECT_DEFINE(RunTimerAnalysisStartSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerAnalysisStartSignal")
TYPED_OBJECT_DEFINE(RunTimerAnalysisStopSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerAnalysisStopSignal")
TYPED_OBJECT_DEFINE(RunTimerRunStartSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerRunStartSignal")
TYPED_OBJECT_DEFINE(RunTimerRunStopSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerRunStopSignal")
TYPED_OBJECT_DEFINE(RunTimerPostRunStartSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerPostRunStartSignal")
TYPED_OBJECT_DEFINE(RunTimerPostRunStopSignal, RunTimerNotificationSignal, SignalType::KIND_SIGNAL,
                    "RunTimerPostRunStopSignal")

RunTimerNotificationData::RunTimerNotificationData(int32_t seconds, int32_t thousandths, int32_t batchId,
                                                   int32_t batchCount, int32_t analysisId,
                                                   int32_t analysisCount, int32_t runId, int32_t runCount)
    : seconds(seconds), thousandths(thousandths), batchId(batchId), batchCount(batchCount),
      analysisId(analysisId), analysisCount(analysisCount), runId(runId), runCount(runCount)
{
}

RunTimerNotificationData::~RunTimerNotificationData() = default;

double RunTimerNotificationData::GetTime() const
{
    // Joins both parts with three decimals: 12 seconds and 345 thousandths give 12.345.
    return FixedPoint(seconds, thousandths, 3).toDouble();
}

RunTimerNotificationSignal::~RunTimerNotificationSignal()
{
    // Catches a direct delete, which would skip the acknowledgement of a run-start signal without
    // anyone noticing.
    if (finalized == 0)
        PANIC("RunTimerNotificationSignal: call function Finalize instead of delete");
}

void RunTimerNotificationSignal::Finalize()
{
    dispose();
}

void RunTimerNotificationSignal::free()
{
    // Goes through Finalize(), so that a receiver that simply frees a run-start signal
    // acknowledges it as well.
    Finalize();
}

void RunTimerNotificationSignal::dispose()
{
    // Set before SigBase::free(), because the destructor checks the flag.
    finalized = 1;
    SigBase::free();
}

RunTimerAnalysisStartSignal::~RunTimerAnalysisStartSignal() = default;
RunTimerAnalysisStopSignal::~RunTimerAnalysisStopSignal() = default;
RunTimerRunStopSignal::~RunTimerRunStopSignal() = default;
RunTimerPostRunStopSignal::~RunTimerPostRunStopSignal() = default;

// The run timer passes true for receivers on its acknowledge list and false for the others; with
// false the first disposal already deletes the signal.
RunTimerRunStartSignal::RunTimerRunStartSignal(int32_t seconds, int32_t thousandths, int32_t batchId,
                                               int32_t batchCount, int32_t analysisId, int32_t analysisCount,
                                               int32_t runId, int32_t runCount, bool acknowledge)
    : RunTimerNotificationSignal(seconds, thousandths, batchId, batchCount, analysisId, analysisCount, runId,
                                 runCount),
      acknowledge(acknowledge ? 1 : 0)
{
}

RunTimerRunStartSignal::~RunTimerRunStartSignal() = default;

void RunTimerRunStartSignal::Finalize()
{
    // A returned acknowledgement that is freed again (an undeliverable answer, a queue emptied at the
    // end) is deleted instead of going back once more.
    if (acknowledge != 0 && !isFinalized())
    {
        // Marked before the return, since afterwards the signal belongs to the sender, whose own
        // free() must find the mark and end in dispose().
        markFinalized();
        ReturnToSender();
        return;
    }
    dispose();
}

// The post run time is handed over in seconds, not in the run timer's counts of 10 ms.
RunTimerPostRunStartSignal::RunTimerPostRunStartSignal(int32_t seconds, int32_t thousandths, int32_t batchId,
                                                       int32_t batchCount, int32_t analysisId,
                                                       int32_t analysisCount, int32_t runId, int32_t runCount,
                                                       double postRunTime)
    : RunTimerNotificationSignal(seconds, thousandths, batchId, batchCount, analysisId, analysisCount, runId,
                                 runCount),
      postRunTime(postRunTime)
{
}

RunTimerPostRunStartSignal::~RunTimerPostRunStartSignal() = default;
