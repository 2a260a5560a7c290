/*
 * Defines ContextStrtListSignal as a signal under SigBase, with no factory given to the type
 * macro.
 */
#include "ContextStrtListSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ContextStrtListSignal, SigBase, SignalType::KIND_SIGNAL, "ContextStrtListSignal")

ContextStrtListSignal::ContextStrtListSignal() = default;

ContextStrtListSignal::~ContextStrtListSignal() = default;
