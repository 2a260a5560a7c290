#pragma once

#include <cstdint>
#include <map>
#include <string>

class DisconnectSig;
class RequestConnectSig;

// The admission of remote clients to one of the connector's services: it keeps the connected clients,
// refuses requests while the connector's mode does not offer the service or while a single-client
// service is taken, announces the service again after a refusal, and tells the event controller when
// local control meets or loses a remote client.
//
// Used on the connector process's thread only.
class RemoteServiceAccess
{
public:
    // Triggers and the event number are 0 for none.
    RemoteServiceAccess(bool multipleClients, int32_t noClientTrigger, int32_t clientTrigger, int32_t eventNumber);
    virtual ~RemoteServiceAccess() = default;

    void setAccess(bool localControl, bool remoteEnabled);
    // Accepts the request or sets its refusal flag; the caller returns it to the broker.
    void onConnectRequest(RequestConnectSig& request);
    void onDisconnect(const DisconnectSig& signal);
    // Closes every client's connection through the broker.
    void disconnectAll();

    // The client names in socket order, joined by ";".
    std::string clientNames() const;
    bool isClient(uint16_t socket) const { return clients.count(socket) != 0; }
    bool hasClients() const { return !clients.empty(); }
    bool localControlFree() const { return localControl && clients.empty(); }
    // The sockets in socket order.
    const std::map<uint16_t, std::string>& clientSockets() const { return clients; }

private:
    void reannounce();
    void fire(int32_t trigger) const;
    // The no-client trigger and event; with announce, the service is offered again to a refused client.
    void lastClientGone(bool announce);

    bool multipleClients;
    int32_t noClientTrigger;
    int32_t clientTrigger;
    int32_t eventNumber;
    bool localControl = false;
    bool remoteEnabled = false;
    std::map<uint16_t, std::string> clients;
    int32_t brokerPid = -1;
    bool refused = false;
};
