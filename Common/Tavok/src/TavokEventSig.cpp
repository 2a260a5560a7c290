#include "TavokEventSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TavokEventSig, SigBase, SignalType::KIND_SIGNAL, "TavokEventSig", &newTypedObject<TavokEventSig>)

TavokEventSig::TavokEventSig() = default;

TavokEventSig::~TavokEventSig() = default;
