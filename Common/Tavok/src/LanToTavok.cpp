/*
 * Runs the LAN side of the stack: it listens on a TCP port, gives each accepted connection a slot
 * with a receiver and a sender process, and hands outgoing units to the sender of the slot that
 * their node names. To end a running connection its socket is shut down; the receiver then reports
 * with a LanCloseSig, and handleClose frees the slot. A freed slot is barred until a mark has gone
 * round through the dispatcher, so that leftovers of the old connection do not meet a new one
 * under the same number.
 */
#include "LanToTavok.h"

#include <cstdio>
#include <string>

#include "AcceptWatch.h"
#include "Assertion.h"
#include "HostPostIndicator.h"
#include "LanClientListSig.h"
#include "LanCloseSig.h"
#include "LanDebugSig.h"
#include "LanDummySig.h"
#include "LanIn.h"
#include "LanOut.h"
#include "LanSendBacklog.h"
#include "LanSyncSig.h"
#include "LanToTavokTrace.h"
#include "NetworkSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SocketLayer.h"
#include "TavokSig.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceOS.h"

TraceScope lanToTavokScope("LanToTavok");

namespace
{
constexpr int LISTEN_BACKLOG = 5;
constexpr uint32_t LOG_CLOSE_REQUESTED = 146;
constexpr uint32_t LOG_CLOSE_FAILED = 147;

// The static setters may be called from other threads, hence the atomics. The constructor reads
// each value once, so a change reaches only transports made after it.
std::atomic<uint16_t> listenOn{LanToTavok::TAVOK_PORT};
std::atomic<uint32_t> connectionRequestTimeoutMs{LanToTavok::CONNECTION_REQUEST_TIMEOUT_MS};
std::atomic<uint32_t> configuredSendTimeoutMs{LanToTavok::SEND_TIMEOUT_MS};
// The running transport, for the shell commands.
std::atomic<int32_t> runningTransport{-1};

// The format must hold one %u and nothing else to fill in: "LanIn_%u" with slot 3 gives LanIn_3.
std::string processName(const char* format, uint8_t slot)
{
    char name[32];
    std::snprintf(name, sizeof name, format, unsigned{slot});
    return name;
}

std::string addressText(uint32_t address)
{
    char text[IP_ADDRESS_TEXT_SIZE];
    return ipAddressToString(text, address);
}
}  // namespace

void LanToTavok::SetPort(uint16_t port)
{
    listenOn = port;
}

void LanToTavok::SetConnectionRequestTimeout(uint32_t milliseconds)
{
    connectionRequestTimeoutMs = milliseconds;
}

void LanToTavok::SetSendTimeout(uint32_t milliseconds)
{
    configuredSendTimeoutMs = milliseconds;
}

int32_t LanToTavok::transportPid()
{
    return runningTransport;
}

LanToTavok::LanToTavok()
    : port(listenOn.load()),
      requestTimeoutMs(connectionRequestTimeoutMs.load()),
      sendTimeoutMs(configuredSendTimeoutMs.load())
{
}

LanToTavok::~LanToTavok() = default;

int32_t LanToTavok::createProcess(int32_t dispatcher)
{
    // Set before the process exists, as its receivers and node reports are sent to this pid.
    setDispatcher(dispatcher);
    return OSUtil::CreateProcess(this, "LanConnection", STACK_SIZE, PRIORITY, 0, 0);
}

void LanToTavok::onThreadStart()
{
    // Stored before listening is tried, so the shell commands reach the transport even when that
    // fails.
    runningTransport = OSUtil::GetCurrentPid();
    const IpAddress address = getServerIpAddress();
    listenSocket = socketOpenTcp(port, address, false);
    if (listenSocket == -1)
    {
        // Forced, as the telnet server's: without it a controller finds nothing and the user no reason.
        const int32_t error = socketLastError();
        TRACE_FORCE_STREAM("LanConnection: not listening on " << addressText(address) << ":" << port
                           << ", socket error " << error << " (" << socketErrorText(error) << ")");
        // The process lives on with listenSocket at -1: acceptNow then returns at once, and units
        // given to it come back as transmit errors.
        return;
    }
    if (socketListen(listenSocket, LISTEN_BACKLOG) < 0)
    {
        PANIC("Init: listen on socket failed");
        return;
    }
    // Asked of the socket and not copied from port, since with port 0 the system picks a free one.
    listenPort = static_cast<uint16_t>(socketGetLocalPort(listenSocket));
    HostPostIndicator(HostIndicator::LAN_CONNECTION, 1);
    // The timer is a second way to pollAccept beside the accept watch.
    OSUtil::SetTimeBase(static_cast<int32_t>(ACCEPT_POLL_MS));
    timer = OSUtil::SetTimer(ACCEPT_POLL_MS, 0, -1, nullptr);
}

