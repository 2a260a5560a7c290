/*
 * Defines the four signals exchanged with the process that administers repeated notifications. A
 * user sends start and stop requests, which come back as their own answers, and receives a
 * notification signal each time a slice is due. The flow update supplies the rate from which the
 * volume is computed.
 */
#include "RepetitiveNotificationSignals.h"

#include "SignalType.h"

// These types are registered without a factory function, so the definitions give only type, base,
// kind and name.
TYPED_OBJECT_DEFINE(RepetitiveNotificationStartSignal, SigBase, SignalType::KIND_SIGNAL,
                    "RepetitiveNotificationStartSignal")
TYPED_OBJECT_DEFINE(RepetitiveNotificationStopSignal, SigBase, SignalType::KIND_SIGNAL,
                    "RepetitiveNotificationStopSignal")
TYPED_OBJECT_DEFINE(RepetitiveNotificationSignal, SigBase, SignalType::KIND_SIGNAL, "RepetitiveNotificationSignal")
TYPED_OBJECT_DEFINE(RepetitiveNotificationUpdateFlowSignal, SigBase, SignalType::KIND_SIGNAL,
                    "RepetitiveNotificationUpdateFlowSignal")

RepetitiveNotificationStartSignal::RepetitiveNotificationStartSignal(int32_t id, int32_t mode, double volSlice,
                                                                     double timeSlice, bool onlyDuringRun,
                                                                     bool removeAfterCheck, double startVol,
                                                                     double startTime)
    : id(id), mode(mode), volSlice(volSlice), timeSlice(timeSlice), onlyDuringRun(onlyDuringRun ? 1 : 0),
      removeAfterCheck(removeAfterCheck ? 1 : 0), startVol(startVol), startTime(startTime)
{
}
RepetitiveNotificationStartSignal::~RepetitiveNotificationStartSignal() = default;

// The id alone is enough, because the receiver looks it up among the notifications of the sending
// process. Two users can therefore use the same id.
RepetitiveNotificationStopSignal::RepetitiveNotificationStopSignal(int32_t id) : id(id) {}
RepetitiveNotificationStopSignal::~RepetitiveNotificationStopSignal() = default;

// Carries the marks as they stand after the slice was counted: starting from 0 with a volume slice
// of 10, the first signal holds a volume mark of 10, even if slightly more has flowed.
RepetitiveNotificationSignal::RepetitiveNotificationSignal(int32_t id, double runTime, double timeMark,
                                                           double volumeMark)
    : id(id), runTime(runTime), timeMark(timeMark), volumeMark(volumeMark)
{
}
RepetitiveNotificationSignal::~RepetitiveNotificationSignal() = default;

// The flow is a rate per minute, as the receiver divides by 60 when it integrates over seconds. A
// flow of 0 makes it refuse new volume notifications.
RepetitiveNotificationUpdateFlowSignal::RepetitiveNotificationUpdateFlowSignal(double flow) : flow(flow) {}
RepetitiveNotificationUpdateFlowSignal::~RepetitiveNotificationUpdateFlowSignal() = default;
