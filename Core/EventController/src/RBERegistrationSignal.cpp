/*
 * Carries a rule to the event controller and owns it until the receiver takes it.
 */
#include "RBERegistrationSignal.h"

#include "RuleBaseEntry.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RBERegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "RBERegistrationSignal")

RBERegistrationSignal::RBERegistrationSignal(RuleBaseEntry* entry) : entry(entry) {}

RBERegistrationSignal::~RBERegistrationSignal()
{
    // Frees a rule that nobody took; after take() the pointer is null and the delete does nothing.
    delete entry;
}

RuleBaseEntry* RBERegistrationSignal::take()
{
    RuleBaseEntry* taken = entry;
    entry = nullptr;
    return taken;
}
