#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Tells a client process that the connection rsid of its service has closed; rsid 0: the client has
// no server left in its list. Only the process that holds it touches it.
class RemoteClientClosedSig : public SigBase
{
    TYPED_OBJECT(RemoteClientClosedSig)

public:
    RemoteClientClosedSig(const std::string& serviceName, uint16_t rsid);

    std::string serviceName;
    uint16_t rsid;
};
