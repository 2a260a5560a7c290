#include "RemoteInstructionSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteInstructionSig, SigBase, SignalType::KIND_SIGNAL, "RemoteInstructionSig")

RemoteInstructionSig::RemoteInstructionSig(uint32_t kind, const std::string& serviceName)
    : kind(kind), serviceName(serviceName)
{
}
