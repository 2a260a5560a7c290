/*
 * Puts the kill handling of the OS model around the host's sockets. The waiting functions pass a
 * safe point and hand the caller's kill token to the Socket call; when that fails, the error
 * number is read and the process is ended if a kill was the cause. Most of the others only turn a
 * result into this layer's return values. The address functions at the end read the command line
 * anew on each call.
 */
#include "SocketLayer.h"

#include <cstdio>

#include "CmdLineParams.h"
#include "ProcessWait.h"
#include "Socket.h"

namespace
{
void store(int32_t* out, int32_t value)
{
    if (out != nullptr)
        *out = value;
}

// A socket wait that a kill of the calling process interrupted ends the process here, as every wait of
// the OS model does. The caller has released what it holds before.
void endWhenKilled(int error)
{
    // An interruption alone is not enough: without a pending kill the error goes back to the
    // caller as an ordinary failure.
    if (error == Socket::ERROR_INTERRUPTED && ProcessWait::KillPending())
        ProcessWait::EndProcess();
}

// The error number of a failed wait or transfer, after the end of a killed caller.
int32_t failedWaitError()
{
    int error = Socket::LastError();
    endWhenKilled(error);
    return error;
}
}  // namespace

int socketStartup()
{
    return Socket::Startup();
}

int32_t socketOpenTcp(uint16_t port, IpAddress address, bool blocking)
{
    int32_t socket = Socket::OpenStream();
    if (socket < 0)
        return -1;
    // The reuse option must be set before the bind to have an effect on it. The first step that
    // fails skips the rest, and the socket is closed, so that -1 leaves nothing open.
    if (Socket::SetBlocking(socket, blocking) != 0 || Socket::SetReuseAddress(socket) != 0 ||
        Socket::Bind(socket, address, port) != 0)
    {
        Socket::Close(socket);
        return -1;
    }
    return socket;
}

int socketListen(int32_t socket, int backlog)
{
    return Socket::Listen(socket, backlog);
}

int32_t socketAccept(int32_t listenSocket, IpAddress* address, uint16_t* port, int32_t* error, bool blocking)
{
    ProcessWait::SafePoint();
    IpAddress peer = 0;
    uint16_t peerPort = 0;
    int32_t socket = Socket::Accept(listenSocket, &peer, &peerPort, ProcessWait::KillToken());
    if (socket < 0)
    {
        store(error, failedWaitError());
        return -1;
    }
    if (address != nullptr)
        *address = peer;
    if (port != nullptr)
        *port = peerPort;
    if (Socket::SetBlocking(socket, blocking) != 0)
    {
        // Nobody else knows the new socket: closed here, it cannot leak.
        int32_t modeError = Socket::LastError();
        // The error number is already saved, as the close may set another one.
        Socket::Close(socket);
        store(error, modeError);
        return -1;
    }
    return socket;
}

int32_t socketAcceptTimed(int32_t listenSocket, int32_t timeoutMs, bool* timedOut, IpAddress* address,
                          uint16_t* port, int32_t* error, bool blocking)
{
    if (timedOut != nullptr)
        *timedOut = false;
    int32_t waitError = 0;
    int ready = socketSelectRead(listenSocket, timeoutMs, &waitError);
    // The accept reports its own result: with a non-blocking listening socket, a client that left
    // after the wait gives -1 with timedOut still false.
    if (ready > 0)
        return socketAccept(listenSocket, address, port, error, blocking);
    if (ready == 0 && timedOut != nullptr)
        *timedOut = true;
    store(error, ready == 0 ? 0 : waitError);
    return -1;
}

int32_t socketConnect(IpAddress address, uint16_t port)
{
    ProcessWait::SafePoint();
    int32_t socket = Socket::OpenStream();
    if (socket < 0)
        return -1;
    if (Socket::Connect(socket, address, port, ProcessWait::KillToken()) != 0)
    {
        // Read before the close, which may change it, but acted on after the close: ending the
        // process unwinds from here, and the plain descriptor has no owner that would close it.
        int error = Socket::LastError();
        Socket::Close(socket);
        endWhenKilled(error);
        return -1;
    }
    return socket;
}

