/*
 * Registers the container class whose contents RunnableObject handles before ordinary signals.
 */
#include "SigFast.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigFast, SigContainer, SignalType::KIND_SIGNAL, SigFast::CLASS_ID, "SigFast",
                    &newTypedObject<SigFast>)

SigFast::SigFast() = default;
