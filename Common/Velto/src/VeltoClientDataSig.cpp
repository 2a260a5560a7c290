#include "VeltoClientDataSig.h"

#include "SignalType.h"
#include "VeltoMessage.h"

TYPED_OBJECT_DEFINE(VeltoClientDataSig, SigBase, SignalType::KIND_SIGNAL, "VeltoClientDataSig")

VeltoClientDataSig::VeltoClientDataSig()
    : channel(0xEF), node(VELTO_NO_NODE), destination(VELTO_NO_NODE), length(0), clientPid(-1), error(0)
{
}

VeltoClientDataSig::~VeltoClientDataSig() = default;

void VeltoClientDataSig::CopyInboundData(const uint8_t*) {}

void VeltoClientDataSig::CopyOutboundData(uint8_t*) {}

bool VeltoClientDataSig::ReturnToClient()
{
    if (clientPid == -1)
        return false;
    Send(clientPid);
    return true;
}
