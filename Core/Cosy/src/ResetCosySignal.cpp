/*
 * Defines a signal type that carries an abort choice as 1 or 0.
 */
#include "ResetCosySignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ResetCosySignal, SigContainer, SignalType::KIND_SIGNAL, "ResetCosySignal")

ResetCosySignal::ResetCosySignal() = default;

ResetCosySignal::ResetCosySignal(bool abort) : abortFlag(abort ? 1 : 0) {}

ResetCosySignal::~ResetCosySignal() = default;
