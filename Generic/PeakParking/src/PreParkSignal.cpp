/*
 * Registers a signal type with default construction and destruction.
 */
#include "PreParkSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PreParkSignal, SigBase, SignalType::KIND_SIGNAL, "PreParkSignal")

PreParkSignal::PreParkSignal() = default;

PreParkSignal::~PreParkSignal() = default;
