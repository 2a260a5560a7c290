#include "RedcardSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RedcardSig, SigBase, SignalType::KIND_SIGNAL, "RedcardSig", &newTypedObject<RedcardSig>)

RedcardSig::RedcardSig() = default;

RedcardSig::~RedcardSig() = default;
