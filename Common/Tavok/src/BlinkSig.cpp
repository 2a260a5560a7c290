#include "BlinkSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BlinkSig, SigBase, SignalType::KIND_SIGNAL, "BlinkSig", &newTypedObject<BlinkSig>)

BlinkSig::BlinkSig() = default;

BlinkSig::~BlinkSig() = default;
