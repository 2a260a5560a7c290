/*
 * Defines the signals that stop a run, carry a stop time, and report the start and stop of a
 * timeout, the last two sharing a base that keeps the time as two integers.
 */
#include "RunTimerRequestSignals.h"

#include "FixedPoint.h"
#include "SignalType.h"

// The two timeout signals name RunTimerTimeoutSignalBase as their parent, and that base is of
// KIND_OTHER while the others are KIND_SIGNAL.
TYPED_OBJECT_DEFINE(RunTimerStopRunSignal, SigBase, SignalType::KIND_SIGNAL, "RunTimerStopRunSignal")
TYPED_OBJECT_DEFINE(RunTimerStopTimeSignal, SigBase, SignalType::KIND_SIGNAL, "RunTimerStopTimeSignal")
TYPED_OBJECT_DEFINE(RunTimerTimeoutSignalBase, SigBase, SignalType::KIND_OTHER, "RunTimerTimeoutSignalBase")
TYPED_OBJECT_DEFINE(RunTimerTimeoutStartSignal, RunTimerTimeoutSignalBase, SignalType::KIND_SIGNAL,
                    "RunTimerTimeoutStartSignal")
TYPED_OBJECT_DEFINE(RunTimerTimeoutStopSignal, RunTimerTimeoutSignalBase, SignalType::KIND_SIGNAL,
                    "RunTimerTimeoutStopSignal")

RunTimerStopRunSignal::RunTimerStopRunSignal(int32_t request) : request(request) {}
RunTimerStopRunSignal::~RunTimerStopRunSignal() = default;

RunTimerStopTimeSignal::RunTimerStopTimeSignal() = default;
RunTimerStopTimeSignal::RunTimerStopTimeSignal(uint32_t stopTime) : stopTime(stopTime) {}
RunTimerStopTimeSignal::~RunTimerStopTimeSignal() = default;

RunTimerTimeoutSignalBase::RunTimerTimeoutSignalBase(int32_t seconds, int32_t thousandths)
    : seconds(seconds), thousandths(thousandths)
{
}
RunTimerTimeoutSignalBase::~RunTimerTimeoutSignalBase() = default;

double RunTimerTimeoutSignalBase::GetTime() const
{
    // The second number counts thousandths, hence 3 decimals: 12 and 345 give 12.345.
    return FixedPoint(seconds, thousandths, 3).toDouble();
}

RunTimerTimeoutStartSignal::~RunTimerTimeoutStartSignal() = default;
RunTimerTimeoutStopSignal::~RunTimerTimeoutStopSignal() = default;
