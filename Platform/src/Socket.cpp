#include "Socket.h"

#include "Clock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <optional>

namespace
{
thread_local int lastError = 0;

int failWith(int berkeleyError)
{
    lastError = berkeleyError;
    return -1;
}

int fail(int hostError)
{
    return failWith(Socket::ToBerkeleyError(hostError));
}

// 1 blocking, 0 non-blocking, -1 failure.
int blockingMode(int32_t socket)
{
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0)
        return fail(errno);
    return (flags & O_NONBLOCK) == 0 ? 1 : 0;
}

// The socket's receive or send time-out option in ms; -1 when it is not set.
int32_t timeoutOption(int32_t socket, int option)
{
    timeval value{};
    socklen_t size = sizeof value;
    if (getsockopt(socket, SOL_SOCKET, option, &value, &size) != 0)
        return -1;
    int64_t ms = static_cast<int64_t>(value.tv_sec) * 1000 + (value.tv_usec + 999) / 1000;
    if (ms <= 0)
        return -1;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

int setTimeoutOption(int32_t socket, int option, uint32_t timeoutMs)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    return setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0 ? 0 : fail(errno);
}

int setFlag(int32_t socket, int level, int option, bool on)
{
    int value = on ? 1 : 0;
    return setsockopt(socket, level, option, &value, sizeof value) == 0 ? 0 : fail(errno);
}

sockaddr_in endpoint(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// The end of a wait of at most timeoutMs from now (negative: none).
class Deadline
{
public:
    explicit Deadline(int32_t timeoutMs)
        : unlimited(timeoutMs < 0), end(unlimited ? 0 : Clock::DeadlineAfterMs(static_cast<uint32_t>(timeoutMs)))
    {
    }
    // Milliseconds left, rounded up; -1 without limit.
    int32_t Remaining() const
    {
        if (unlimited)
            return -1;
        const uint32_t left = Clock::MsUntil(end);
        return left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
    }
    bool Passed() const { return !unlimited && Clock::MsUntil(end) == 0; }

private:
    bool unlimited;
    uint64_t end;  // a value of Clock::MonotonicCounter
};

// An event descriptor that becomes readable when the stop token is stopped, for a wait in poll.
class StopWake
{
public:
    explicit StopWake(const std::stop_token& stop)
    {
        if (!stop.stop_possible())
            return;
        descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (descriptor >= 0)
            callback.emplace(stop, Notify{descriptor});
    }
    ~StopWake()
    {
        // The callback is gone (and not running) before its descriptor is closed.
        callback.reset();
        if (descriptor >= 0)
            close(descriptor);
    }
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

    int Descriptor() const { return descriptor; }

private:
    struct Notify
    {
        int descriptor;
        void operator()() const noexcept
        {
            uint64_t one = 1;
            ssize_t written = write(descriptor, &one, sizeof one);
            static_cast<void>(written);
        }
    };

    int descriptor = -1;
    std::optional<std::stop_callback<Notify>> callback;
};

// Waits at most timeoutMs (negative: without limit) for the events on the socket: 1 ready, 0 time-out,
// -1 failure (ERROR_INTERRUPTED when the stop token was stopped).
int waitFor(int32_t socket, short events, int32_t timeoutMs, const std::stop_token& stop)
{
    if (socket < 0)
        return failWith(Socket::ERROR_BAD_DESCRIPTOR);
    if (stop.stop_requested())
        return failWith(Socket::ERROR_INTERRUPTED);
    StopWake wake(stop);
    if (stop.stop_possible() && wake.Descriptor() < 0)
        return fail(errno);
    pollfd descriptors[2] = {{socket, events, 0}, {wake.Descriptor(), POLLIN, 0}};
    nfds_t count = wake.Descriptor() >= 0 ? 2 : 1;
    Deadline deadline(timeoutMs);
    for (;;)
    {
        int ready = poll(descriptors, count, deadline.Remaining());
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (count == 2 && descriptors[1].revents != 0)
            return failWith(Socket::ERROR_INTERRUPTED);
        if (ready == 0)
        {
            if (deadline.Passed())
                return 0;
            continue;
        }
        if ((descriptors[0].revents & POLLNVAL) != 0)
            return failWith(Socket::ERROR_BAD_DESCRIPTOR);
        return 1;
    }
}

// The second half of a blocking connect begun on the socket made non-blocking.
int finishConnect(int32_t socket, int connectError, const std::stop_token& stop)
{
    if (connectError != EINPROGRESS && connectError != EINTR)
        return fail(connectError);
    if (waitFor(socket, POLLOUT, -1, stop) < 0)
        return -1;
    int socketError = 0;
    socklen_t size = sizeof socketError;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &socketError, &size) != 0)
        return fail(errno);
    return socketError == 0 ? 0 : fail(socketError);
}
}  // namespace

