/*
 * Runs each configured server through its connection states. A setup is first checked and sent to
 * the client process, and only setupNewClient adds the entry to configuredServers.
 * checkForMyServer then sends a ConnectSig for each waiting entry whose module is in
 * possibleServers, and replyConnectionToServer turns the answer into a connection, a renewed wait
 * or a removal. Disconnects come from the server side through infoDisconnectFromServer or from a
 * command through requestDisconnectFromServer. In AUTO mode the entries follow the offered
 * modules, and changes to them are not stored.
 */
#include "RemoteClient.h"

#include "Assertion.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteClientTrace.h"
#include "RemoteSig.h"
#include "ServiceInfoSig.h"
#include "SigConsumer.h"
#include "TotabSignal.h"
#include "VersionInfo.h"

#include <algorithm>
#include <cctype>

TraceScope remoteClientScope("RemoteClient");

namespace
{
constexpr int32_t EVENT_TYPE = 'V';
}  // namespace

RemoteClient::RemoteClient(uint32_t clientObject, const std::string& serviceName, int32_t changeEvent, bool useNVRam,
                           uint32_t maxServers, int32_t clientPid, int32_t remoteHandlerPid, bool autoConnectAllowed)
    : clientObject(clientObject), serviceName(serviceName), changeEvent(changeEvent), useNVRam(useNVRam),
      maxServers(maxServers), clientPid(clientPid), remoteHandlerPid(remoteHandlerPid),
      autoConnectAllowed(autoConnectAllowed)
{
    // The parameter hides the member of the same name, so the clamp needs this->; it matters only
    // where PANIC returns.
    if (maxServers > MAX_SERVERS)
    {
        PANIC("RemoteClient::RemoteClient(): maxServers > 5");
        this->maxServers = MAX_SERVERS;
    }
    initNVRamInfo(0);
}

RemoteClient::~RemoteClient() = default;

