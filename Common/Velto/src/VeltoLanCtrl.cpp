#include "VeltoLanCtrl.h"

#include <cstdio>
#include <string>

#include "CanTraceProcess.h"
#include "HybridCanClientListSig.h"
#include "HybridCanCloseSig.h"
#include "HybridCanDebugSig.h"
#include "HybridCanDummySig.h"
#include "HybridCanInProcess.h"
#include "HybridCanOutProcess.h"
#include "HybridCanSig.h"
#include "HybridCanTrace.h"
#include "NmtMessages.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"
#include "VeltoIf.h"

namespace
{
constexpr int LISTEN_BACKLOG = 5;
constexpr uint32_t CONNECTION_STACK = 8192;
constexpr int CONNECTION_PRIORITY = 18;

std::atomic<uint16_t> configuredPort{VeltoLanCtrl::LAN_PORT};
std::atomic<uint32_t> clientSendTimeoutMs{VeltoLanCtrl::CLIENT_SEND_TIMEOUT_MS};

std::string ProcessName(const char* prefix, uint8_t index)
{
    return prefix + std::to_string(index);
}
} // namespace

TraceScope& HybridCanScope()
{
    static TraceScope scope("HybridCan");
    return scope;
}

namespace
{
// Registered before main, so that the shell lists the scope and can switch it on before the first line of
// a hybrid CAN connection.
[[maybe_unused]] const TraceScope& registeredHybridCanScope = HybridCanScope();
}  // namespace

void VeltoLanCtrl::SetPort(uint16_t port)
{
    configuredPort = port;
}

void VeltoLanCtrl::ResetPort()
{
    configuredPort = LAN_PORT;
}

void VeltoLanCtrl::SetClientSendTimeout(uint32_t timeoutMs)
{
    clientSendTimeoutMs = timeoutMs;
}

void VeltoLanCtrl::ResetClientSendTimeout()
{
    clientSendTimeoutMs = CLIENT_SEND_TIMEOUT_MS;
}

VeltoLanCtrl::VeltoLanCtrl() : port(configuredPort.load()), timer(nullptr), listenSocket(-1), listenPort(0), owner(nullptr)
{
}

VeltoLanCtrl::~VeltoLanCtrl()
{
    for (Slot& slot : slots)
        EndConnection(slot);
    if (listenSocket != -1)
        socketClose(listenSocket);
}

bool VeltoLanCtrl::Attach(VeltoIf* newOwner)
{
    owner.store(newOwner);
    return true;
}

int VeltoLanCtrl::Supervise()
{
    return slots[0].connected.load() ? VeltoIf::STATE_ONLINE : VeltoIf::STATE_OFFLINE;
}

bool VeltoLanCtrl::Send(const VeltoMessage& message)
{
    Slot& slot = slots[0];
    if (!slot.connected.load())
        return false;
    if (CanTraceProcess* trace = CanTraceProcess::Active())
        trace->MediumMessage(message, "LAN", false);
    OSUtil::Send(new HybridCanSig(message), slot.sendPid.load());
    return true;
}

void VeltoLanCtrl::onThreadStart()
{
    // Without a listening socket (the port may be taken, by a second simulator for one) the LAN service
    // stays off for this run.
    listenSocket = socketOpenTcp(port, getServerIpAddress(), false);
    if (listenSocket == -1)
        return;
    if (socketListen(listenSocket, LISTEN_BACKLOG) < 0)
    {
        socketClose(listenSocket);
        listenSocket = -1;
        return;
    }
    listenPort = static_cast<uint16_t>(socketGetLocalPort(listenSocket));
    OSUtil::SetTimeBase(static_cast<int32_t>(ACCEPT_POLL_MS));
    timer = OSUtil::SetTimer(ACCEPT_POLL_MS, 0, -1, nullptr);
}

void VeltoLanCtrl::sigHandler(SigBase* received)
{
    TRACE_FLOW(HybridCanScope());
    SignalHandle<> signal(received);
    if (signalCast<TimeOverSignal>(signal.get()) != nullptr)
    {
        signal.reset();
        PollAccept();
    }
    else if (auto* closed = signalCast<HybridCanCloseSig>(signal.get()))
        CloseConnection(*closed);
    else if (signalCast<VeltoSig>(signal.get()) != nullptr)
    {
        if (slots[0].connected.load())
            OSUtil::Send(signal.release(), slots[0].sendPid.load());
    }
    else if (auto* debug = signalCast<HybridCanDebugSig>(signal.get()))
        Debug(*debug);
    else if (auto* list = signalCast<HybridCanClientListSig>(signal.get()))
    {
        signal.release();
        ListClients(list);
    }
}

