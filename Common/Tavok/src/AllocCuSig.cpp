#include "AllocCuSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(AllocCuSig, SigBase, SignalType::KIND_SIGNAL, "AllocCuSig", &newTypedObject<AllocCuSig>)

AllocCuSig::AllocCuSig() = default;

AllocCuSig::~AllocCuSig() = default;
