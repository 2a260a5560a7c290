/*
 * Defines the type entry that makes RegisterNotReadyBitSig a signal under SigBase.
 */
#include "RegisterNotReadyBitSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegisterNotReadyBitSig, SigBase, SignalType::KIND_SIGNAL, "RegisterNotReadyBitSig")
