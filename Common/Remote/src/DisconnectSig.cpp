#include "DisconnectSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DisconnectSig, SigBase, SignalType::KIND_SIGNAL, "DisconnectSig")

DisconnectSig::DisconnectSig(uint16_t rsid) : rsid(rsid) {}
