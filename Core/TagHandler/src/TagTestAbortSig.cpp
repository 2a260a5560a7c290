/*
 * Defines the signal that aborts a running tag test; it carries no data.
 */
#include "TagTestAbortSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagTestAbortSig, SigBase, SignalType::KIND_SIGNAL, "TagTestAbortSig")

TagTestAbortSig::TagTestAbortSig() = default;

TagTestAbortSig::~TagTestAbortSig() = default;
