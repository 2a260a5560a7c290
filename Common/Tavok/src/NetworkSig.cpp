#include "NetworkSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(NetworkSig, SigBase, SignalType::KIND_SIGNAL, "NetworkSig", &newTypedObject<NetworkSig>)

NetworkSig::NetworkSig() = default;

NetworkSig::NetworkSig(int32_t sourceKind, uint8_t nodeNumber, int32_t type, int32_t what, uint16_t nodeAttributes)
    : source(sourceKind), node(nodeNumber), nodeType(type), event(what), attributes(nodeAttributes)
{
}

NetworkSig::~NetworkSig() = default;
