/*
 * Decides which remote clients may use a service and tells the event system whether local control
 * or a client has it. Connect requests and disconnects change the client map, while setAccess
 * changes the two permissions. A refused request is remembered, so that the broker hears of the
 * service again once it can be had.
 */
#include "RemoteServiceAccess.h"

#include "DisconnectSig.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "RequestConnectSig.h"
#include "ServiceAvailableSig.h"

RemoteServiceAccess::RemoteServiceAccess(bool multipleClients, int32_t noClientTrigger, int32_t clientTrigger,
                                         int32_t eventNumber)
    : multipleClients(multipleClients), noClientTrigger(noClientTrigger), clientTrigger(clientTrigger),
      eventNumber(eventNumber)
{
}

void RemoteServiceAccess::fire(int32_t trigger) const
{
    if (trigger != 0)
        EventController::sendTrigger(trigger);
}

void RemoteServiceAccess::setAccess(bool local, bool remote)
{
    if (remote && !remoteEnabled)
        reannounce();
    // The clients go before the tests below, and the old localControl is still in place. So if
    // local control stays on, lastClientGone fires the trigger; if it comes on now, the next test
    // does, and it is fired once either way.
    if (!remote && remoteEnabled && !clients.empty())
        disconnectAll();
    if (local && !localControl && clients.empty())
        fire(noClientTrigger);
    if (!local && localControl && !clients.empty())
        fire(clientTrigger);
    localControl = local;
    remoteEnabled = remote;
}

void RemoteServiceAccess::reannounce()
{
    // One announcement answers any number of refusals; without a refusal there is nobody to tell.
    if (!refused || brokerPid < 0)
        return;
    refused = false;
    OSUtil::Send(new ServiceAvailableSig(), brokerPid);
}

void RemoteServiceAccess::onConnectRequest(RequestConnectSig& request)
{
    brokerPid = request.getSender();
    if (!remoteEnabled || (!multipleClients && !clients.empty()))
    {
        refused = true;
        request.refused = 1;
        return;
    }
    if (localControl)
        fire(clientTrigger);
    (void)clients.emplace(request.rsid, request.moduleId);
    if (eventNumber != 0)
        EventController::sendEvent('V', eventNumber, 1);
}

void RemoteServiceAccess::lastClientGone(bool announce)
{
    if (localControl)
        fire(noClientTrigger);
    if (announce)
        reannounce();
    if (eventNumber != 0)
        EventController::sendEvent('V', eventNumber, 0);
}

void RemoteServiceAccess::onDisconnect(const DisconnectSig& signal)
{
    if (clients.erase(signal.rsid) != 0 && clients.empty())
        lastClientGone(remoteEnabled);
}

void RemoteServiceAccess::disconnectAll()
{
    for (const auto& [socket, name] : clients)
        OSUtil::Send(new DisconnectSig(socket), brokerPid);
    clients.clear();
    // Not announced, since remote access is being switched off; an earlier refusal stays noted for
    // the next enabling.
    lastClientGone(false);
}

std::string RemoteServiceAccess::clientNames() const
{
    std::string names;
    // Two clients give "A;B", none gives an empty string.
    const char* separator = "";
    for (const auto& [socket, name] : clients)
    {
        names += separator + name;
        separator = ";";
    }
    return names;
}
