#include "TavokEventRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TavokEventRegSig, SigBase, SignalType::KIND_SIGNAL, "TavokEventRegSig", &newTypedObject<TavokEventRegSig>)

TavokEventRegSig::TavokEventRegSig() = default;

TavokEventRegSig::~TavokEventRegSig() = default;
