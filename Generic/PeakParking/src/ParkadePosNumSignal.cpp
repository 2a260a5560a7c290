/*
 * Registers a signal type that carries one position limit to its receiver and holds no logic.
 */
#include "ParkadePosNumSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParkadePosNumSignal, SigBase, SignalType::KIND_SIGNAL, "ParkadePosNumSignal")

ParkadePosNumSignal::ParkadePosNumSignal() = default;

ParkadePosNumSignal::ParkadePosNumSignal(int32_t positionLimit) : positionLimit(positionLimit) {}

ParkadePosNumSignal::~ParkadePosNumSignal() = default;