std::string RemoteClient::upper(const std::string& text)
{
    std::string result = text;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool RemoteClient::sameName(const std::string& left, const std::string& right)
{
    return upper(left) == upper(right);
}

// Answers for clients that accept AUTO only; for others it is false even with servers in the list.
// A list holding just AUTO_OFF counts as not configured, so a new AUTO setup passes, while one
// module in the list makes it fail with 3633.
bool RemoteClient::isConfigured() const
{
    if (!autoConnectAllowed)
        return false;
    if (autoMode)
        return true;
    return !configuredServers.empty() && configuredServers.front().moduleId != RemoteServerEntry::AUTO_OFF;
}

bool RemoteClient::isAutoOff() const
{
    // Looking at the front is enough: the marker is added only to an empty list, and
    // setupNewClient takes it out before adding an entry.
    return autoConnectAllowed && !configuredServers.empty() &&
           configuredServers.front().moduleId == RemoteServerEntry::AUTO_OFF;
}

RemoteServerEntry RemoteClient::findConfiguredServer(const std::string& server) const
{
    for (const RemoteServerEntry& entry : configuredServers)
        if (sameName(entry.moduleId, server))
            return entry;
    return {};
}

std::list<RemoteServerEntry>::iterator RemoteClient::findEntry(const std::string& server)
{
    return std::find_if(configuredServers.begin(), configuredServers.end(),
                        [&](const RemoteServerEntry& entry) { return sameName(entry.moduleId, server); });
}

// Checks only; the list stays as it is until the approved setup comes back through setupNewClient.
// On 0 the command has been sent on to the client process and the caller must not use it again, on
// another code the caller still has it.
int32_t RemoteClient::requestNewConnection(TotabSignal* command)
{
    TRACE_FLOW(remoteClientScope);
    const std::string server = command->getStr(1, 0);
    const int32_t index = command->hasArg(2) ? command->getInt(2, 0) : 1;
    // The comparison is exact, so "auto" in lower case is treated as a module id.
    if (server == RemoteServerEntry::AUTO)
    {
        if (!autoConnectAllowed)
            return REPLY_BAD_SERVER;
        if (isConfigured())
            return REPLY_IN_USE;
    }
    else
    {
        if (autoMode)
            return REPLY_IN_USE;
        if (!VersionInfo::IsValidModuleId(server))
            return REPLY_BAD_SERVER;
        // Tested before the number of places, so repeating a configured server gives 3633 even
        // when the list is full. An entry with a pending disconnect still counts as in use.
        if (findEntry(server) != configuredServers.end())
        {
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestNewConnection( service " << serviceName << ", server " << server
                                                                         << "): already in use!");
            return REPLY_IN_USE;
        }
        if (configuredServers.size() >= maxServers)
        {
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestNewConnection( service " << serviceName
                                                                         << "): no more new connections possible!");
            return REPLY_NO_PLACE;
        }
    }
    TRACE_STREAM(remoteClientScope, 1,
                 "RemoteClient::requestNewConnection( service " << serviceName << "): OK to connected to "
                                                                 << upper(server) << " as #" << index);
    toClient(command);
    return 0;
}

int32_t RemoteClient::setupNewClient(const std::string& server, int32_t index)
{
    TRACE_FLOW(remoteClientScope);
    TRACE_STREAM(remoteClientScope, 1, "RemoteClient::setupNewClient(): " << server << " - " << serviceName);
    // The marker stands for a list emptied on purpose. Left at the front, it would make isAutoOff
    // answer true although a server is configured.
    if (isAutoOff())
        configuredServers.pop_front();
    const bool automatic = server == RemoteServerEntry::AUTO;
    // The AUTO entry is no module to connect to. As NOT_CONNECTED it is passed over by
    // checkForMyServer and does not hold back isClientReady.
    configuredServers.push_back({upper(server), index, 0,
                                 automatic ? RemoteServerEntry::NOT_CONNECTED : RemoteServerEntry::CONNECT_REQUESTED});
    // Has to come before autoMode is set: this way the AUTO entry itself gets stored, while the
    // entries that AUTO mode adds later do not.
    if (!autoMode && useNVRam)
        refreshMyServersListInNVRam();
    if (automatic)
        autoMode = true;
    checkForMyServer();
    return 0;
}

void RemoteClient::checkForMyServer()
{
    TRACE_FLOW(remoteClientScope);
    if (autoMode)
    {
        for (const auto& [moduleId, position] : possibleServers)
        {
            if (findEntry(moduleId) != configuredServers.end())
                continue;
            // The index only counts up here: two offered modules get 1 and 2 in map order, and one
            // that is dropped and added again gets 3, not its former index.
            configuredServers.push_back({upper(moduleId), nextAutoIndex++, 0, RemoteServerEntry::CONNECT_REQUESTED});
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::checkForMyServer(): AutoConnect " << serviceName << " to "
                                                                          << configuredServers.back().moduleId);
        }
    }
    for (RemoteServerEntry& entry : configuredServers)
    {
        // Entries already asked for or connected are passed over, so this method can run after any
        // change without sending a second ConnectSig.
        if (entry.status != RemoteServerEntry::CONNECT_REQUESTED)
            continue;
        for (const auto& [moduleId, position] : possibleServers)
        {
            // An entry asks once; the broker's answer decides what follows.
            if (entry.status != RemoteServerEntry::CONNECT_REQUESTED || !sameName(moduleId, entry.moduleId))
                continue;
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::checkForMyServer(): send ConnectSig for " << serviceName << " to "
                                                                                  << entry.moduleId);
            toBroker(new ConnectSig(serviceName, entry.moduleId));
            entry.status = RemoteServerEntry::CONNECT_SIG_SENT;
        }
    }
}

void RemoteClient::replyConnectionToServer(const std::string& moduleId, uint16_t rsid)
{
    TRACE_FLOW(remoteClientScope);
    // The name alone is not enough; a request must be outstanding. A second answer for the same
    // module finds its entry CONNECTED or back at CONNECT_REQUESTED and ends in the panic.
    auto entry = std::find_if(configuredServers.begin(), configuredServers.end(), [&](const RemoteServerEntry& e) {
        return sameName(e.moduleId, moduleId) && e.rsid == 0 &&
               (e.status == RemoteServerEntry::CONNECT_SIG_SENT || e.status == RemoteServerEntry::PENDING_DISCONNECT);
    });
    if (entry == configuredServers.end())
    {
        PANIC(("RemoteClient::replyConnectionToServer() : wrong server " + moduleId + " for " + serviceName).c_str());
        return;
    }
    if (entry->status == RemoteServerEntry::PENDING_DISCONNECT)
    {
        // The broker opened a connection that is no longer wanted, and only now is its socket id
        // known, so it is closed here. With rsid 0 the request was refused and there is nothing to
        // close.
        if (rsid != 0)
            toBroker(new DisconnectSig(rsid));
        configuredServers.erase(entry);
        // The client was never told of an open connection, so it gets the change event instead of
        // a RemoteClientClosedSig.
        sendChangeEvent();
        // With the old entry gone, a module that is still offered is added afresh and requested
        // again.
        if (autoMode)
            checkForMyServer();
        return;
    }
    if (rsid == 0)
    {
        // A refusal is not final: the entry waits, and the next checkForMyServer that finds the
        // module offered asks again, for example after a changed server list.
        entry->status = RemoteServerEntry::CONNECT_REQUESTED;
        TRACE_STREAM(remoteClientScope, 1,
                     "RemoteClient::replyConnectionToServer() " << serviceName << " refused by " << moduleId);
        return;
    }
    // From here on forwardRemoteMessage finds the entry by this id and passes signals of the
    // connection.
    entry->rsid = rsid;
    entry->status = RemoteServerEntry::CONNECTED;
    TRACE_STREAM(remoteClientScope, 1,
                 "RemoteClient::replyConnectionToServer() " << serviceName << " " << entry->moduleId << " RSId: "
                                                            << std::hex << rsid);
    toClient(new RemoteClientOpenSig(serviceName, entry->moduleId, entry->index, rsid, remoteHandlerPid));
}

