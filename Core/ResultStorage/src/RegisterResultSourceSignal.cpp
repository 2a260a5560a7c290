#include "RegisterResultSourceSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegisterResultSourceSignal, SigBase, SignalType::KIND_SIGNAL, "RegisterResultSourceSignal",
                    &newTypedObject<RegisterResultSourceSignal>)

RegisterResultSourceSignal::RegisterResultSourceSignal() = default;

RegisterResultSourceSignal::RegisterResultSourceSignal(const std::string& cuName, uint16_t maxRecordSize)
    : cuName(cuName), maxRecordSize(maxRecordSize)
{
}
