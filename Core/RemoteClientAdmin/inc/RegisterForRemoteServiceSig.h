#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SigBase.h"

// A client process's registration of the remote services it uses, sent to the remote-client
// administration of its block with the client's handler object as the signal's reply consumer. Only
// the process that holds it touches it.
class RegisterForRemoteServiceSig : public SigBase
{
    TYPED_OBJECT(RegisterForRemoteServiceSig)

public:
    struct ServiceRegistration
    {
        // The event number of type 'V' reported when the client's configuration or servers change.
        int32_t changeEvent;
        // The configured servers are kept in non-volatile memory.
        bool useNVRam;
        // Servers the client may configure (0 to 5).
        int32_t maxServers;
        // The server name "AUTO" is accepted.
        bool autoConnectAllowed;
    };
    struct Service
    {
        std::string name;
        ServiceRegistration registration;
    };

    RegisterForRemoteServiceSig();

    // Adds a service; a name already present keeps its first entry.
    void Fill(const std::string& name, int32_t changeEvent, bool useNVRam, int32_t maxServers, bool autoConnectAllowed);
    // Removes and answers the service with the smallest name; an empty name with 0, false, 1, false
    // when none is left.
    Service takeNextService();

private:
    std::map<std::string, ServiceRegistration> services;
};
