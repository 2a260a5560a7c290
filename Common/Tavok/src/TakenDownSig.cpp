#include "TakenDownSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TakenDownSig, SigBase, SignalType::KIND_SIGNAL, "TakenDownSig", &newTypedObject<TakenDownSig>)

TakenDownSig::TakenDownSig() = default;

TakenDownSig::~TakenDownSig() = default;
