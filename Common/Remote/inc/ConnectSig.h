#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A request for a connection to the service serviceName of module moduleId, and the broker's answer:
// rsid is the caller's end of the connection (0 when it failed), result 0 connected, 11 module
// unavailable, 13 unknown service, 14 refused, 18 no free socket. Only the process that holds it
// touches it.
class ConnectSig : public SigBase
{
    TYPED_OBJECT(ConnectSig)

public:
    ConnectSig();
    ConnectSig(const std::string& serviceName, const std::string& moduleId);

    std::string serviceName;
    std::string moduleId;
    uint16_t rsid = 0;
    uint32_t result = 0;
};