void VeltoLanCtrl::PollAccept()
{
    if (listenSocket == -1)
        return;
    IpAddress peer = 0;
    uint16_t peerPort = 0;
    int32_t error = 0;
    const int32_t socket = socketAccept(listenSocket, &peer, &peerPort, &error, true);
    if (socket == -1)
        return;
    char address[IP_ADDRESS_TEXT_SIZE];
    TRACE_STREAM(HybridCanScope(), 1, "HybridConnection: connection request from "
                                          << TraceFormat("Addr %s, Port %u", ipAddressToString(address, peer),
                                                         unsigned{peerPort}));
    for (uint8_t index = 0; index < SLOT_COUNT; ++index)
        if (!slots[index].connected.load())
        {
            TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: accepting connection, socket: " << socket);
            OpenConnection(index, socket, peer, peerPort);
            return;
        }
    TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: refusing connection, socket: " << socket);
    socketClose(socket);
}

void VeltoLanCtrl::OpenConnection(uint8_t index, int32_t socket, IpAddress peer, uint16_t peerPort)
{
    Slot& slot = slots[index];
    VeltoIf* bus = owner.load();
    // A client that has gone without a word is found and dropped, so it cannot hold the one slot for good.
    socketSetKeepAlive(socket);
    // A send that finds no room in time fails, and a failed send ends the connection.
    socketSetSendTimeout(socket, clientSendTimeoutMs.load());
    if (!slot.link.Open(socket, new HybridCanInProcess(socket, index, bus, OSUtil::GetCurrentPid()),
                        ProcessName("HybridCanIn_", index), new HybridCanOutProcess(socket, index),
                        ProcessName("HybridCanOut_", index), CONNECTION_STACK, CONNECTION_PRIORITY))
        return;
    slot.peerAddress = peer;
    slot.peerPort = peerPort;
    slot.sendPid = slot.link.GetOutputPid();
    slot.connected = true;
    // Every node starts its network management again, so that the new client hears them all.
    if (bus != nullptr)
        OSUtil::Send(new NodeControlSig(128, 128, NodeControlSig::CONTROL_RESTART, 0), bus->GetRouterPid());
    OSUtil::Send(new HybridCanDummySig, slot.link.GetInputPid());
    slot.link.Start();
}

void VeltoLanCtrl::CloseConnection(const HybridCanCloseSig& closed)
{
    const uint8_t index = closed.GetSlot();
    if (index < SLOT_COUNT && slots[index].connected.load())
    {
        TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: connection closed, socket, error: "
                                              << closed.GetSocket() << ", " << closed.GetError());
        EndConnection(slots[index]);
        return;
    }
    TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: connection ALREADY closed, socket, error: "
                                          << closed.GetSocket() << ", " << closed.GetError());
}

void VeltoLanCtrl::EndConnection(Slot& slot)
{
    // Send no longer posts to the send process once the flag is clear.
    slot.connected = false;
    slot.sendPid = 0;
    slot.link.Close();
    slot.peerAddress = 0;
    slot.peerPort = 0;
}

void VeltoLanCtrl::Debug(const HybridCanDebugSig& debug)
{
    Slot& slot = slots[0];
    if (debug.GetCommand() == HybridCanDebugSig::COMMAND_SHUTDOWN)
    {
        TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: debug - shutdown connections");
        // The receive process then reports the end of the connection.
        if (slot.connected.load())
            if (const int error = socketShutdown(slot.link.GetSocket()); error != 0)
                TRACE_FORCE_STREAM("HybridCanConnection: debug - shutdown failed, error: " << error);
    }
    else if (debug.GetCommand() == HybridCanDebugSig::COMMAND_LIST)
    {
        TRACE_STREAM(HybridCanScope(), 1, "HybridCanConnection: debug - list connections");
        TRACE_FORCE_STREAM("Open LAN Connections (Hybrid-CAN)");
        TRACE_FORCE_STREAM("Node, Socket, Peer-Addr, Peer-Port");
        TRACE_FORCE_STREAM("----------------------------------");
        for (uint8_t index = 0; index < SLOT_COUNT; ++index)
            if (slots[index].connected.load())
            {
                const auto* bytes = reinterpret_cast<const uint8_t*>(&slots[index].peerAddress);
                TRACE_FORCE_STREAM(TraceFormat("%u, %i, %u.%u.%u.%u, %u", unsigned{index},
                                               static_cast<int>(slots[index].link.GetSocket()), unsigned{bytes[0]},
                                               unsigned{bytes[1]}, unsigned{bytes[2]}, unsigned{bytes[3]},
                                               unsigned{slots[index].peerPort}));
            }
    }
}

void VeltoLanCtrl::ListClients(HybridCanClientListSig* list)
{
    if (slots[0].connected.load())
        list->AddValue(slots[0].peerAddress);
    OSUtil::Reply(list);
}

void VeltoLanCtrl::onThreadEnd()
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    timer = nullptr;
    for (Slot& slot : slots)
        EndConnection(slot);
    if (listenSocket != -1)
        socketClose(listenSocket);
    listenSocket = -1;
    listenPort = 0;
}
