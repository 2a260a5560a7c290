#include "CommandHandler.h"

#include <atomic>
#include <memory>
#include <sstream>

#include "AllocCuSig.h"
#include "CommandHandlerTrace.h"
#include "ControllerRecord.h"
#include "CuKindRecord.h"
#include "HostPostIndicator.h"
#include "LocalSocket.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TavokEventRegSig.h"
#include "TavokEventSig.h"
#include "TavokSig.h"
#include "TavokSocket.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"

namespace
{
constexpr uint32_t HEARTBEAT_INTERVAL_MS = 1000;
constexpr uint8_t CONTROL_SOCKET_COUNT = 3;
constexpr const char* CONTROL_SOCKET_NAMES[CONTROL_SOCKET_COUNT] = {"TAVOK_CF", "TAVOK_EV", "TAVOK_OP"};
// Out- and in-buffers of the control sockets: a controller only receives on "TAVOK_EV".
constexpr uint8_t CONTROL_OUT_BUFFERS = 255;
constexpr uint8_t CONTROL_IN_BUFFERS[CONTROL_SOCKET_COUNT] = {1, 0, 1};
constexpr uint16_t CONNECTION_ANSWER_SIZE = 8;
// The unregistration reason of the sockets of a controller that has been disconnected.
constexpr int32_t REASON_DISCONNECTED = 1;

// Reasons of a disconnect as the status report names them; nothing for a DISCONNECT command.
const char* disconnectReasonText(int32_t reason)
{
    switch (reason)
    {
    case CommandHandler::DISCONNECT_RESET:
        return ", reset";
    case CommandHandler::DISCONNECT_TIMEOUT:
        return ", timeout";
    case CommandHandler::DISCONNECT_REDCARD:
        return ", redcard";
    default:
        return "";
    }
}

void putBigEndian(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

std::string hexText(uint16_t number)
{
    std::ostringstream text;
    text << std::hex << number;
    return text.str();
}

// The indicator's state machine is shared by every handler of the program.
std::atomic<int> connectionLedCounter{-1};
}  // namespace

uint32_t CommandHandler::controllerSid(uint16_t number, int32_t source, uint8_t node)
{
    return static_cast<uint32_t>(number) << 16 | static_cast<uint32_t>(node) << 8 | static_cast<uint8_t>(source);
}

ControllerRecord* CommandHandler::connectedController(int32_t source, uint8_t node) const
{
    for (size_t index = 0; index < registry.controllerCount(); ++index)
    {
        ControllerRecord* controller = registry.controllerAt(index);
        if (!controller->isDisconnected() && controller->getSource() == source && controller->getNode() == node)
            return controller;
    }
    return nullptr;
}

void CommandHandler::sendToSubscribers(int32_t kind, int32_t cid) const
{
    for (size_t index = 0; index < registry.subscriberCount(); ++index)
    {
        auto* event = new TavokEventSig();
        event->setKind(kind);
        event->setCid(cid);
        OSUtil::Send(event, registry.subscriberAt(index));
    }
}

void CommandHandler::handleRedcard(RedcardSig* signal)
{
    SignalHandle<RedcardSig> redcard(signal);
    const int32_t source = redcard->getSource();
    const uint8_t node = redcard->getNode();
    if (!active)
    {
        TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, connection request rejected, source " << sourceName(source)
                                                                                              << ", node " << unsigned{node});
        return;
    }
    if (connectedController(source, node) != nullptr)
    {
        TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, redcard from connected controller");
        disconnectController(static_cast<uint8_t>(source), node, DISCONNECT_REDCARD);
    }
    uint16_t numbers[CONTROL_SOCKET_COUNT];
    bool complete = true;
    for (uint16_t& number : numbers)
    {
        number = pool.allocLocal();
        complete = complete && number != SocketNumberPool::NONE;
    }
    if (!complete)
    {
        TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, couldn't install control sockets");
        for (uint16_t number : numbers)
        {
            if (number != SocketNumberPool::NONE)
                pool.free(number);
        }
        return;
    }
    int32_t cid = 0;
    do
        cid = static_cast<int32_t>(OSUtil::GetMsTicks() & 0xFFFF);
    while (!registry.isCidFree(cid));
    auto* controller = new ControllerRecord(cid, source, node);
    registry.addController(controller);
    const int32_t self = OSUtil::GetCurrentPid();
    for (uint8_t index = 0; index < CONTROL_SOCKET_COUNT; ++index)
    {
        auto* socket = new LocalSocket(CONTROL_OUT_BUFFERS, CONTROL_IN_BUFFERS[index], true);
        socket->setName(moduleType + ":" + serialNumber + ":" + CONTROL_SOCKET_NAMES[index]);
        socket->setCid(cid);
        socket->setPids(transportPid(static_cast<uint8_t>(source)), self);
        const uint32_t sid = controllerSid(numbers[index], source, node);
        socket->setSids(sid, sid);
        socket->attachController(controller);
        auto* registration = new RegSocketSig();
        registration->setSocket(socket);
        OSUtil::Send(registration, dispatcherPid);
        controller->addSocket(numbers[index]);
    }
    auto* answer = new TavokSig();
    auto* bytes = new uint8_t[CONNECTION_ANSWER_SIZE];
    putBigEndian(bytes, TavokSig::SOCKET_FLOW);
    for (uint8_t index = 0; index < CONTROL_SOCKET_COUNT; ++index)
        putBigEndian(bytes + 2 + 2 * index, numbers[index]);
    answer->setData(bytes, CONNECTION_ANSWER_SIZE, true);
    answer->setSid(controllerSid(TavokSig::SOCKET_FLOW, source, node));
    TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, REDCARD, cid " << cid << ", source " << sourceName(source)
                                                                    << ", node " << unsigned{node} << ", config socket 0x"
                                                                    << hexText(numbers[0]) << ", event socket 0x"
                                                                    << hexText(numbers[1]) << ", open socket 0x"
                                                                    << hexText(numbers[2]));
    reportStatus("COM0", "connected, cid " + std::to_string(cid) + ", source " + sourceName(source) + ", node " +
                             std::to_string(node));
    if (registry.controllerCount() == 1)
    {
        heartbeatTimer = OSUtil::SetTimer(HEARTBEAT_INTERVAL_MS, 0, -1, nullptr);
        TRACE_STREAM(timerScope(), 1, "TavokCmdTmr, started heartbeat timer, id " << static_cast<const void*>(heartbeatTimer));
    }
    sendToSubscribers(TavokEventSig::CONNECTED, cid);
    // The answer goes last: once the controller has it, the connection is complete here.
    OSUtil::Send(answer, transportPid(static_cast<uint8_t>(source)));
}

