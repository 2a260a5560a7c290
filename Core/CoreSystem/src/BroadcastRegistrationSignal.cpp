#include "BroadcastRegistrationSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BroadcastRegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "BroadcastRegistrationSignal")

BroadcastRegistrationSignal::BroadcastRegistrationSignal(int32_t group) : reg(true), fast(false), group(group) {}
