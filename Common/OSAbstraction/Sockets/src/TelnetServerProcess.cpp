/*
 * Runs the telnet server as a process driven by signals. Its start opens the listening socket,
 * then sets up the poll timer and the accept watch; both lead to pollAccept, which opens a
 * connection or turns the client away. Blocks from the input process come back here, because the
 * server names itself as their receiver, and go on to the output process, which makes the echo. A
 * close signal drains and ends the connection and then lets a waiting client in.
 */
#include "TelnetServerProcess.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AcceptWatch.h"
#include "Assertion.h"
#include "SocketLayer.h"
#include "HostPostIndicator.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TelnetBacklog.h"
#include "TelnetCloseSig.h"
#include "TelnetDummySig.h"
#include "TelnetInputProcess.h"
#include "TelnetOutputProcess.h"
#include "TelnetProcessSettings.h"
#include "TelnetShellSig.h"
#include "TimeOverSignal.h"
#include "TraceForced.h"

namespace
{
constexpr int LISTEN_BACKLOG = 5;
constexpr size_t PROMPT_BUFFER_SIZE = 80;
constexpr char PROMPT[] = "Kernora Test Application\n\r>";
constexpr uint16_t FIRST_UNPRIVILEGED_PORT = 1024;
constexpr uint32_t DRAIN_STEP_MS = 10;

// The name of a connection process: the format with the connection index.
std::string connectionProcessName(const char* format, uint8_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(index));
    return name;
}
}  // namespace

TelnetServerProcess::TelnetServerProcess(uint16_t listenOn, uint32_t pollMs)
    : port(listenOn), acceptPollMs(pollMs), listenPort(0), timer(nullptr), listenSocket(-1), inputReceiver(0)
{
}

TelnetServerProcess::~TelnetServerProcess() = default;

void TelnetServerProcess::onThreadStart()
{
    inputReceiver = OSUtil::GetCurrentPid();
    // Without a socket the start ends here: there is no timer and no watch, and listenPort stays
    // 0.
    if (!openListenSocket())
        return;
    if (socketListen(listenSocket, LISTEN_BACKLOG) < 0)
    {
        PANIC("Init: listen on socket failed");
        return;
    }
    // Asked from the socket, since with port 0 the host has chosen the number.
    listenPort = static_cast<uint16_t>(socketGetLocalPort(listenSocket));
    HostPostIndicator(HostIndicator::LAN_CONNECTION, 1);
    OSUtil::SetTimeBase(static_cast<int32_t>(acceptPollMs));
    timer = OSUtil::SetTimer(acceptPollMs, 0, -1, nullptr);
    // Made last, because its thread watches the listening socket from the start and signals this
    // process.
    acceptWatch = std::make_unique<AcceptWatch>(listenSocket, OSUtil::GetCurrentPid(),
                                                [] { return static_cast<SigBase*>(new TelnetDummySig()); });
}

bool TelnetServerProcess::openListenSocket()
{
    IpAddress address = getServerIpAddress();
    listenSocket = socketOpenTcp(port, address, false);
    if (listenSocket != -1)
        return true;
    int32_t error = socketLastError();
    char addressText[IP_ADDRESS_TEXT_SIZE];
    TRACE_FORCE_STREAM("TelnetServer: not listening on " << ipAddressToString(addressText, address) << ":" << port
                       << ", socket error " << error << " (" << socketErrorText(error) << ")"
                       << (port < FIRST_UNPRIVILEGED_PORT && error == 13
                               ? "; ports below 1024 need the capability cap_net_bind_service (setcap "
                                 "cap_net_bind_service=ep PelkoHost) or a lower sysctl "
                                 "net.ipv4.ip_unprivileged_port_start; the rest runs on"
                               : ""));
    return false;
}

