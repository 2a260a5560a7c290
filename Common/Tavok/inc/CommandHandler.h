#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>

#include "HandlerRegistry.h"
#include "MessageBuffer.h"
#include "RunnableObject.h"
#include "SocketNumberPool.h"

class AllocCuSig;
class ControllerRecord;
class IntervalTimer;
class ModuleRecord;
class NetworkSig;
class RedcardSig;
class RegCuSig;
class RegSocketSig;
class ShellSig;
class TakenDownSig;
class TavokEventRegSig;
class TavokSig;
class TavokSocket;
class TraceScope;
class TimeOverSignal;
class UnregCuSig;
class UnregSocketSig;

// The command handler of the protocol stack (process "TavokHandler"): it gives controllers their
// connections and control sockets, runs the control messages that arrive on them or come from other
// nodes of the bus, keeps the registries of controllers, modules and kinds of command unit, and reports
// its status through an installable callback.
//
// Its operations are grouped by concern, one source file each: the process and its signal routing
// (CommandHandler.cpp), the control-socket routing (CommandHandlerRouting.cpp), the control requests
// (CommandHandlerRequests.cpp), controller connections and registrations (CommandHandlerConnections.cpp),
// the timers (CommandHandlerTimers.cpp), network events (CommandHandlerNetwork.cpp), modules and
// hosts (CommandHandlerModules.cpp), descriptors (CommandHandlerDescriptors.cpp), the configuration-change event (CommandHandlerConfigChange.cpp),
// the opening and closing of command units (CommandHandlerOpen.cpp), the units closed when the core is
// taken down (CommandHandlerTakeDown.cpp), the socket list and scrambling
// (CommandHandlerSocketList.cpp) and the shell lists (CommandHandlerShell.cpp).
//
// Threads: the owner of the stack makes it and sets it up before its process starts; from then on
// everything runs in the handler's process, except setActive and the transport pids, which the owner
// writes while the process runs (atomics).
class CommandHandler : public RunnableObject
{
public:
    // Sources of a socket id: the kinds of connection.
    enum Source : uint8_t
    {
        SOURCE_CAN = 0,
        SOURCE_LAN = 1,
        SOURCE_SER = 2,
        SOURCE_DAV = 3,
        SOURCE_LOC = 4,
    };
    static constexpr int SOURCE_COUNT = 5;

    // Why a controller's connection ends.
    enum DisconnectReason : int32_t
    {
        DISCONNECT_COMMAND = 0,
        DISCONNECT_RESET = 1,
        DISCONNECT_TIMEOUT = 2,
        DISCONNECT_REDCARD = 3,
    };

    // A status line: the tag ("COM0" to "COM4") and the time-stamped text.
    using StatusCallback = void (*)(const char* tag, const std::string& line);

    CommandHandler();
    ~CommandHandler() override;

    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

    // Installs the callback of reportStatus for the whole program (null: none).
    static void setStatusCallback(StatusCallback callback);
    void reportStatus(const char* tag, const std::string& text) const;
    // Lets the module's indicator blink, when the process "LEDHandler" exists.
    void identifyModule() const;

    void setDispatcher(int32_t pid) { dispatcherPid = pid; }
    void setTransports(int32_t busPid, int32_t lanPid, int32_t rs232Pid, int32_t davPid, int32_t localPid);
    void setActive(bool value) { active = value; }
    bool isActive() const { return active; }
    // The transport process of a source; -1 for a source above 4.
    int32_t transportPid(uint8_t source) const;

    static const char* sourceName(int32_t source);
    static const char* nodeTypeName(int32_t type);
    // The names of the set attribute bits joined by "|".
    static std::string attributeText(uint16_t attributes);
    // Bits 11 to 15 of a socket number (31 for a local number).
    static uint8_t socketBlock(uint16_t number) { return static_cast<uint8_t>(number >> 11); }

    // The registries, to be filled by the owner only before the process starts (tests).
    HandlerRegistry& getRegistry() { return registry; }

private:
    // ---- Control-socket routing ----
    void handleControlUnit(TavokSig* unit);
    void handleRequest(TavokSig* request);
    void handleResponse(TavokSig* response);
    // The reply in the message buffer, without its trailer, through the dispatcher to the socket.
    void sendReply(uint32_t sid);
    // The whole message buffer, trailer included, to the bus transport.
    void sendToNode(uint32_t sid);
    void reportWrongSocket(TavokSig* unit);

    // ---- Control requests: runs the one in the message buffer; clears reply when nothing is to be
    // sent back from here ----
    void runRequest(uint8_t code, TavokSig* request, bool forwardForm, bool& reply);
    void handleVersion(const TavokSig* request);
    void handleUnknownCommand(uint8_t code, const TavokSig* request, bool forwardForm);

    // ---- Controller connections and registrations ----
    void handleRedcard(RedcardSig* signal);
    void disconnectController(uint8_t source, uint8_t node, int32_t reason);
    void registerCu(RegCuSig* signal);
    void unregisterCu(UnregCuSig* signal);
    void subscribeEvents(TavokEventRegSig* signal);
    void socketRegistered(RegSocketSig* signal);
    void socketUnregistered(UnregSocketSig* signal);
    void dumpLists(ShellSig* signal);

    // The socket id of a socket number on a controller's connection.
    static uint32_t controllerSid(uint16_t number, int32_t source, uint8_t node);
    // The connected (not disconnected) controller of a connection; none when there is none.
    ControllerRecord* connectedController(int32_t source, uint8_t node) const;
    // A connection event to every subscriber, in order of subscription.
    void sendToSubscribers(int32_t kind, int32_t cid) const;
    // One step of the indicator that blinks while controllers are connected.
    static void toggleConnectionLed();