// Each handler called here takes the signal over and frees it, passes it on or answers with it.
void LanToTavok::sigHandler(SigBase* signal)
{
    if (signalCast<LanCloseSig>(signal) != nullptr)
        return handleClose(signal);
    if (signalCast<LanSyncSig>(signal) != nullptr)
        return handleMark(signal);
    if (signalCast<TavokSig>(signal) != nullptr)
        return sendUnit(signal);
    if (signalCast<NetworkSig>(signal) != nullptr)
        return handleNetwork(signal);
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        // The watch is there once the stack has woken the transport: nothing is accepted before.
        if (acceptWatch)
            pollAccept();
        return;
    }
    if (signalCast<LanDebugSig>(signal) != nullptr)
        return handleDebug(signal);
    if (signalCast<LanClientListSig>(signal) != nullptr)
        return fillClientList(signal);
    if (signalCast<LanDummySig>(signal) != nullptr)
    {
        // Both the stack's first wake-up and the accept watch send this signal, so acceptNow must
        // cope with being called again.
        signal->free();
        return acceptNow();
    }
    signal->free();
}

void LanToTavok::acceptNow()
{
    if (listenSocket == -1)
        return;
    // The first wake-up comes from the stack once its command handler takes connection requests. Until
    // then a controller that connects waits in the listen backlog with its request unread: accepted
    // earlier, its request would be refused unanswered and the controller would wait for good.
    if (!acceptWatch)
        acceptWatch = std::make_unique<AcceptWatch>(listenSocket, OSUtil::GetCurrentPid(),
                                                    [] { return static_cast<SigBase*>(new LanDummySig()); });
    pollAccept();
    acceptWatch->Rearm();
}

// Takes at most one connection per call. Others wait in the listen backlog for the next wake-up or
// timer signal.
void LanToTavok::pollAccept()
{
    IpAddress peer = 0;
    uint16_t peerPort = 0;
    int32_t error = 0;
    const int32_t socket = socketAccept(listenSocket, &peer, &peerPort, &error, true);
    if (socket == -1)
        return;
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: connection request from " << "Addr " << addressText(peer)
                                                                               << ", Port " << peerPort);
    // The lowest free slot is taken, and its index becomes the connection's node number. A
    // draining slot is passed over although it is unused, because signals under its number may
    // still be on their way through the stack.
    for (uint8_t index = 0; index < SLOT_COUNT; ++index)
    {
        if (!slots[index].used && !slots[index].draining)
            return openConnection(index, socket, peer, peerPort);
    }
    // All slots are in use or draining: the controller sees its connection closed without an
    // answer.
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: refusing connection, socket: " << socket);
    socketClose(socket);
}

void LanToTavok::openConnection(uint8_t index, int32_t socket, uint32_t peerAddress, uint16_t peerPort)
{
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: accepting connection, socket: " << socket);
    Slot& slot = slots[index];
    slot.socket = socket;
    // The sender writes each unit on its own (an answer, then the flow-control frame after it): with
    // small writes held back until the last is acknowledged, the second would wait for the controller's
    // delayed acknowledgement, about 40 ms.
    if (socketSetNoDelay(socket, true) != 0)
        TRACE_STREAM(lanToTavokScope, 1, "LanConnection: no immediate sends on socket: " << socket);
    // A send that finds no room in time fails, and the sender then ends the connection.
    if (socketSetSendTimeout(socket, sendTimeoutMs) != 0)
        TRACE_STREAM(lanToTavokScope, 1, "LanConnection: no send time-out on socket: " << socket);
    // Made before the receiver and sender, which refer to it but do not own it. The slot keeps it
    // alive until closeSlot has deleted both.
    slot.backlog = std::make_unique<LanSendBacklog>();
    slot.receiver = new LanIn(socket, index, OSUtil::GetCurrentPid(), dispatcherPid, requestTimeoutMs, *slot.backlog);
    slot.receiverPid = OSUtil::CreateProcess(slot.receiver, processName("LanIn_%u", index).c_str(), STACK_SIZE,
                                             PRIORITY, 0, 0);
    slot.sender = new LanOut(socket, index, slot.backlog.get());
    slot.senderPid = OSUtil::CreateProcess(slot.sender, processName("LanOut_%u", index).c_str(), STACK_SIZE,
                                           PRIORITY, 0, 0);
    slot.peerAddress = peerAddress;
    slot.peerPort = peerPort;
    slot.used = true;
    if (slot.receiverPid <= 0 || slot.senderPid <= 0)
    {
        // Without both processes there is no connection: the controller is disconnected.
        closeSlot(slot);
        // The stack has not yet heard of this node, so no REMOVED_NODE is due either.
        return;
    }
    // The start signal is queued before the receiver runs. NEW_NODE is also sent before that, so
    // it reaches the dispatcher ahead of the connection's first unit.
    OSUtil::Send(new LanDummySig(), slot.receiverPid);
    reportNode(index, NetworkSig::NEW_NODE);
    OSUtil::StartProcess(slot.receiverPid);
    OSUtil::StartProcess(slot.senderPid);
}

