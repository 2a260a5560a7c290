/*
 * Defines a signal that adds no serialized data here.
 */
#include "ServiceAvailableSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ServiceAvailableSig, SigBase, SignalType::KIND_SIGNAL, "ServiceAvailableSig")

ServiceAvailableSig::ServiceAvailableSig() = default;
