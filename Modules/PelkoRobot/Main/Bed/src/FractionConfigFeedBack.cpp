/*
 * Registers FractionConfigFeedBack with the object type system as a signal derived from SigBase.
 */
#include "FractionConfigFeedBack.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionConfigFeedBack, SigBase, SignalType::KIND_SIGNAL, "FractionConfigFeedBack")

FractionConfigFeedBack::FractionConfigFeedBack() = default;

FractionConfigFeedBack::~FractionConfigFeedBack() = default;
