/*
 * Builds the registration for run timer notifications, keeping both notify wishes as 0 or 1 and
 * the acknowledge as a flag.
 */
#include "RunTimerRegisterSignal.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RunTimerRegisterSignal, SigBase, SignalType::KIND_SIGNAL, "RunTimerRegisterSignal")

RunTimerRegisterSignal::RunTimerRegisterSignal(int32_t kind, bool notifyAtStart, bool notifyAtStop)
    : kind(kind), notifyAtStart(notifyAtStart ? 1 : 0), notifyAtStop(notifyAtStop ? 1 : 0)
{
}

RunTimerRegisterSignal::~RunTimerRegisterSignal() = default;

void RunTimerRegisterSignal::setNoAcknowledge()
{
    // A registration may go without acknowledge if it is for runs and asks for the start.
    if (kind != KIND_RUN || notifyAtStart == 0)
        PANIC("RunTimerRegisterSignal: Do not use for this kind of registration.");
    acknowledge = 0;
}
