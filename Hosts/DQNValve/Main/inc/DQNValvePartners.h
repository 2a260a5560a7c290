#pragma once

#include <cstdint>
#include <map>
#include <string>

class ConnectSig;
class DisconnectSig;
class RemoteDqnValvePosSig;
class RemoteValvePositionSig;
class RequestConnectSig;
class ServiceInfoSig;

// The remote partners of the cluster valve's service "DqnValvePos" (at most two) and the valve's one
// connection to the "ValvePath" server of its own module, through which a partner's valve request
// becomes a switch of the module's valve: prepare, then the request once the server is ready, then done
// or error. The first partner's request opens the connection, the last partner leaving closes it.
//
// Used on the thread of the valve's main process.
class DQNValvePartners
{
public:
    static constexpr size_t MAX_PARTNERS = 2;

    DQNValvePartners() = default;
    // Frees the requests still waiting.
    ~DQNValvePartners();
    DQNValvePartners(const DQNValvePartners&) = delete;
    DQNValvePartners& operator=(const DQNValvePartners&) = delete;

    void setRemotePid(int32_t pid) { remotePid = pid; }
    // Takes the request: answered at once, or kept until the connection to "ValvePath" is there.
    void onRequestConnect(RequestConnectSig* request);
    void onConnect(const ConnectSig& answer);
    void onDisconnect(const DisconnectSig& disconnect);
    // A partner's request (own: from the valve's own command, not from a socket).
    void onValveRequest(const RemoteDqnValvePosSig& request, bool own);
    void onServerAnswer(const RemoteValvePositionSig& answer);
    // Chooses the "ValvePath" server of the own module.
    void onServiceInfo(const ServiceInfoSig& info);

private:
    void admit(RequestConnectSig* request);
    void triggerRotaryValveRS(int32_t position);
    void endSwitching(const char* text);
    void sendToServer(int32_t event, int32_t position) const;

    int32_t remotePid = -1;
    uint16_t valvePathConnection = 0;
    std::map<uint16_t, RequestConnectSig*> pendingRequests;
    std::map<uint16_t, std::string> partners;
    int32_t requestedPosition = 0;
    bool switching = false;
    uint32_t switchStart = 0;
    uint32_t switchEnd = 0;
    bool connectRequested = false;
    std::string valvePathServer;
};
