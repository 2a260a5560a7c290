#include "NetworkSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(NetworkSig, SigBase, SignalType::KIND_SIGNAL, "NetworkSig", &newTypedObject<NetworkSig>)

NetworkSig::NetworkSig() = default;

NetworkSig::~NetworkSig() = default;