void LanToTavok::closeSlot(Slot& slot)
{
    // The shutdown comes first: it ends a receive or send that is blocked on the socket, so that
    // neither process is still waiting in one when it is killed.
    socketShutdown(slot.socket);
    // Other processes, no time limit: the kills are never false.
    if (slot.receiverPid > 0)
        (void)OSUtil::KillProcess(slot.receiverPid, OSUtil::WAIT_INFINITE);
    // Deleted only after its process is gone, since that process runs the object's handler. The
    // same holds for the sender.
    delete slot.receiver;
    if (slot.senderPid > 0)
        (void)OSUtil::KillProcess(slot.senderPid, OSUtil::WAIT_INFINITE);
    delete slot.sender;
    // Saved because the reset below wipes the slot. The reset also deletes the backlog, which is
    // why it follows both deletes. The close comes last: a closed number can be given to a new
    // socket at once, and nothing may still use the old one then.
    const int32_t socket = slot.socket;
    slot = Slot();
    const int error = socketClose(socket);
    if (error != 0)
        TraceOS::LogError(LOG_CLOSE_FAILED, static_cast<uint32_t>(error), static_cast<uint32_t>(socket));
}

// The report goes to the dispatcher, which passes it on to the handler. It thus takes the same way
// as the connection's units and keeps its place among them.
void LanToTavok::reportNode(uint8_t slot, int32_t event) const
{
    auto* change = new NetworkSig();
    change->setSource(LAN_SOURCE);
    change->setNode(slot);
    change->setNodeType(NetworkSig::CONTROLLER);
    change->setEvent(event);
    change->setAttributes(0);
    OSUtil::Send(change, dispatcherPid);
}

void LanToTavok::handleClose(SigBase* signal)
{
    SignalHandle<LanCloseSig> closed(signalCast<LanCloseSig>(signal));
    const uint8_t index = closed->getSlot();
    // The index comes from the signal, so it is checked against the array before use. A slot no
    // longer in use has been closed already, and closing it again would shut down and close a
    // wrong socket.
    if (index >= SLOT_COUNT || !slots[index].used)
    {
        TRACE_STREAM(lanToTavokScope, 1, "LanConnection: connection ALREADY closed, socket, error: "
                                             << closed->getSocket() << ", " << closed->getError());
        return;
    }
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: connection closed, socket, error: " << closed->getSocket() << ", "
                                                                                        << closed->getError());
    closeSlot(slots[index]);
    reportNode(index, NetworkSig::REMOVED_NODE);
    // Set after closeSlot, which resets this flag with the rest of the slot. The mark sent below
    // follows REMOVED_NODE through the dispatcher and the handler; when it is back, both have
    // dealt with what came before it, and the number may be used again.
    slots[index].draining = true;
    draining.push_back(index);
    auto* mark = new LanSyncSig();
    mark->setAddressee(OSUtil::GetCurrentPid());
    OSUtil::Send(mark, dispatcherPid);
}

// Marks are matched to slots by order alone, the first one back belonging to the slot closed
// first. When slot 2 closes and then slot 0, the first mark frees 2 and the second frees 0.
void LanToTavok::handleMark(SigBase* signal)
{
    signal->free();
    // A mark with no slot waiting is dropped, as front on an empty queue is undefined.
    if (draining.empty())
        return;
    slots[draining.front()].draining = false;
    draining.pop_front();
}

