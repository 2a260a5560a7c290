#include "DQNClientSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DQNClientRegSig, SigBase, SignalType::KIND_SIGNAL, "DQNClientRegSig")
TYPED_OBJECT_DEFINE(DQNClientInfoSig, SigBase, SignalType::KIND_SIGNAL, "DQNClientInfoSig")
