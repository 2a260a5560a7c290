#include "TriggerSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TriggerSignal, SigBase, SignalType::KIND_SIGNAL, "TriggerSignal")

TriggerSignal::TriggerSignal(int32_t trigger) : trigger(trigger) {}

TriggerSignal::~TriggerSignal() = default;