    // ---- Timers ----
    void handleTimer(TimeOverSignal* signal);
    // Once a second: heartbeats to quiet controllers, the time-out of silent ones.
    void heartbeatTick();
    // A flow-control frame that grants nothing to the controller's first control socket.
    void sendHeartbeat(const ControllerRecord& controller) const;

    // ---- Controllers ----
    void handleController(const TavokSig* request);
    void handleHeartbeat(const TavokSig* request, bool forwardForm, bool& reply);

    // ---- Network events ----
    void handleNetworkEvent(NetworkSig* signal);

    // ---- Modules and hosts ----
    // A network event of a module (master or slave) or of this module's own node.
    void handleModuleEvent(const NetworkSig& event);
    void requestModuleDescription(uint8_t node);
    // The FIRST_MOD_DESC answer in the message buffer, after its command byte.
    void handleFirstModDescAnswer(uint8_t node);
    void handleModIdentification(const TavokSig* request, bool forwardForm, bool& reply);
    // Announcements of another module's handler (forward form) only.
    void handleNewHost(const TavokSig* request, bool& reply);
    // Reads slave node, type and serial of a NEW_HOST or REMOVED_HOST message; a wrong one is traced
    // and reported on COM4 under the command's names.
    bool readHostMessage(const char* command, const char* report, unsigned host, uint8_t& slave, std::string& type,
                         std::string& serial);
    void handleRemovedHost(const TavokSig* request, bool& reply);
    // The request in hand, with the controller id appended, to the node that serves the module; traced
    // as the request of that name in the scope.
    void forwardRequest(const ModuleRecord& module, const TavokSig* request, bool& reply, TraceScope& scope,
                        const char* name);
    void removeModuleWithSlaves(uint8_t node);
    void removeSlaveModule(uint8_t node);
    // The status line of a module that leaves the list; the record is then removed and deleted.
    void dropModule(ModuleRecord* module);
    // A fault of the network that a peer caused: traced in the scope, reported under "COM4", ignored.
    void reportNetworkFault(TraceScope& scope, const std::string& text);

    // ---- Descriptors ----
    // The walks through the module list: FIRST_MOD_DESC, NEXT_MOD_DESC, FIRST_SLAVE_DESC, NEXT_SLAVE_DESC.
    void handleModuleDescription(uint8_t code, const TavokSig* request, bool forwardForm);
    // FIRST_CU_DESC, NEXT_CU_DESC and SPECIFIC_CU_DESC, for this module or sent on to another.
    void handleCuDescription(uint8_t code, const TavokSig* request, bool forwardForm, bool& reply);
    // ERROR with the code, and its trace: the request's name, its cid and the text.
    void descriptorError(uint16_t error, const char* name, const TavokSig* request, bool forwardForm,
                         const std::string& text);

    // ---- Configuration-change event ----
    void startConfigChangeTimer();
    void sendConfigChange();

    // ---- Opening and closing command units ----
    void handleOpen(const TavokSig* request, bool forwardForm, bool& reply);
    void handleAllocCuReply(AllocCuSig* signal);
    // The dispatcher returned the socket of an OPEN (pending in pendingOpens): the OPEN is answered.
    void finishOpen(AllocCuSig* signal, TavokSocket* socket, bool registered);
    // The OPEN answer in the message buffer to whoever asked: the controller or the forwarding node.
    void sendOpenAnswer(const AllocCuSig& signal);
    // ERROR for an OPEN that the handler could not complete: the code, the command and own
    // type, serial and command-unit name.
    void buildOpenError(uint16_t errorCode, const std::string& name);
    // The OPEN answer of a serving node, its command byte read; the controller holds the new socket.
    void handleOpenAnswer(const TavokSig* answer, ControllerRecord& controller);
    // An ERROR in answer form; whether it answers an OPEN, so that it goes to the open socket.
    bool handleErrorAnswer(const TavokSig* answer);
    void handleClose(const TavokSig* request, bool forwardForm, bool& reply);
    void handleForwardedClose(const TavokSig* request);
    void handleRemovedCu(const TavokSig* request);
    // Takes the socket of a closed number out of the dispatcher.
    void unregisterSocket(uint32_t sid, int32_t reason);

    // ---- Units closed when the core is taken down ----
    // Every socket that this handler serves for a controller of another node leaves the dispatcher.
    void handleTakeDown(TakenDownSig* signal);
    // REMOVED_CU to the node of the controller of a served socket that has left the dispatcher.
    void announceRemovedCu(const TavokSocket& socket);

    // ---- Socket list and scrambling ----
    void handleOpenSockets(uint8_t code, const TavokSig* request, bool& reply);
    void handleObfuscation(const TavokSig* request, bool& reply);

    std::atomic<int32_t> transportPids[SOURCE_COUNT];
    int32_t dispatcherPid = -1;
    IntervalTimer* heartbeatTimer = nullptr;
    IntervalTimer* configChangeTimer = nullptr;
    std::string moduleType;
    std::string serialNumber;
    std::string version;
    uint8_t ownNode = 0;
    // The nodes asked for their module description that have not answered yet.
    std::bitset<256> askedNodes;
    std::atomic<bool> active{false};
    HandlerRegistry registry;
    SocketNumberPool pool{0};
    MessageBuffer messageBuffer;
    // The accepted OPENs whose socket the dispatcher has not returned yet, by socket; the handler owns
    // the signals.
    std::map<const TavokSocket*, AllocCuSig*> pendingOpens;
};