void CommandHandler::disconnectController(uint8_t source, uint8_t node, int32_t reason)
{
    ControllerRecord* controller = connectedController(source, node);
    if (controller == nullptr)
        return;
    const int32_t cid = controller->getCid();
    TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, DISCONNECT, cid " << cid);
    reportStatus("COM0", "disconnected, cid " + std::to_string(cid) + disconnectReasonText(reason));
    for (uint16_t number : controller->getSockets())
    {
        const uint32_t sid = controllerSid(number, source, node);
        auto* unregistration = new UnregSocketSig();
        unregistration->setSid(sid);
        unregistration->setReason(REASON_DISCONNECTED);
        OSUtil::Send(unregistration, dispatcherPid);
        if (socketBlock(number) == SocketNumberPool::LOCAL_BLOCK)
            reportStatus("COM2", "closed CU, local, cid " + std::to_string(cid) + ", sid 0x" + sidText(sid));
    }
    // A new connection from the same source and node must not be taken for this one.
    controller->setDisconnected();
    controller->setNode(0xFF);
    sendToSubscribers(TavokEventSig::DISCONNECTED, cid);
}

void CommandHandler::socketRegistered(RegSocketSig* signal)
{
    SignalHandle<RegSocketSig> registration(signal);
    TavokSocket* socket = registration->getSocket();
    const auto opening = pendingOpens.find(socket);
    if (opening != pendingOpens.end())
    {
        AllocCuSig* allocation = opening->second;
        pendingOpens.erase(opening);
        finishOpen(allocation, socket, registration->isRegistered());
        return;
    }
    if (!registration->isRegistered())
    {
        // The dispatcher refused it (an id already in use): the socket never carried a unit and is ours.
        TRACE_STREAM(registrationScope(), 1,
                     "WARNING: TavokCmdReg, socket not registered, sid 0x" << sidText(socket->getExtSid()));
        pool.free(socket->getExtSid() >> 16);
        delete socket;
        return;
    }
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, registered socket, sid 0x" << sidText(socket->getExtSid()));
}

