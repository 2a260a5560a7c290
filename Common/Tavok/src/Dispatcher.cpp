/*
 * Routes the signals that reach the dispatcher's process. Units go to the socket registered under
 * their Sid, flow-control frames are split into triggers for single sockets, and control messages,
 * allocations and network events go on to the command handler at handlerPid. The registry holds a
 * socket under both its external and its internal id, so that a unit with either finds the same
 * object. Registering, routing and unregistering all start in sigHandler, and a socket must be
 * registered before units for it arrive, or they are treated as wrongly addressed.
 */
#include "Dispatcher.h"

#include <cstdio>
#include <memory>

#include "AllocCuSig.h"
#include "LanSyncSig.h"
#include "NetworkSig.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "ShellSig.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "TavokEventRegSig.h"
#include "TavokSig.h"
#include "TavokSocket.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"

namespace
{
TraceScope dataScope("TavokDspDat");
TraceScope flowScope("TavokDspFlw");

constexpr uint8_t SOURCE_BUS = 0;
// A flow entry is three bytes: the socket number, high byte first, then the triggers.
constexpr uint16_t ENTRY_SIZE = 3;

int SocketsCommand(StringTokenizer&)
{
    int32_t dispatcher = -1;
    if (OSUtil::Hunt("TavokDispatcher", 0, &dispatcher, nullptr))
    {
        // The list is asked for, not read here: dumpSockets prints it in the dispatcher's own
        // process, which is also where the registry changes. When Hunt finds no dispatcher, the
        // command prints nothing and still returns SUCCESS.
        auto* request = new ShellSig();
        request->setRequest(ShellSig::SOCKETS);
        OSUtil::Send(request, dispatcher);
    }
    return TraceFunction::SUCCESS;
}

TraceFunction socketsFunction(&SocketsCommand, "TavokSockets()");

std::string hexPid(int32_t pid)
{
    char text[12];
    // The step through uint32_t keeps a negative pid to its 32 bits where long is wider: -1 gives
    // ffffffff, which fits the 12 characters.
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(static_cast<uint32_t>(pid)));
    return text;
}
} // namespace

Dispatcher::Dispatcher() = default;

Dispatcher::~Dispatcher() = default;

// Every branch gives the signal away: to the method called, to the process it is sent to or, for a
// type not handled here, to free. Nothing may touch it after that.
void Dispatcher::sigHandler(SigBase* signal)
{
    if (auto* unit = signalCast<TavokSig>(signal))
        routeUnit(unit);
    else if (auto* registration = signalCast<RegSocketSig>(signal))
        registerSocket(registration);
    else if (auto* unregistration = signalCast<UnregSocketSig>(signal))
        unregisterSocket(unregistration);
    else if (signalCast<AllocCuSig>(signal) != nullptr || signalCast<NetworkSig>(signal) != nullptr ||
             signalCast<RegCuSig>(signal) != nullptr || signalCast<UnregCuSig>(signal) != nullptr ||
             signalCast<TavokEventRegSig>(signal) != nullptr)
        OSUtil::Send(signal, handlerPid);
    else if (auto* shell = signalCast<ShellSig>(signal))
        dumpSockets(shell);
    else if (signalCast<LanSyncSig>(signal) != nullptr)
        // Behind what the units before it gave the handler, then back from the handler to the mark's
        // sender; without a handler straight back.
        OSUtil::Send(signal, handlerPid > 0 && signal->getSender() != handlerPid ? handlerPid : signal->getAddressee());
    else
        signal->free();
}

void Dispatcher::routeUnit(TavokSig* unit)
{
    // The flow and control numbers are reserved, so they are sorted out before the registry is
    // asked.
    const uint16_t socket = unit->getSocket();
    if (socket == TavokSig::SOCKET_FLOW)
    {
        flowFrame(unit);
        return;
    }
    if (socket == TavokSig::SOCKET_CONTROL_FORWARD || socket == TavokSig::SOCKET_CONTROL_ROUTED)
    {
        // Control messages between nodes come over the bus only: from a controller they could remove
        // another controller's sockets or pass for another node's answers.
        if (unit->getSource() != SOURCE_BUS)
        {
            TRACE_STREAM(dataScope, 1,
                         "WARNING: TavokDspDat, control message between nodes from a controller dropped, Sid 0x"
                             << sidText(unit->getSid()) << ", source " << static_cast<unsigned>(unit->getSource())
                             << ", node " << static_cast<unsigned>(unit->getNode()));
            unit->free();
            return;
        }
        OSUtil::Send(unit, handlerPid);
        return;
    }
    TavokSocket* owner = nullptr;
    if (registry.find(unit->getSid(), owner))
    {
        owner->handleUnit(unit);
        return;
    }
    TRACE_STREAM(dataScope, 1,
                 "TavokDspDat, unknown socket, Sid 0x" << sidText(unit->getSid()) << ", source "
                                                       << static_cast<unsigned>(unit->getSource()) << ", node "
                                                       << static_cast<unsigned>(unit->getNode()) << ", Sender 0x"
                                                       << hexPid(unit->getSender()));
    // Only data is reported as wrongly addressed. A unit of another kind, such as one coming back
    // done or with a transmit error, ends here.
    if (unit->getKind() != TavokSig::KIND_DATA)
    {
        unit->free();
        return;
    }
    unit->setKind(TavokSig::KIND_WRONG_SOCKET);
    // The Send below makes the dispatcher the sender that the handler sees, so the pid of the real
    // sender travels in the error word.
    unit->setErr(unit->getSender());
    OSUtil::Send(unit, handlerPid);
}

