#include "HybridCanSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(HybridCanSig, NmtMessageSig, SignalType::KIND_SIGNAL, "HybridCanSig")

HybridCanSig::HybridCanSig() : NmtMessageSig(NODE_FIELD, 8) {}

HybridCanSig::HybridCanSig(const VeltoMessage& message) : HybridCanSig()
{
    PutInboundData(message.data, sizeof message.data);
    OwnMessage() = message;
}

HybridCanSig::~HybridCanSig() = default;