void CommandHandler::socketUnregistered(UnregSocketSig* signal)
{
    SignalHandle<UnregSocketSig> unregistration(signal);
    std::unique_ptr<TavokSocket> socket(unregistration->getSocket());
    const int32_t reason = unregistration->getReason();
    if (!socket)
    {
        TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, unreg socket failed, sid 0x" << sidText(unregistration->getSid())
                                                                                     << ", reason " << reason);
        return;
    }
    socket->close(reason == UnregSocketSig::REASON_QUIET);
    const uint16_t number = static_cast<uint16_t>(socket->getExtSid() >> 16);
    pool.free(number);
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, unregistered socket, sid 0x" << sidText(socket->getExtSid()));
    if (reason == UnregSocketSig::REASON_TAKEN_DOWN)
        announceRemovedCu(*socket);
    if (reason != REASON_DISCONNECTED)
        return;
    ControllerRecord* controller = registry.findController(socket->getCid());
    if (controller == nullptr)
    {
        TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, unregistered socket with invalid cid, cid " << socket->getCid());
        return;
    }
    controller->removeSocket(number);
    if (controller->socketCount() != 0)
        return;
    const int32_t cid = controller->getCid();
    registry.removeController(cid);
    delete controller;
    TRACE_STREAM(connectionScope(), 1, "TavokCmdCon, removed controller, cid " << cid);
    if (registry.controllerCount() == 0 && heartbeatTimer != nullptr)
    {
        OSUtil::KillTimer(heartbeatTimer);
        TRACE_STREAM(timerScope(), 1, "TavokCmdTmr, stopped heartbeat timer, id " << static_cast<const void*>(heartbeatTimer));
        heartbeatTimer = nullptr;
    }
}

void CommandHandler::registerCu(RegCuSig* signal)
{
    SignalHandle<RegCuSig> registration(signal);
    const std::string& name = registration->getName();
    if (registry.findCuKind(name) != nullptr)
    {
        TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, register cu, " << name << " cu already exists");
        reportStatus("COM4", "register cu, cu already exists");
        return;
    }
    auto* kind = new CuKindRecord(name, registration->getOwnerPid());
    kind->setBuffers(registration->getOutBufferCount(), registration->getOutBufferSize(),
                     registration->getInBufferCount(), registration->getInBufferSize());
    registry.addCuKind(kind);
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, registered " << name << " cu");
}

void CommandHandler::unregisterCu(UnregCuSig* signal)
{
    SignalHandle<UnregCuSig> withdrawal(signal);
    const std::string& name = withdrawal->getName();
    CuKindRecord* kind = registry.findCuKind(name);
    if (kind == nullptr)
    {
        TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, unregister cu, " << name << " cu does not exist");
        reportStatus("COM4", "unregister cu, cu does not exist");
        return;
    }
    registry.removeCuKind(name);
    delete kind;
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, unregistered " << name << " cu");
}

void CommandHandler::subscribeEvents(TavokEventRegSig* signal)
{
    SignalHandle<TavokEventRegSig> subscription(signal);
    const int32_t pid = subscription->getPid();
    for (size_t index = 0; index < registry.subscriberCount(); ++index)
    {
        if (registry.subscriberAt(index) == pid)
            return;
    }
    registry.addSubscriber(pid);
}

void CommandHandler::toggleConnectionLed()
{
    int counter = connectionLedCounter.load();
    switch (counter)
    {
    case -1:
        HostLed1Off();
        HostLed1On();
        counter = 0;
        break;
    case 0:
        HostLed1On();
        counter = 1;
        break;
    case 1:
        HostLed1Off();
        counter = 0;
        break;
    default:
        ++counter;
        break;
    }
    connectionLedCounter = counter;
}
