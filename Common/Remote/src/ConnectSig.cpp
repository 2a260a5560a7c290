#include "ConnectSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ConnectSig, SigBase, SignalType::KIND_SIGNAL, "ConnectSig")

ConnectSig::ConnectSig() = default;

ConnectSig::ConnectSig(const std::string& serviceName, const std::string& moduleId)
    : serviceName(serviceName), moduleId(moduleId)
{
}
