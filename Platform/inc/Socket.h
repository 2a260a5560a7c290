#pragma once

#include <cstdint>
#include <stop_token>

// The host's TCP/IPv4 sockets in the form the firmware's socket layer was written against: integer
// descriptors, 0 or a count for success and -1 for failure, with the calling thread's last error in the
// 4.4BSD numbering (LastError). Sends never raise SIGPIPE, descriptors are not inherited by child
// programs, and every wait of a blocking operation also ends when its stop token is stopped; such an
// operation then fails with ERROR_INTERRUPTED. Any thread may call it; a socket is used by the threads
// its owner assigns.
class Socket
{
public:
    // Error numbers of the 4.4BSD numbering that callers test for.
    static constexpr int ERROR_INTERRUPTED = 4;
    static constexpr int ERROR_BAD_DESCRIPTOR = 9;
    static constexpr int ERROR_ACCESS = 13;
    static constexpr int ERROR_INVALID = 22;
    static constexpr int ERROR_WOULD_BLOCK = 35;
    static constexpr int ERROR_IN_PROGRESS = 36;
    static constexpr int ERROR_ADDRESS_IN_USE = 48;
    static constexpr int ERROR_CONNECTION_RESET = 54;
    static constexpr int ERROR_NOT_CONNECTED = 57;
    static constexpr int ERROR_TIMED_OUT = 60;
    static constexpr int ERROR_CONNECTION_REFUSED = 61;

    // The address that ParseAddress answers for an unreadable text (all ones).
    static constexpr uint32_t ADDRESS_NONE = 0xFFFFFFFFu;

    // Starts the host's sockets; nothing to do on this host, always 0.
    static int Startup();
    // A new blocking TCP/IPv4 socket, or -1.
    static int32_t OpenStream();
    // Binds to address (network byte order, 0: every local address) and port (host order).
    static int Bind(int32_t socket, uint32_t address, uint16_t port);
    static int Listen(int32_t socket, int backlog);
    // The next pending connection: a new socket in the listening socket's blocking mode, the peer's
    // address (network order) and port (host order) stored where asked. A blocking listening socket waits
    // for a connection; a non-blocking one fails with ERROR_WOULD_BLOCK when none is pending.
    static int32_t Accept(int32_t socket, uint32_t* address, uint16_t* port, std::stop_token stop);
    // Connects to address and port. A blocking socket waits until the connection is made or refused.
    static int Connect(int32_t socket, uint32_t address, uint16_t port, std::stop_token stop);
    // Waits at most timeoutMs (negative: without limit, 0: only looks) until the socket is readable (data,
    // a pending connection, the peer's close or an error): 1 readable, 0 time-out, -1 failure.
    static int WaitReadable(int32_t socket, int32_t timeoutMs, std::stop_token stop);
    // One receive: the bytes received, 0 when the peer has closed, -1 on failure. A blocking socket waits
    // for data, at most its receive time-out (then ERROR_TIMED_OUT).
    static int32_t Receive(int32_t socket, void* buffer, int32_t size, std::stop_token stop);
    // One send: a blocking socket sends every byte, waiting for room at most its send time-out, and answers
    // the bytes sent (-1 when none could be); a non-blocking socket sends what fits now.
    static int32_t Send(int32_t socket, const void* data, int32_t length, std::stop_token stop);
    // Shuts both directions: wakes a reader blocked on the socket, which then reads the end.
    static int Shutdown(int32_t socket);
    static int Close(int32_t socket);
    static int SetBlocking(int32_t socket, bool blocking);
    // Lets a listening socket bind its port again at once after an earlier one is closed.
    static int SetReuseAddress(int32_t socket);
    // Keep-alive probes after 60 s of silence, every 10 s, 6 unanswered ones end the connection.
    static int SetKeepAlive(int32_t socket);
    static int SetNoDelay(int32_t socket, bool on);
    static int SetReceiveTimeout(int32_t socket, uint32_t timeoutMs);
    static int SetSendTimeout(int32_t socket, uint32_t timeoutMs);
    // The port (host order) the socket is bound to, or -1.
    static int32_t LocalPort(int32_t socket);

    // A dotted IPv4 address in network byte order; ADDRESS_NONE for an unreadable text.
    static uint32_t ParseAddress(const char* text);
    // The first IPv4 address of the host name (network order); false when there is none.
    static bool ResolveHost(const char* name, uint32_t* address);

    // The error of the calling thread's last failed operation, in the 4.4BSD numbering.
    static int LastError();
    // A host error number in the 4.4BSD numbering.
    static int ToBerkeleyError(int hostError);
    // The host's text of an error of the 4.4BSD numbering ("Address already in use" for 48).
    static const char* ErrorText(int berkeleyError);
};