bool RemoteClient::infoDisconnectFromServer(uint16_t rsid)
{
    TRACE_FLOW(remoteClientScope);
    bool found = false;
    for (auto entry = configuredServers.begin(); entry != configuredServers.end();)
    {
        if (entry->rsid != rsid)
        {
            ++entry;
            continue;
        }
        TRACE_STREAM(remoteClientScope, 1,
                     "RemoteClient::infoDisconnectFromServer(): " << serviceName << " " << entry->moduleId);
        found = true;
        // An AUTO entry goes with its connection and is added again by a later checkForMyServer if
        // the module is still offered. A server set up by name stays and waits, which makes
        // isClientReady false until it is connected again.
        if (autoMode)
            entry = configuredServers.erase(entry);
        else
        {
            entry->status = RemoteServerEntry::CONNECT_REQUESTED;
            entry->rsid = 0;
            ++entry;
        }
        // Uses the parameter, because the entry's own rsid has been cleared or the entry erased by
        // now.
        if (!closing)
            toClient(new RemoteClientClosedSig(serviceName, rsid));
    }
    return found;
}

bool RemoteClient::requestDisconnectFromServer(const std::string& server)
{
    TRACE_FLOW(remoteClientScope);
    bool removed = false;
    for (auto entry = configuredServers.begin(); entry != configuredServers.end();)
    {
        // An empty name matches every entry.
        if (!server.empty() && !sameName(entry->moduleId, server))
        {
            ++entry;
            continue;
        }
        bool remove = true;
        switch (entry->status)
        {
        case RemoteServerEntry::CONNECT_REQUESTED:
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestDisconnectFromServer(): " << serviceName << ", clear server "
                                                                         << entry->moduleId);
            break;
        case RemoteServerEntry::CONNECT_SIG_SENT:
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestDisconnectFromServer(): " << serviceName << ", discard request to server "
                                                                         << entry->moduleId);
            // No socket id is known yet, so there is nothing to disconnect. The entry has to stay
            // for replyConnectionToServer, which closes the connection and erases it when the
            // answer arrives; until then it does not count as removed.
            entry->status = RemoteServerEntry::PENDING_DISCONNECT;
            remove = false;
            break;
        case RemoteServerEntry::CONNECTED:
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestDisconnectFromServer(): " << serviceName << " " << entry->moduleId);
            // While closing, the entry is dropped without telling the broker or the client.
            if (!closing)
            {
                toBroker(new DisconnectSig(entry->rsid));
                toClient(new RemoteClientClosedSig(serviceName, entry->rsid));
            }
            break;
        case RemoteServerEntry::PENDING_DISCONNECT:
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::requestDisconnectFromServer(): " << serviceName << " pending disconnect "
                                                                         << entry->moduleId);
            remove = false;
            break;
        // The AUTO and AUTO_OFF entries end up here and are removed without any signal, as they
        // have no connection.
        default:
            break;
        }
        if (remove)
        {
            entry = configuredServers.erase(entry);
            removed = true;
        }
        else
            ++entry;
    }
    // Must precede the AUTO_OFF marker below, which would make the list non-empty and suppress the
    // message that no server is left.
    if (configuredServers.empty() && !closing)
        toClient(new RemoteClientClosedSig(serviceName, 0));
    if (!autoMode && useNVRam)
    {
        // An empty stored text is replayed as an AUTO setup when AUTO is accepted. The marker
        // keeps a deliberately emptied list from coming back in AUTO mode.
        if (autoConnectAllowed && configuredServers.empty())
            configuredServers.push_back({RemoteServerEntry::AUTO_OFF, 1, 0, RemoteServerEntry::NOT_CONNECTED});
        refreshMyServersListInNVRam();
    }
    return removed;
}

