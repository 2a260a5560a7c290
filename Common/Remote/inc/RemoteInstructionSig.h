#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A query to the broker, answered by returning it: kind 0 asks for a service name (or, with an empty
// name, for all of them), kind 1 for the modules that offer a service; resultFlag 1 found, 0 not. Only
// the process that holds it touches it.
class RemoteInstructionSig : public SigBase
{
    TYPED_OBJECT(RemoteInstructionSig)

public:
    RemoteInstructionSig(uint32_t kind, const std::string& serviceName);

    uint32_t kind;
    std::string serviceName;
    std::string result;
    uint32_t resultFlag = 0;
};
