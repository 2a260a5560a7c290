#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "RemoteServerEntry.h"

class ListSignal;
class RemoteSig;
class ServiceInfoSig;
class TotabSignal;

// The administration's record of one client service of its block: the configured servers with the
// connection state of each, the modules that offer the service, and the AUTO mode. It runs the
// connections against the broker, tells the client process when one opens or closes, passes the
// service's remote signals both ways by socket id, and keeps the configured servers in a block of the
// core's non-volatile memory when the client asks for it.
//
// Every operation runs on the administration's thread.
class RemoteClient
{
public:
    static constexpr uint32_t MAX_SERVERS = 5;
    // Bytes of the non-volatile block per server place.
    static constexpr uint32_t NV_BYTES_PER_SERVER = 21;
    // Reply codes of a setup request.
    static constexpr int32_t REPLY_BAD_SERVER = 502;
    static constexpr int32_t REPLY_NO_PLACE = 3612;
    static constexpr int32_t REPLY_IN_USE = 3633;

    // Allocates the non-volatile block when useNVRam; maxServers above 5 panics.
    RemoteClient(uint32_t clientObject, const std::string& serviceName, int32_t changeEvent, bool useNVRam,
                 uint32_t maxServers, int32_t clientPid, int32_t remoteHandlerPid, bool autoConnectAllowed);
    virtual ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    // A setup command: 0 when it went to the client process for approval, else 502, 3612 or 3633.
    int32_t requestNewConnection(TotabSignal* command);
    // The approved setup of server with index; 0.
    int32_t setupNewClient(const std::string& server, int32_t index);
    // Adds the offered modules in AUTO mode and asks the broker for the connections that wait.
    void checkForMyServer();
    // The broker's answer to a connection request; a module that no entry waits for panics.
    void replyConnectionToServer(const std::string& moduleId, uint16_t rsid);
    // The server side ended the connection rsid; whether an entry held it.
    bool infoDisconnectFromServer(uint16_t rsid);
    // Leaves AUTO mode when in it, then removes the server (empty: every one); whether one was removed.
    bool disconnectServer(const std::string& server);
    bool requestDisconnectFromServer(const std::string& server);
    void leaveAutoMode();
    // Takes the modules that offer the service from the broker's list; whether they changed.
    bool updateRemoteServersList(const ServiceInfoSig& info);
    // Passes a remote signal of one of the client's connections on; whether it took the signal.
    bool forwardRemoteMessage(RemoteSig* signal);

    bool isClientReady() const;
    bool isConfigured() const;
    bool isAutoOff() const;
    // A copy of the first entry named server ignoring letter case; an empty entry when none is.
    RemoteServerEntry findConfiguredServer(const std::string& server) const;
    void setClosing() { closing = true; }

    // Turns the stored servers into setup and teardown lines for the parser parserPid.
    void retrieveInfoFromNVRam(int32_t parserPid);
    // The setup and teardown lines of a service's stored text ("<server>:<index>;" per entry); an empty
    // text gives the AUTO setup when autoConnect, else none.
    static std::vector<std::string> replayLines(const std::string& serviceName, const std::string& text,
                                                bool autoConnect);

    // The list lines of the client's configured, missing and offered servers.
    void listConfiguredServers(ListSignal& list, bool withIndex) const;
    void listMissingServers(ListSignal& list, bool withIndex) const;
    void listPossibleServers(ListSignal& list) const;
    // The dump of the client, one text of several lines.
    std::string dumpText() const;

    const std::string& getServiceName() const { return serviceName; }
    uint32_t getClientObject() const { return clientObject; }
    int32_t getChangeEvent() const { return changeEvent; }
    bool isAutoMode() const { return autoMode; }
    const std::list<RemoteServerEntry>& getConfiguredServers() const { return configuredServers; }

    // Whether two names are equal ignoring letter case.
    static bool sameName(const std::string& left, const std::string& right);
    static std::string upper(const std::string& text);

private:
    void initNVRamInfo(int32_t storageClass);
    void refreshMyServersListInNVRam();
    // The stored text of the configured servers, of the whole entries that fit the block.
    std::string storedText() const;
    void sendLine(int32_t parserPid, const std::string& line) const;
    void toClient(class SigBase* signal) const;
    void toBroker(class SigBase* signal) const;
    void sendChangeEvent() const;
    void appendServerLine(ListSignal& list, const RemoteServerEntry& entry, bool withIndex) const;
    std::list<RemoteServerEntry>::iterator findEntry(const std::string& server);

    uint32_t clientObject;
    std::string serviceName;
    int32_t changeEvent;
    bool useNVRam;
    uint32_t maxServers;
    int32_t clientPid;
    int32_t remoteHandlerPid;
    int32_t nvramHandle = 0;
    bool closing = false;
    bool autoConnectAllowed;
    bool autoMode = false;
    int32_t nextAutoIndex = 1;
    std::list<RemoteServerEntry> configuredServers;
    std::map<std::string, int32_t> possibleServers;
};
