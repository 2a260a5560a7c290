/*
 * Defines a signal that holds a socket number, a module id and a service name unchecked.
 */
#include "RequestConnectSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RequestConnectSig, SigBase, SignalType::KIND_SIGNAL, "RequestConnectSig")

RequestConnectSig::RequestConnectSig(uint16_t rsid, const std::string& moduleId, const std::string& serviceName)
    : rsid(rsid), moduleId(moduleId), serviceName(serviceName)
{
}
