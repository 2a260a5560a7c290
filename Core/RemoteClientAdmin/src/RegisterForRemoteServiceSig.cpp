/*
 * Collects a client's services in a map and hands them out one by one, so the receiver gets them
 * in name order whatever the order of filling.
 */
#include "RegisterForRemoteServiceSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RegisterForRemoteServiceSig, SigBase, SignalType::KIND_SIGNAL, "RegisterForRemoteServiceSig")

RegisterForRemoteServiceSig::RegisterForRemoteServiceSig() = default;

void RegisterForRemoteServiceSig::Fill(const std::string& name, int32_t changeEvent, bool useNVRam, int32_t maxServers,
                                       bool autoConnectAllowed)
{
    services.emplace(name, ServiceRegistration{changeEvent, useNVRam, maxServers, autoConnectAllowed});
}

RegisterForRemoteServiceSig::Service RegisterForRemoteServiceSig::takeNextService()
{
    if (services.empty())
        return {"", {0, false, 1, false}};
    // Copied before the erase, which destroys the map's own name and registration.
    Service next{services.begin()->first, services.begin()->second};
    services.erase(services.begin());
    return next;
}