int Socket::Startup()
{
    return 0;
}

int32_t Socket::OpenStream()
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return socket >= 0 ? socket : fail(errno);
}

int Socket::Bind(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in local = endpoint(address, port);
    return bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : fail(errno);
}

int Socket::Listen(int32_t socket, int backlog)
{
    return listen(socket, backlog) == 0 ? 0 : fail(errno);
}

int32_t Socket::Accept(int32_t socket, uint32_t* address, uint16_t* port, std::stop_token stop)
{
    int blocking = blockingMode(socket);
    if (blocking < 0)
        return -1;
    for (;;)
    {
        if (blocking == 1 && waitFor(socket, POLLIN, -1, stop) < 0)
            return -1;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        int accepted = accept4(socket, reinterpret_cast<sockaddr*>(&peer), &size,
                               SOCK_CLOEXEC | (blocking == 1 ? 0 : SOCK_NONBLOCK));
        if (accepted >= 0)
        {
            if (address != nullptr)
                *address = peer.sin_addr.s_addr;
            if (port != nullptr)
                *port = ntohs(peer.sin_port);
            return accepted;
        }
        // A blocking accept that found the connection gone again waits for the next one.
        if (blocking == 0 || (errno != EAGAIN && errno != EINTR))
            return fail(errno);
    }
}

int Socket::Connect(int32_t socket, uint32_t address, uint16_t port, std::stop_token stop)
{
    sockaddr_in target = endpoint(address, port);
    const auto* targetAddress = reinterpret_cast<const sockaddr*>(&target);
    int blocking = blockingMode(socket);
    if (blocking < 0)
        return -1;
    if (blocking == 0)
    {
        if (connect(socket, targetAddress, sizeof target) == 0)
            return 0;
        // A connection still being made answers would-block, as the firmware expects of this call.
        return errno == EINPROGRESS ? failWith(ERROR_WOULD_BLOCK) : fail(errno);
    }
    // The wait for the connection is a wait of our own, so that the stop token can end it.
    if (SetBlocking(socket, false) != 0)
        return -1;
    int result = connect(socket, targetAddress, sizeof target) == 0 ? 0 : finishConnect(socket, errno, stop);
    int error = lastError;
    SetBlocking(socket, true);
    lastError = error;
    return result;
}

int Socket::WaitReadable(int32_t socket, int32_t timeoutMs, std::stop_token stop)
{
    return waitFor(socket, POLLIN, timeoutMs, stop);
}

