#include "SSVUpdateSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SSVUpdateSignal, SigBase, SignalType::KIND_SIGNAL, "SSVUpdateSignal")

SSVUpdateSignal::SSVUpdateSignal() = default;

SSVUpdateSignal::SSVUpdateSignal(uint8_t selector, uint8_t channel) : selector(selector), channel(channel) {}

SSVUpdateSignal::~SSVUpdateSignal() = default;
