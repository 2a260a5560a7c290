#include "UnregCuSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(UnregCuSig, SigBase, SignalType::KIND_SIGNAL, "UnregCuSig", &newTypedObject<UnregCuSig>)

UnregCuSig::UnregCuSig() = default;

UnregCuSig::~UnregCuSig() = default;
