/*
 * Owns a FractionTrigger while a signal carries it; takeTrigger hands it to the caller once, and
 * later calls return null.
 */
#include "FractionTriggerSignal.h"

#include "FractionTrigger.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionTriggerSignal, SigBase, SignalType::KIND_SIGNAL, "FractionTriggerSignal")

FractionTriggerSignal::FractionTriggerSignal(FractionTrigger* trigger) : trigger(trigger) {}

FractionTriggerSignal::~FractionTriggerSignal() = default;

FractionTrigger* FractionTriggerSignal::takeTrigger()
{
    return trigger.release();
}
