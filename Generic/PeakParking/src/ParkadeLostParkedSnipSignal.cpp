/*
 * Registers a signal type that carries three numbers about a lost parked snip; it holds data only
 * and leaves the handling to its receiver.
 */
#include "ParkadeLostParkedSnipSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParkadeLostParkedSnipSignal, SigBase, SignalType::KIND_SIGNAL, "ParkadeLostParkedSnipSignal")

ParkadeLostParkedSnipSignal::ParkadeLostParkedSnipSignal() = default;

ParkadeLostParkedSnipSignal::ParkadeLostParkedSnipSignal(int32_t info, int32_t val, int32_t countSinceRun)
    : info(info), val(val), countSinceRun(countSinceRun)
{
}

ParkadeLostParkedSnipSignal::~ParkadeLostParkedSnipSignal() = default;
