/*
 * Carries a time and flags it as infinite when it equals RunTimer::INFINITE.
 */
#include "StumblingGoalSig.h"

#include "RunTimer.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(StumblingGoalSig, SigBase, SignalType::KIND_SIGNAL, "StumblingGoalSig")

StumblingGoalSig::StumblingGoalSig(uint32_t time) : time(time), infinite(time == RunTimer::INFINITE ? 1 : 0) {}