void TelnetServerProcess::sigHandler(SigBase* signal)
{
    if (auto* block = signalCast<TelnetShellSig>(signal))
    {
        // A block whose connection has ended is dropped. It needs no removal from the backlog,
        // which goes with its connection.
        if (isActive(block->getConnection()))
            OSUtil::Send(block, connection.link.GetOutputPid());
        else
            block->free();
        return;
    }
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        pollAccept();
        return;
    }
    // The accept watch: a client is waiting. While a connection is active it waits for that
    // connection's end (a client that comes back at once after leaving is served then), or for the
    // poll, which refuses it.
    if (signalCast<TelnetDummySig>(signal) != nullptr)
    {
        signal->free();
        clientWaiting = true;
        if (!connection.link.IsOpen())
            acceptWaitingClient();
        return;
    }
    if (auto* closed = signalCast<TelnetCloseSig>(signal))
    {
        const bool active = isActive(closed->getConnection());
        // Freed first: the drain waits, and a kill during it unwinds this handler.
        signal->free();
        if (active)
        {
            drainConnection();
            closeConnection();
            // If the poll has refused that client meanwhile, the accept may find nobody, but the
            // rearm in this call is still needed: the watch has been idle since its signal.
            if (clientWaiting)
                acceptWaitingClient();
        }
        return;
    }
    signal->free();
}

void TelnetServerProcess::acceptWaitingClient()
{
    clientWaiting = false;
    pollAccept();
    // Only after the accept: while the client is still pending the socket stays readable, and the
    // watch would signal the same client again.
    if (acceptWatch)
        acceptWatch->Rearm();
}

void TelnetServerProcess::pollAccept()
{
    IpAddress peer = 0;
    uint16_t peerPort = 0;
    int32_t error = 0;
    // The listening socket is non-blocking, so with nobody waiting this gives -1 at once and does
    // not hold up the other signals. The accepted socket is made blocking for the two processes
    // that wait on it.
    int32_t socket = socketAccept(listenSocket, &peer, &peerPort, &error, true);
    if (socket == -1)
        return;
    // One client at a time: a second one is disconnected at once.
    if (connection.link.IsOpen())
    {
        socketClose(socket);
        return;
    }
    openConnection(socket);
}

void TelnetServerProcess::openConnection(int32_t socket)
{
    const uint8_t index = 0;
    int32_t serverPid = OSUtil::GetCurrentPid();
    // A peer that has gone without a word is found and dropped, so it cannot hold the one slot for good.
    socketSetKeepAlive(socket);
    // Made before the two processes, since both keep a reference to it.
    connection.backlog = std::make_unique<TelnetBacklog>();
    if (!connection.link.Open(socket, new TelnetInputProcess(socket, index, serverPid, inputReceiver, *connection.backlog),
                              connectionProcessName("TelnetIn_%u", index),
                              new TelnetOutputProcess(socket, *connection.backlog),
                              connectionProcessName("TelnetOut_%u", index), TELNET_STACK_SIZE, TELNET_PRIORITY))
    {
        connection.backlog.reset();
        return;
    }
    connection.link.Start();
    OSUtil::Send(new TelnetDummySig(), connection.link.GetInputPid());

    auto* prompt = new uint8_t[PROMPT_BUFFER_SIZE];
    std::memcpy(prompt, PROMPT, sizeof PROMPT);
    auto* greeting = new TelnetShellSig();
    // The length leaves out the terminator: the text has 27 characters, so the copy above takes 28
    // of the 80 bytes and 27 are sent.
    greeting->attachBuffer(prompt, static_cast<int32_t>(sizeof PROMPT - 1));
    greeting->setConnection(index);
    connection.backlog->Add(static_cast<int32_t>(sizeof PROMPT - 1));
    // The prompt goes ahead of the first echo although the input process already runs: its blocks
    // pass through this process, which is still in this handler.
    OSUtil::Send(greeting, connection.link.GetOutputPid());
}

void TelnetServerProcess::drainConnection()
{
    // Looks about every 10 ms: a backlog that empties after 25 ms ends the loop after the third
    // delay. The limit keeps a client that does not read from holding the server here.
    for (uint32_t waited = 0; connection.backlog->Bytes() > 0 && waited < DRAIN_WAIT_MS; waited += DRAIN_STEP_MS)
        OSUtil::Delay(DRAIN_STEP_MS);
}

void TelnetServerProcess::closeConnection()
{
    // Both processes must have ended before the backlog they refer to is deleted.
    connection.link.Close();
    connection.backlog.reset();
}

void TelnetServerProcess::onThreadEnd()
{
    // The watch stops first because it waits on the listening socket, which is closed last. The
    // steps also suit a start that found no socket: with no watch, no open connection and a socket
    // of -1 there is nothing to undo.
    acceptWatch.reset();
    closeConnection();
    if (listenSocket != -1)
        socketClose(listenSocket);
    listenSocket = -1;
    listenPort = 0;
}
