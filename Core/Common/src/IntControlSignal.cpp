/*
 * A signal built from two 32-bit integers, declared to the typed-object system as a SigBase.
 */
#include "IntControlSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(IntControlSignal, SigBase, SignalType::KIND_SIGNAL, "IntControlSignal")

IntControlSignal::IntControlSignal(int32_t first, int32_t second) : first(first), second(second) {}

IntControlSignal::~IntControlSignal() = default;
