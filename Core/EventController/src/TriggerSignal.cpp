/*
 * Carries one trigger number and can write it to or read it from a byte buffer.
 */
#include "TriggerSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TriggerSignal, SigBase, SignalType::KIND_SIGNAL, TriggerSignal::CLASS_ID, "TriggerSignal",
                    &newTypedObject<TriggerSignal>)

TriggerSignal::TriggerSignal(int32_t trigger) : trigger(trigger) {}

TriggerSignal::~TriggerSignal() = default;

void TriggerSignal::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base class's data comes first; changing this order changes the serialized layout.
    SigBase::SerializeData(mode, cursor, remaining);
    serializeI32(trigger, mode, cursor, remaining);
}
