#include "ParkadeSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParkadeSignal, SigBase, SignalType::KIND_SIGNAL, "ParkadeSignal")

ParkadeSignal::ParkadeSignal() = default;

ParkadeSignal::ParkadeSignal(double position, int32_t a, int32_t b, int32_t c, int32_t d)
    : position(position),
      a(a),
      b(b),
      c(c),
      d(d)
{
}

ParkadeSignal::~ParkadeSignal() = default;
