#include "RegSocketSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegSocketSig, SigBase, SignalType::KIND_SIGNAL, "RegSocketSig", &newTypedObject<RegSocketSig>)

RegSocketSig::RegSocketSig() = default;

RegSocketSig::~RegSocketSig() = default;
