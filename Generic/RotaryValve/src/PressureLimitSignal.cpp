/*
 * Carries a limit job and its pressure to PressureLimitCluster, which may hold the signal until
 * the partners confirm.
 */
#include "PressureLimitSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PressureLimitSignal, SigBase, SignalType::KIND_SIGNAL, "PressureLimitSignal")

PressureLimitSignal::PressureLimitSignal() = default;

PressureLimitSignal::PressureLimitSignal(int32_t job, int32_t pressure) : job(job), pressure(pressure) {}

PressureLimitSignal::~PressureLimitSignal() = default;
