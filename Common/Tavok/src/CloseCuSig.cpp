#include "CloseCuSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CloseCuSig, SigBase, SignalType::KIND_SIGNAL, "CloseCuSig", &newTypedObject<CloseCuSig>)

CloseCuSig::CloseCuSig() = default;

CloseCuSig::~CloseCuSig() = default;
