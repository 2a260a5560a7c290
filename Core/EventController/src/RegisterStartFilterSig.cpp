/*
 * Defines the type entry that makes RegisterStartFilterSig a signal under SigBase.
 */
#include "RegisterStartFilterSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegisterStartFilterSig, SigBase, SignalType::KIND_SIGNAL, "RegisterStartFilterSig")
