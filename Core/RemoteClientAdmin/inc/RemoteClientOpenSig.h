#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Tells a client process that a connection to a server of its service has opened: the server's module
// id, the index of its entry (given with the setup, or the automatic one), the connection's socket id
// and the broker that carries it. Only the process that holds it touches it.
class RemoteClientOpenSig : public SigBase
{
    TYPED_OBJECT(RemoteClientOpenSig)

public:
    RemoteClientOpenSig(const std::string& serviceName, const std::string& moduleId, int32_t index, uint16_t rsid,
                        int32_t remoteHandlerPid);

    std::string serviceName;
    std::string moduleId;
    int32_t index;
    uint16_t rsid;
    int32_t remoteHandlerPid;
};