int socketSelectRead(int32_t socket, int32_t timeoutMs, int32_t* error)
{
    ProcessWait::SafePoint();
    int ready = Socket::WaitReadable(socket, timeoutMs, ProcessWait::KillToken());
    if (ready < 0)
        store(error, failedWaitError());
    return ready;
}

int32_t socketReceive(int32_t socket, void* buffer, int32_t size, int32_t* error)
{
    ProcessWait::SafePoint();
    int32_t received = Socket::Receive(socket, buffer, size, ProcessWait::KillToken());
    // After a positive count error is left untouched, so it has a meaning only when the result is
    // 0 or negative.
    if (received == 0)
        store(error, 0);
    else if (received < 0)
        store(error, failedWaitError());
    return received;
}

int32_t socketReceiveTimed(int32_t socket, void* buffer, int32_t size, int32_t* error, int32_t timeoutMs)
{
    // With a time-out of 500, a silent peer gives 0 with error 60 after about 500 ms. A peer that
    // closes also gives 0, but with error 0, since a closed connection counts as readable. The
    // caller must look at error to tell them apart.
    if (timeoutMs >= 0)
    {
        int32_t waitError = 0;
        int ready = socketSelectRead(socket, timeoutMs, &waitError);
        if (ready == 0)
        {
            store(error, Socket::ERROR_TIMED_OUT);
            return 0;
        }
        if (ready < 0)
        {
            store(error, waitError);
            return -1;
        }
    }
    return socketReceive(socket, buffer, size, error);
}

int32_t socketSend(int32_t socket, const void* data, int32_t length, int32_t* error)
{
    ProcessWait::SafePoint();
    int32_t sent = Socket::Send(socket, data, length, ProcessWait::KillToken());
    if (sent < 0)
        store(error, failedWaitError());
    return sent;
}

int socketShutdown(int32_t socket)
{
    return Socket::Shutdown(socket) == 0 ? 0 : Socket::LastError();
}

int socketClose(int32_t socket)
{
    return Socket::Close(socket) == 0 ? 0 : Socket::LastError();
}

int socketSetBlocking(int32_t socket, bool blocking)
{
    return Socket::SetBlocking(socket, blocking) == 0 ? 0 : -1;
}

int socketSetKeepAlive(int32_t socket)
{
    return Socket::SetKeepAlive(socket) == 0 ? 0 : -1;
}

int socketSetNoDelay(int32_t socket, bool on)
{
    return Socket::SetNoDelay(socket, on) == 0 ? 0 : -1;
}

int socketSetReceiveTimeout(int32_t socket, uint32_t timeoutMs)
{
    return Socket::SetReceiveTimeout(socket, timeoutMs) == 0 ? 0 : -1;
}

int socketSetSendTimeout(int32_t socket, uint32_t timeoutMs)
{
    return Socket::SetSendTimeout(socket, timeoutMs) == 0 ? 0 : -1;
}

int32_t socketGetLocalPort(int32_t socket)
{
    return Socket::LocalPort(socket);
}

int32_t socketLastError()
{
    return Socket::LastError();
}

const char* socketErrorText(int32_t error)
{
    return Socket::ErrorText(error);
}

IpAddress getConfiguredIpAddress()
{
    CmdLineParams commandLine(GetCmdLineParams());
    auto [dotted, hasAddress] = commandLine.GetValue("/IPADDR");
    // The address decides even when it cannot be read; the host name is then not tried.
    if (hasAddress)
        return Socket::ParseAddress(dotted.c_str());
    auto [hostName, hasHostName] = commandLine.GetValue("/HOSTNAME");
    IpAddress address = 0;
    if (hasHostName && Socket::ResolveHost(hostName.c_str(), &address))
        return address;
    return 0;
}

IpAddress getServerIpAddress()
{
    CmdLineParams commandLine(GetCmdLineParams());
    IpAddress configured = getConfiguredIpAddress();
    if (commandLine.GetValue("/IPADDR").second || (commandLine.GetValue("/HOSTNAME").second && configured != 0))
        return configured;
    return Socket::ParseAddress("127.0.0.1");
}

char* ipAddressToString(char* buffer, IpAddress address)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    std::snprintf(buffer, IP_ADDRESS_TEXT_SIZE, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return buffer;
}
