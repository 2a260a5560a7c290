/*
 * Defines the type of the flush signal and gives the macro a function that creates one.
 */
#include "StorageResultDataFlushSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(StorageResultDataFlushSignal, SigBase, SignalType::KIND_SIGNAL, "StorageResultDataFlushSignal",
                    &newTypedObject<StorageResultDataFlushSignal>)

StorageResultDataFlushSignal::StorageResultDataFlushSignal() = default;
