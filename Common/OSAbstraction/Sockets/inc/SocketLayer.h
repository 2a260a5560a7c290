#pragma once

#include <cstdint>

// The firmware's TCP sockets: thin functions over the host's sockets, shared by the telnet server and
// the LAN code. A socket is an int32 descriptor (-1: none or failure); error numbers are in the 4.4BSD
// numbering (0: success; 35 would-block, 54 reset by the peer, 60 time-out ...). Time-outs are in ms.
//
// A wait of these functions is a wait of the OS model: the calling process halts in it while it is
// stopped and ends there when it is killed; the kill unwinds the caller's thread from the wait, so a
// process holds everything across one by RAII. The functions marked "a point where the caller may be
// ended" wait so; the others return at once. Any thread may call them. One socket may be used by the
// threads its owner assigns; only its owner closes it, after they have stopped.

// One IPv4 address in network byte order.
using IpAddress = uint32_t;
// The address when none is set (all ones).
constexpr IpAddress IP_ADDRESS_NONE = 0xFFFFFFFFu;
// Size of the text buffer of ipAddressToString.
constexpr int IP_ADDRESS_TEXT_SIZE = 16;
// The error number of a wait that ran out (a timed receive, a send past the socket's send time-out).
constexpr int32_t SOCKET_ERROR_TIMED_OUT = 60;

// Starts the host's sockets; called once by the platform start. Always 0 here.
int socketStartup();
// A TCP socket, blocking or not, bound to the address (0: every local address) and port (0: any free
// port); it may bind a port again at once after an earlier socket on it was closed. -1 on any failure.
int32_t socketOpenTcp(uint16_t port, IpAddress address, bool blocking);
// Listens with the backlog; negative on failure.
int socketListen(int32_t socket, int backlog);
// The next pending connection, set to blocking or not, with the peer's address and port (host order);
// -1 with the error number stored when there is none or the accept fails, -1 (the socket left open)
// when the mode cannot be set. A point where the caller may be ended.
int32_t socketAccept(int32_t listenSocket, IpAddress* address, uint16_t* port, int32_t* error, bool blocking);
// socketAccept after a wait of at most timeoutMs for a pending connection; on time-out -1 with the error
// number 0 and timedOut set; when the wait fails, -1 with its error number. A point where the caller
// may be ended.
int32_t socketAcceptTimed(int32_t listenSocket, int32_t timeoutMs, bool* timedOut, IpAddress* address,
                          uint16_t* port, int32_t* error, bool blocking);
// A blocking TCP socket connected to the address and port; -1 on failure. A point where the caller may
// be ended.
int32_t socketConnect(IpAddress address, uint16_t port);
// Waits at most timeoutMs (negative: without limit, 0: only looks) until the socket is readable: the
// count of ready sockets, 0 on time-out, negative on failure (its error number stored where asked). A
// point where the caller may be ended.
int socketSelectRead(int32_t socket, int32_t timeoutMs, int32_t* error = nullptr);
// One receive: the bytes received; 0 when the peer has closed (error number 0); negative on failure
// (its error number stored). A point where the caller may be ended.
int32_t socketReceive(int32_t socket, void* buffer, int32_t size, int32_t* error);
// socketReceive after a wait of at most timeoutMs (-1: no wait) for data; 0 with the error number 60 when
// nothing became readable in time. A point where the caller may be ended.
int32_t socketReceiveTimed(int32_t socket, void* buffer, int32_t size, int32_t* error, int32_t timeoutMs);
// One send: the bytes sent, negative on failure (its error number stored). A point where the caller
// may be ended.
int32_t socketSend(int32_t socket, const void* data, int32_t length, int32_t* error);
// Shuts both directions; a reader blocked on the socket wakes. 0 or the error number.
int socketShutdown(int32_t socket);
// Closes the socket. 0 or the error number.
int socketClose(int32_t socket);
// 0, or -1 when the option cannot be set.
int socketSetBlocking(int32_t socket, bool blocking);
// Keep-alive probes on a connection, so that a peer that has gone silently is found within minutes.
int socketSetKeepAlive(int32_t socket);
int socketSetNoDelay(int32_t socket, bool on);
int socketSetReceiveTimeout(int32_t socket, uint32_t timeoutMs);
int socketSetSendTimeout(int32_t socket, uint32_t timeoutMs);
// The port (host order) the socket is bound to; -1 when it has none.
int32_t socketGetLocalPort(int32_t socket);
// The error number of the calling thread's last failed socket operation.
int32_t socketLastError();
// The host's name of an error number of this numbering ("Address already in use" for 48).
const char* socketErrorText(int32_t error);

// The module's own address from the command line: the dotted address of "/IPADDR" (all ones when it
// cannot be read); else the first IPv4 address of the host named by "/HOSTNAME"; else 0 (any address).
IpAddress getConfiguredIpAddress();
// The address a server of the module listens on: the configured one when "/IPADDR" or "/HOSTNAME" is
// given (also "/IPADDR 0.0.0.0", every address), else the loopback address, so that the module is not
// reachable from other machines unless the command line asks for it.
IpAddress getServerIpAddress();
// The four bytes of the address in memory order, in decimal, joined by "."; buffer holds at least
// IP_ADDRESS_TEXT_SIZE bytes. Answers buffer.
char* ipAddressToString(char* buffer, IpAddress address);
