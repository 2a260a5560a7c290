#include "VeltoAcknowledgeSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoAcknowledgeSig, SigBase, SignalType::KIND_SIGNAL, "VeltoAcknowledgeSig")

VeltoAcknowledgeSig::VeltoAcknowledgeSig() : inbound(0) {}

VeltoAcknowledgeSig::VeltoAcknowledgeSig(const VeltoMessage& message, bool inbound)
    : message(message), inbound(inbound ? 1 : 0)
{
}

VeltoAcknowledgeSig::~VeltoAcknowledgeSig() = default;
