/*
 * Defines a signal without data, whose type alone is the message.
 */
#include "TelnetDummySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TelnetDummySig, SigBase, SignalType::KIND_SIGNAL, "TelnetDummySig")

TelnetDummySig::TelnetDummySig() = default;
