#include "GPIOInterruptSignal.h"

#include "SignalType.h"

namespace
{
TypedObject* make()
{
    return new GPIOInterruptSignal();
}
}  // namespace

TYPED_OBJECT_DEFINE(GPIOInterruptSignal, SigBase, SignalType::KIND_SIGNAL, "GPIOInterruptSignal", &make)
