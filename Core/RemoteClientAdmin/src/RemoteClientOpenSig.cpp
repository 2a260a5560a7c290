/*
 * Defines the signal that announces an opened connection; the client's proxy lists it, and
 * RemoteConnectionInfo is built from it and its sender.
 */
#include "RemoteClientOpenSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteClientOpenSig, SigBase, SignalType::KIND_SIGNAL, "RemoteClientOpenSig")

RemoteClientOpenSig::RemoteClientOpenSig(const std::string& serviceName, const std::string& moduleId, int32_t index,
                                         uint16_t rsid, int32_t remoteHandlerPid)
    : serviceName(serviceName), moduleId(moduleId), index(index), rsid(rsid), remoteHandlerPid(remoteHandlerPid)
{
}
