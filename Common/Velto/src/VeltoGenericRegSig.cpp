#include "VeltoGenericRegSig.h"

#include "SignalType.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"

TYPED_OBJECT_DEFINE(VeltoGenericRegSig, VeltoClientRegSig, SignalType::KIND_SIGNAL, "VeltoGenericRegSig")

VeltoClientDataSig* VeltoGenericRegSig::CreateDataSig()
{
    auto* data = new VeltoGenericDataSig;
    data->clientPid = clientPid;
    return data;
}

void VeltoGenericRegSig::NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                                       const std::string& serial, uint32_t reason)
{
    (new VeltoGenericNetSig(kind, node, attributes, type, serial, reason))->Send(clientPid);
}
