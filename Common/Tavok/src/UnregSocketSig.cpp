#include "UnregSocketSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(UnregSocketSig, SigBase, SignalType::KIND_SIGNAL, "UnregSocketSig", &newTypedObject<UnregSocketSig>)

UnregSocketSig::UnregSocketSig() = default;

UnregSocketSig::~UnregSocketSig() = default;