void RemoteClient::leaveAutoMode()
{
    (void)requestDisconnectFromServer("");
    // Cleared only after the removal, so that pass neither adds the AUTO_OFF marker nor stores the
    // list.
    autoMode = false;
}

bool RemoteClient::disconnectServer(const std::string& server)
{
    if (autoMode)
        leaveAutoMode();
    // After leaving AUTO mode this second pass runs with autoMode false, so it is the one that
    // adds the marker to an emptied list and stores it.
    return requestDisconnectFromServer(server);
}

bool RemoteClient::updateRemoteServersList(const ServiceInfoSig& info)
{
    TRACE_FLOW(remoteClientScope);
    std::map<std::string, int32_t> offered;
    const size_t count = info.countModules(serviceName);
    // A module listed twice gives one entry with its last position.
    for (size_t i = 0; i < count; ++i)
        offered[info.moduleId(serviceName, i)] = static_cast<int32_t>(i);
    bool changed = offered.size() != possibleServers.size();
    // Both maps are sorted and, once the sizes are found equal, can be walked in step without
    // before running past its end. {A, B} against {A, C} is a change; a different position alone
    // is not.
    for (auto now = offered.begin(), before = possibleServers.begin(); !changed && now != offered.end(); ++now, ++before)
        changed = !sameName(now->first, before->first);
    if (!changed)
        return false;
    // Has to be replaced before checkForMyServer, which looks for the modules in possibleServers.
    possibleServers = offered;
    TRACE_STREAM(remoteClientScope, 1,
                 "RemoteClient::updateRemoteServersList(): " << serviceName << " # servers: " << possibleServers.size());
    checkForMyServer();
    return true;
}

bool RemoteClient::forwardRemoteMessage(RemoteSig* signal)
{
    const bool held = std::any_of(configuredServers.begin(), configuredServers.end(),
                                  [&](const RemoteServerEntry& entry) { return entry.rsid == signal->rsid; });
    // The signal is left untouched, so the caller still has it and can offer it to another client.
    if (!held)
        return false;
    // The sender decides the direction: what the broker sent goes to the client, and a signal from
    // any other sender goes to the broker.
    if (signal->getSender() == remoteHandlerPid)
    {
        TRACE_STREAM(remoteClientScope, 1,
                     "RemoteClient::forwardRemoteMessage(): from RemoteHandler "
                         << static_cast<uint32_t>(remoteHandlerPid) << " to Client " << static_cast<uint32_t>(clientPid));
        toClient(signal);
    }
    else
    {
        TRACE_STREAM(remoteClientScope, 1,
                     "RemoteClient::forwardRemoteMessage(): from Client "
                         << static_cast<uint32_t>(clientPid) << " to RemoteHandler "
                         << static_cast<uint32_t>(remoteHandlerPid));
        toBroker(signal);
    }
    return true;
}

// Only entries waiting for a module or for the broker's answer hold readiness back. An empty list,
// the AUTO markers and a pending disconnect count as ready.
bool RemoteClient::isClientReady() const
{
    const bool ready = std::none_of(configuredServers.begin(), configuredServers.end(), [](const RemoteServerEntry& e) {
        return e.status == RemoteServerEntry::CONNECT_REQUESTED || e.status == RemoteServerEntry::CONNECT_SIG_SENT;
    });
    TRACE_STREAM(remoteClientScope, 1,
                 "RemoteClient::isClientReady(): " << serviceName << " " << (ready ? "Ready" : "NotReady"));
    return ready;
}

void RemoteClient::toClient(SigBase* signal) const
{
    // The handle names the handler object inside the client process that is to consume the signal.
    // It has to be set before the send, after which the signal belongs to the receiver.
    signal->setConsumer(SigConsumer::fromHandle(clientObject));
    OSUtil::Send(signal, clientPid);
}

void RemoteClient::toBroker(SigBase* signal) const
{
    OSUtil::Send(signal, remoteHandlerPid);
}

void RemoteClient::sendChangeEvent() const
{
    EventController::sendEvent(EVENT_TYPE, changeEvent, 0);
}
