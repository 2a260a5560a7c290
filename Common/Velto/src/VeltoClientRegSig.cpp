#include "VeltoClientRegSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoClientRegSig, SigBase, SignalType::KIND_SIGNAL, "VeltoClientRegSig")

VeltoClientRegSig::VeltoClientRegSig() : clientPid(-1), channel(0xEF) {}

VeltoClientRegSig::VeltoClientRegSig(int32_t clientPid, uint32_t channel) : clientPid(clientPid), channel(channel) {}

VeltoClientRegSig::~VeltoClientRegSig() = default;

VeltoClientDataSig* VeltoClientRegSig::CreateDataSig()
{
    return nullptr;
}

void VeltoClientRegSig::NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                                      const std::string& serial, uint32_t)
{
    NetworkNotice(kind, node, attributes, type, serial);
}

void VeltoClientRegSig::NetworkNotice(uint32_t, uint32_t, uint32_t, const std::string&, const std::string&) {}
