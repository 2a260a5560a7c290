#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The broker asks the provider of a service to accept a connection from module moduleId; the provider
// returns it, with refused non-zero to refuse. Only the process that holds it touches it.
class RequestConnectSig : public SigBase
{
    TYPED_OBJECT(RequestConnectSig)

public:
    RequestConnectSig(uint16_t rsid, const std::string& moduleId, const std::string& serviceName);

    uint16_t rsid;
    std::string moduleId;
    std::string serviceName;
    uint8_t refused = 0;
};
