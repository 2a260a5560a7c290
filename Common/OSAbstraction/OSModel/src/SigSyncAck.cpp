/*
 * Registers a container signal with a factory, so it can be created by class id.
 */
#include "SigSyncAck.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigSyncAck, SigContainer, SignalType::KIND_SIGNAL, SigSyncAck::CLASS_ID, "SigSyncAck",
                    &newTypedObject<SigSyncAck>)

SigSyncAck::SigSyncAck() = default;