void Dispatcher::flowFrame(TavokSig* signal)
{
    // The handle frees the frame on every way out of this method.
    SignalHandle<TavokSig> frame(signal);
    const uint32_t sid = frame->getSid();
    const unsigned source = frame->getSource();
    const unsigned node = frame->getNode();
    // A frame that was sent out and comes back written holds no triggers to hand on.
    if (frame->getKind() == TavokSig::KIND_DONE)
        return;
    if (frame->getKind() == TavokSig::KIND_TRANSMIT_ERROR)
    {
        TRACE_STREAM(flowScope, 1,
                     "WARNING: TavokDspFlw, flow socket transmit error, Sid 0x" << sidText(sid) << ", source " << source
                                                                                << ", node " << node);
        return;
    }
    uint8_t* data = nullptr;
    uint16_t length = 0;
    frame->takeData(data, length);
    const std::unique_ptr<uint8_t[]> entries(data);
    // An entry takes three bytes, so a length of two cannot be a list of triggers. FF FF is a
    // connection request and goes to the handler as a RedcardSig with the frame's source and node;
    // any other two bytes are dropped.
    if (length == 2)
    {
        if (data[0] == 0xFF && data[1] == 0xFF)
        {
            auto* redcard = new RedcardSig();
            redcard->setSource(static_cast<int32_t>(source));
            redcard->setNode(static_cast<uint8_t>(node));
            OSUtil::Send(redcard, handlerPid);
        }
        return;
    }
    // Only whole entries are read: with a length of 7, those at 0 and 3 are taken and the last
    // byte is ignored. An empty frame does nothing.
    for (uint16_t at = 0; at + ENTRY_SIZE <= length; at += ENTRY_SIZE)
    {
        const uint16_t number = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
        const uint8_t triggers = data[at + 2];
        // The entry's number replaces the upper 16 bits of the frame's Sid and the lower 16 stay.
        // A frame Sid of 0x00010203 with the entry bytes 00 2A gives 0x002A0203.
        const uint32_t entrySid = (sid & 0xFFFFu) | static_cast<uint32_t>(number) << 16;
        TavokSocket* owner = nullptr;
        if (!registry.find(entrySid, owner))
        {
            TRACE_STREAM(flowScope, 1,
                         "TavokDspFlw, trigger for unknown socket, Sid 0x" << sidText(entrySid) << ", source " << source
                                                                           << ", node " << node);
            // An unknown socket costs only its own entry; the ones behind it are still handled.
            continue;
        }
        owner->handleTriggers(triggers, entrySid);
        // A heartbeat grants nothing and comes every other second: it is traced on the second level only.
        if (triggers == 0)
            TRACE_STREAM(flowScope, 2,
                         "TavokDspFlw, received trigger, Sid 0x" << sidText(entrySid) << ", triggers 0, source "
                                                                 << source << ", node " << node);
        else
            TRACE_STREAM(flowScope, 1,
                         "TavokDspFlw, received trigger, Sid 0x" << sidText(entrySid) << ", triggers "
                                                                 << static_cast<unsigned>(triggers) << ", source "
                                                                 << source << ", node " << node);
    }
}

void Dispatcher::registerSocket(RegSocketSig* signal)
{
    TavokSocket* socket = signal->getSocket();
    const uint32_t extSid = socket->getExtSid();
    const uint32_t intSid = socket->getIntSid();
    bool registered = registry.registerSocket(extSid, socket);
    // With equal ids the one entry serves both sides; registering the same id again would look
    // like a clash and undo the first.
    if (registered && intSid != extSid && !registry.registerSocket(intSid, socket))
    {
        // Half a socket would route one side only: the first id is taken back.
        TavokSocket* taken = nullptr;
        registry.unregisterSocket(extSid, taken);
        registered = false;
    }
    // From its registration on the socket is this process's: its first grants are counted here, before
    // the answers they allow can come back to be routed.
    if (registered)
        socket->start();
    signal->setRegistered(registered);
    signal->ReturnToSender();
}

void Dispatcher::unregisterSocket(UnregSocketSig* signal)
{
    const uint32_t sid = signal->getSid();
    TavokSocket* socket = nullptr;
    if (registry.unregisterSocket(sid, socket))
    {
        // The caller may name the socket by either of its ids. The other one is worked out here,
        // so that no entry is left pointing to a socket that has been given back.
        const uint32_t other = sid == socket->getIntSid() ? socket->getExtSid() : socket->getIntSid();
        TavokSocket* same = nullptr;
        if (other != sid)
            registry.unregisterSocket(other, same);
        socket->clear();
    }
    // The socket goes back to the process that asked, once the registry refers to it under neither
    // id.
    signal->setSocket(socket);
    signal->ReturnToSender();
}

void Dispatcher::dumpSockets(ShellSig* signal)
{
    // A request other than SOCKETS is freed without an answer.
    SignalHandle<ShellSig> request(signal);
    if (request->getRequest() == ShellSig::SOCKETS)
        TRACE_FORCE_STREAM("\n\n----- LIST OF SOCKETS -----\n" << registry.list() << "\n");
}