void LanToTavok::sendUnit(SigBase* signal)
{
    auto* unit = signalCast<TavokSig>(signal);
    const uint8_t node = unit->getNode();
    if (node < SLOT_COUNT && slots[node].used)
    {
        // The sender answers the unit to the process that gave it to the transport.
        unit->setAddressee(unit->getSender());
        // Counted before the send, because the sender may take the unit and count it off at once;
        // the other order could show a backlog smaller than it is.
        slots[node].backlog->added();
        OSUtil::Send(unit, slots[node].senderPid);
        return;
    }
    // No connection has this node number, so the unit goes straight back to its sender. The error
    // 0 tells this from a failed send, which carries a socket error.
    unit->setKind(TavokSig::KIND_TRANSMIT_ERROR);
    unit->setErr(0);
    OSUtil::Reply(unit);
}

void LanToTavok::handleNetwork(SigBase* signal)
{
    SignalHandle<NetworkSig> request(signalCast<NetworkSig>(signal));
    const uint8_t node = request->getNode();
    // Only a request to drop a connected node is acted on. The slot stays in use until the
    // receiver's LanCloseSig arrives, so the stack gets its REMOVED_NODE the same way as when the
    // controller closes.
    if (request->getEvent() != NetworkSig::DROP || node >= SLOT_COUNT || !slots[node].used)
        return;
    // The receiver's read ends, and it reports the connection closed.
    socketShutdown(slots[node].socket);
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: TAVOK closes socket: " << slots[node].socket);
    TraceOS::LogError(LOG_CLOSE_REQUESTED, 0, static_cast<uint32_t>(slots[node].socket));
}

void LanToTavok::handleDebug(SigBase* signal)
{
    SignalHandle<LanDebugSig> request(signalCast<LanDebugSig>(signal));
    if (request->getCommand() == LanDebugSig::LIST_CONNECTIONS)
        listConnections();
    else if (request->getCommand() == LanDebugSig::SHUTDOWN_CONNECTIONS)
        shutdownConnections();
}

void LanToTavok::listConnections() const
{
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: debug - list connections");
    TRACE_FORCE_STREAM("Open LAN Connections");
    TRACE_FORCE_STREAM("Node, Socket, Peer-Addr, Peer-Port");
    TRACE_FORCE_STREAM("----------------------------------");
    for (uint8_t index = 0; index < SLOT_COUNT; ++index)
    {
        const Slot& slot = slots[index];
        if (!slot.used)
            continue;
        // The longest line, with a three-digit index, an 11-character socket number, a full
        // address and a five-digit port, takes 40 characters.
        char line[64];
        // The address is printed in the order its bytes lie in memory, whatever the machine's byte
        // order.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&slot.peerAddress);
        std::snprintf(line, sizeof line, "%u, %d, %u.%u.%u.%u, %u", unsigned{index}, slot.socket, bytes[0], bytes[1],
                      bytes[2], bytes[3], unsigned{slot.peerPort});
        TRACE_FORCE_STREAM(line);
    }
}

// Frees no slot itself: each receiver notices the shutdown and reports, and handleClose does the
// rest.
void LanToTavok::shutdownConnections()
{
    TRACE_STREAM(lanToTavokScope, 1, "LanConnection: debug - shutdown connections");
    for (const Slot& slot : slots)
    {
        if (!slot.used)
            continue;
        const int error = socketShutdown(slot.socket);
        if (error != 0)
            TRACE_FORCE_STREAM("LanConnection: debug - shutdown failed, error: " << error);
    }
}

// Fills the asker's own signal and returns it, so the list stays empty when nobody is connected.
// It runs in the transport's process, where the slots are also changed.
void LanToTavok::fillClientList(SigBase* signal)
{
    auto* list = signalCast<LanClientListSig>(signal);
    for (const Slot& slot : slots)
    {
        if (slot.used)
            list->addAddress(slot.peerAddress);
    }
    OSUtil::Reply(list);
}

void LanToTavok::onThreadEnd()
{
    // The watch goes before the listening socket it watches is closed.
    acceptWatch.reset();
    for (Slot& slot : slots)
    {
        // The slots are closed without a REMOVED_NODE report or a mark, unlike in handleClose.
        if (slot.used)
            closeSlot(slot);
    }
    if (listenSocket != -1)
        socketClose(listenSocket);
    listenSocket = -1;
    listenPort = 0;
    int32_t self = OSUtil::GetCurrentPid();
    // Cleared only while it still holds this process's pid, so a transport started in the meantime
    // keeps its entry. The exchange writes the value found into self when they differ, which is
    // why self is not const.
    runningTransport.compare_exchange_strong(self, -1);
}
