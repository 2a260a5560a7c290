#pragma once

#include <cstdint>
#include <string>

#include "RemoteDirectory.h"
#include "RemoteMessage.h"
#include "RunnableObject.h"

class ConnectSig;
class DisconnectSig;
class IntervalTimer;
class RegServiceSig;
class RegUserSig;
class RemoteBroadcastMessageSig;
class RemoteInstructionSig;
class RemoteShellSig;
class RemoteSig;
class RequestConnectSig;
class VeltoGenericDataSig;
class VeltoGenericNetSig;

// The remote-service broker of one core ("RemoteHandler"): it learns the other broker nodes from the
// bus network management, keeps the local services, users and sockets, asks new nodes for the services
// its users want, opens and closes connections between a client and a provider, and carries remote
// signals and broadcasts as remote messages on bus channel 8.
//
// Threads: the core's main makes, starts and stops it; everything else runs on its own process's
// thread, which alone touches the directory; the callbacks run there too.
class RemoteHandler : public RunnableObject
{
public:
    // Called 2000 ms after the last change of a watched service.
    using ServicesChanged = void (*)();
    // Called when a module starts or stops offering a service.
    using ServiceListChanged = void (*)(const std::string& moduleId, const std::string& serviceName, bool added);

    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 21;
    static constexpr int32_t TIME_BASE_MS = 100;
    // How long the start waits for each further service registration.
    static constexpr int32_t START_WINDOW_MS = 1000;
    static constexpr uint32_t WATCH_MS = 2000;
    // The attribute of the nodes that run a broker.
    static constexpr uint32_t BROKER_ATTRIBUTE = 0x10;

    // Creates the process "RemoteHandler" in the calling block, not yet running. The own module id is
    // the core's product type, ":" and its serial number unless moduleId names another.
    explicit RemoteHandler(const std::string& moduleId = "");
    ~RemoteHandler() override;
    RemoteHandler(const RemoteHandler&) = delete;
    RemoteHandler& operator=(const RemoteHandler&) = delete;

    void Start(int32_t busPid, ServicesChanged servicesChanged, ServiceListChanged serviceListChanged);
    // Kills the process and waits for its end. A point where the caller may be ended.
    void Stop();
    int32_t GetPid() const { return pid; }

    void run() override;
    void sigHandler(SigBase* signal) override;

private:
    // Remote messages from other nodes.
    void onMessage(VeltoGenericDataSig& data);
    void dispatch(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node);
    void onWrapper(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node);
    void onRemoteSignal(const uint8_t* message, size_t length, uint16_t node);
    void onConnectRequest(const uint8_t* message, uint16_t node);
    void onConnectResponse(const uint8_t* message, uint16_t node);
    void onDisconnectMessage(const uint8_t* message, uint16_t node);
    void onServiceRequest(const uint8_t* message, size_t length, uint16_t node);
    void onServiceAnswer(uint16_t rmid, const uint8_t* message, uint16_t node);
    void onServiceAvailableMessage(uint16_t node);
    void onBroadcast(const uint8_t* message, size_t length);
    void onUnknownKind(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node);
    // The socket rsid when it exists and its other end is on node; traced otherwise (none).
    RemoteSocketEntry* socketFrom(uint16_t rsid, uint16_t node, const char* kind);

    // Signals of local processes.
    void sendBroadcast(RemoteBroadcastMessageSig* signal);
    void sendOnSocket(RemoteSig* signal);
    void connect(ConnectSig* signal);
    void connectReply(RequestConnectSig& signal);
    void disconnect(DisconnectSig* signal);
    void onNodeEvent(const VeltoGenericNetSig& event);
    void onServiceAvailable();
    void registerUser(const RegUserSig& signal);
    void registerService(const RegServiceSig& signal);
    void answerInstruction(RemoteInstructionSig* signal);
    void dump(const RemoteShellSig& signal);

    void removeNode(uint16_t node);
    void updateUser(uint32_t user);
    void updateUsersOf(const std::string& serviceName);
    void restartWatch();
    // Sends the message to node (a node number, or every node).
    void send(uint32_t node, const RemoteMessage::Bytes& message);
    // Sends the message to every other module, in list order.
    void sendToOthers(const RemoteMessage::Bytes& message);
    // The socket rsid of a local process's request; traced when there is none.
    const RemoteSocketEntry* localSocket(uint16_t rsid);
    // Both ends of a connection inside this node, and its number.
    void removeConnectionInside(uint16_t rsid);
    void removeSocket(uint16_t rsid, bool releaseNumber);
    void serviceListChanged(const std::string& moduleId, const std::string& serviceName, bool added);

    int32_t pid;
    int32_t busPid = -1;
    RemoteDirectory directory;
    std::string ownModuleId;
    uint16_t localNode = 0;
    IntervalTimer* watchTimer = nullptr;
    ServicesChanged servicesChanged = nullptr;
    ServiceListChanged serviceListCallback = nullptr;
    bool queried = false;
};