int32_t Socket::Receive(int32_t socket, void* buffer, int32_t size, std::stop_token stop)
{
    if (size < 0)
        return failWith(ERROR_INVALID);
    int blocking = blockingMode(socket);
    if (blocking < 0)
        return -1;
    if (blocking == 0)
    {
        ssize_t received = recv(socket, buffer, static_cast<size_t>(size), 0);
        return received >= 0 ? static_cast<int32_t>(received) : fail(errno);
    }
    Deadline deadline(timeoutOption(socket, SO_RCVTIMEO));
    for (;;)
    {
        int ready = waitFor(socket, POLLIN, deadline.Remaining(), stop);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return failWith(ERROR_TIMED_OUT);
        ssize_t received = recv(socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (received >= 0)
            return static_cast<int32_t>(received);
        if (errno != EAGAIN && errno != EINTR)
            return fail(errno);
    }
}

int32_t Socket::Send(int32_t socket, const void* data, int32_t length, std::stop_token stop)
{
    if (length < 0)
        return failWith(ERROR_INVALID);
    int blocking = blockingMode(socket);
    if (blocking < 0)
        return -1;
    if (blocking == 0)
    {
        ssize_t sent = send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        return sent >= 0 ? static_cast<int32_t>(sent) : fail(errno);
    }
    const auto* bytes = static_cast<const char*>(data);
    int32_t total = 0;
    Deadline deadline(timeoutOption(socket, SO_SNDTIMEO));
    while (total < length)
    {
        ssize_t sent = send(socket, bytes + total, static_cast<size_t>(length - total), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
        {
            total += static_cast<int32_t>(sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        int ready = errno == EAGAIN ? waitFor(socket, POLLOUT, deadline.Remaining(), stop) : fail(errno);
        if (ready == 1)
            continue;
        if (ready == 0)
            failWith(ERROR_TIMED_OUT);
        // Bytes already on their way are answered as a short send, unless a stop ended the wait.
        return total > 0 && lastError != ERROR_INTERRUPTED ? total : -1;
    }
    return total;
}

int Socket::Shutdown(int32_t socket)
{
    return shutdown(socket, SHUT_RDWR) == 0 ? 0 : fail(errno);
}

int Socket::Close(int32_t socket)
{
    // The descriptor is released even when close is interrupted; it must not be closed again.
    if (close(socket) == 0 || errno == EINTR)
        return 0;
    return fail(errno);
}

int Socket::SetBlocking(int32_t socket, bool blocking)
{
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0)
        return fail(errno);
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(socket, F_SETFL, flags) == 0 ? 0 : fail(errno);
}

int Socket::SetReuseAddress(int32_t socket)
{
    return setFlag(socket, SOL_SOCKET, SO_REUSEADDR, true);
}

int Socket::SetKeepAlive(int32_t socket)
{
    constexpr int IDLE_SECONDS = 60;
    constexpr int INTERVAL_SECONDS = 10;
    constexpr int PROBES = 6;
    if (setFlag(socket, SOL_SOCKET, SO_KEEPALIVE, true) != 0)
        return -1;
    for (auto [option, value] : {std::pair{TCP_KEEPIDLE, IDLE_SECONDS}, std::pair{TCP_KEEPINTVL, INTERVAL_SECONDS},
                                 std::pair{TCP_KEEPCNT, PROBES}})
        if (setsockopt(socket, IPPROTO_TCP, option, &value, sizeof value) != 0)
            return fail(errno);
    return 0;
}

int Socket::SetNoDelay(int32_t socket, bool on)
{
    return setFlag(socket, IPPROTO_TCP, TCP_NODELAY, on);
}

int Socket::SetReceiveTimeout(int32_t socket, uint32_t timeoutMs)
{
    return setTimeoutOption(socket, SO_RCVTIMEO, timeoutMs);
}

int Socket::SetSendTimeout(int32_t socket, uint32_t timeoutMs)
{
    return setTimeoutOption(socket, SO_SNDTIMEO, timeoutMs);
}

int32_t Socket::LocalPort(int32_t socket)
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return fail(errno);
    return ntohs(local.sin_port);
}

uint32_t Socket::ParseAddress(const char* text)
{
    return text == nullptr ? ADDRESS_NONE : inet_addr(text);
}

bool Socket::ResolveHost(const char* name, uint32_t* address)
{
    if (name == nullptr || address == nullptr)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    bool resolved = false;
    for (addrinfo* entry = found; entry != nullptr && !resolved; entry = entry->ai_next)
    {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr)
        {
            *address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            resolved = true;
        }
    }
    freeaddrinfo(found);
    return resolved;
}

int Socket::LastError()
{
    return lastError;
}

const char* Socket::ErrorText(int berkeleyError)
{
    // The host numbers that map to another number come first: a number that passes unchanged may also
    // be the 4.4BSD number of a different host error.
    constexpr int LAST_HOST_ERROR = 150;
    for (int host = 1; host <= LAST_HOST_ERROR; ++host)
        if (host != ToBerkeleyError(host) && ToBerkeleyError(host) == berkeleyError)
            return strerror(host);
    return strerror(berkeleyError);
}

int Socket::ToBerkeleyError(int hostError)
{
    // Linux and 4.4BSD share the numbers 1 to 34 except 11; those, and numbers without a 4.4BSD
    // counterpart, pass unchanged.
    switch (hostError)
    {
    case EDEADLK: return 11;
    case EAGAIN: return 35;
    case EINPROGRESS: return 36;
    case EALREADY: return 37;
    case ENOTSOCK: return 38;
    case EDESTADDRREQ: return 39;
    case EMSGSIZE: return 40;
    case EPROTOTYPE: return 41;
    case ENOPROTOOPT: return 42;
    case EPROTONOSUPPORT: return 43;
    case ESOCKTNOSUPPORT: return 44;
    case EOPNOTSUPP: return 45;
    case EPFNOSUPPORT: return 46;
    case EAFNOSUPPORT: return 47;
    case EADDRINUSE: return 48;
    case EADDRNOTAVAIL: return 49;
    case ENETDOWN: return 50;
    case ENETUNREACH: return 51;
    case ENETRESET: return 52;
    case ECONNABORTED: return 53;
    case ECONNRESET: return 54;
    case ENOBUFS: return 55;
    case EISCONN: return 56;
    case ENOTCONN: return 57;
    case ESHUTDOWN: return 58;
    case ETOOMANYREFS: return 59;
    case ETIMEDOUT: return 60;
    case ECONNREFUSED: return 61;
    case ELOOP: return 62;
    case ENAMETOOLONG: return 63;
    case EHOSTDOWN: return 64;
    case EHOSTUNREACH: return 65;
    case ENOTEMPTY: return 66;
    case EUSERS: return 68;
    case EDQUOT: return 69;
    case ESTALE: return 70;
    case EREMOTE: return 71;
    case ENOLCK: return 77;
    case ENOSYS: return 78;
    default: return hostError;
    }
}
