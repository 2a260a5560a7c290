/*
 * Carries whole messages between local processes over Unix sequenced-packet sockets. Connect,
 * Listen and Pair make the sockets, and Accept takes connections from a listening one; each object
 * owns its descriptor, with -1 meaning none. Receive and Accept sleep in WaitReadable, which polls
 * the socket together with a stop event, so another thread can end them by setting it. Sending and
 * receiving return a byte count or a code such as NOTHING or BROKEN.
 */
#include "SeqPacketSocket.h"

#include "TrafficPoll.h"
#include "WakeEvent.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The name needs room for its terminating zero; a path too long is refused, not cut, since a
    // cut one would name another file.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
} // namespace

SeqPacketSocket::SeqPacketSocket() : descriptor(-1) {}

SeqPacketSocket::~SeqPacketSocket()
{
    if (descriptor >= 0)
        close(descriptor);
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
SeqPacketSocket::SeqPacketSocket(SeqPacketSocket&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

SeqPacketSocket& SeqPacketSocket::operator=(SeqPacketSocket&& other) noexcept
{
    if (this != &other)
    {
        if (descriptor >= 0)
            close(descriptor);
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

SeqPacketSocket SeqPacketSocket::Connect(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return SeqPacketSocket();
    SeqPacketSocket socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return socket;
    if (connect(socket.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return SeqPacketSocket();
    return socket;
}

SeqPacketSocket SeqPacketSocket::Listen(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return SeqPacketSocket();
    SeqPacketSocket socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return socket;
    // bind creates the file at path and fails when the name is taken, even by the leftover of a
    // closed listener.
    if (bind(socket.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(socket.descriptor, 16) != 0)
        return SeqPacketSocket();
    return socket;
}

void SeqPacketSocket::Pair(SeqPacketSocket& first, SeqPacketSocket& second)
{
    int descriptors[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, descriptors) != 0)
        return;
    first = SeqPacketSocket(descriptors[0]);
    second = SeqPacketSocket(descriptors[1]);
}

int SeqPacketSocket::WaitReadable(const WakeEvent& stop, short* events) const
{
    // poll skips a descriptor of -1, so on an invalid socket only stop ends the wait.
    pollfd entries[2] = {{descriptor, POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
    for (;;)
    {
        const int ready = poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        // Looked at first: when a stop and a message are there together, the stop wins.
        if (entries[1].revents != 0)
            return 0;
        if (events != nullptr)
            *events = entries[0].revents;
        return 1;
    }
}

SeqPacketSocket SeqPacketSocket::Accept(const WakeEvent& stop)
{
    for (;;)
    {
        const int ready = WaitReadable(stop, nullptr);
        if (ready <= 0)
            return SeqPacketSocket();
        const int accepted = accept4(descriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0)
            return SeqPacketSocket(accepted);
        // These errors come from a signal or a single connection attempt, not from the listener,
        // so the wait starts anew.
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
            return SeqPacketSocket();
    }
}

namespace
{
int SendWith(int descriptor, const void* data, uint32_t length, int flags)
{
    for (;;)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
        // default ends the process. A sequenced packet is sent whole or not at all, so there is no
        // remainder to send.
        const ssize_t sent = send(descriptor, data, length, MSG_NOSIGNAL | flags);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EAGAIN && (flags & MSG_DONTWAIT) != 0)
            return SeqPacketSocket::NOTHING;
        if (errno != EINTR)
            return SeqPacketSocket::BROKEN;
    }
}
} // namespace

int SeqPacketSocket::Send(const void* data, uint32_t length)
{
    return SendWith(descriptor, data, length, 0);
}

// Yields NOTHING instead of blocking while the socket has no room for the message.
int SeqPacketSocket::SendReady(const void* data, uint32_t length)
{
    return SendWith(descriptor, data, length, MSG_DONTWAIT);
}

namespace
{
// One look of a watching Receive: its result once stop is set or a message was read.
struct ReceiveLook
{
    SeqPacketSocket& socket;
    void* buffer;
    uint32_t size;
    const WakeEvent& stop;
    int result;
};

int LookForMessage(void* context)
{
    auto* look = static_cast<ReceiveLook*>(context);
    look->result = look->stop.IsSet() ? SeqPacketSocket::STOPPED : look->socket.ReceiveReady(look->buffer, look->size, 0);
    return look->result != SeqPacketSocket::NOTHING ? 1 : 0;
}
} // namespace

int SeqPacketSocket::Receive(void* buffer, uint32_t size, const WakeEvent& stop, uint32_t watchUs)
{
    ReceiveLook look{*this, buffer, size, stop, NOTHING};
    if (WatchAfterTraffic(watchUs, LookForMessage, &look) != 0)
        return look.result;
    for (;;)
    {
        short events = 0;
        const int ready = WaitReadable(stop, &events);
        if (ready == 0)
            return STOPPED;
        if (ready < 0)
            return BROKEN;
        const int received = ReceiveReady(buffer, size, events);
        // A ready poll may still find nothing to read, for instance when another thread took the
        // message; then wait again.
        if (received != NOTHING)
            return received;
    }
}

// events is what a poll just reported, or 0 when the caller has not polled. size must cover the
// largest message, as recv drops the rest of a longer one.
int SeqPacketSocket::ReceiveReady(void* buffer, uint32_t size, short events)
{
    for (;;)
    {
        const ssize_t received = recv(descriptor, buffer, size, MSG_DONTWAIT);
        if (received > 0)
            return static_cast<int>(received);
        if (received == 0)
        {
            // An empty message and the peer's end both read 0 bytes; only the end is a hang-up.
            if (events == 0)
            {
                pollfd entry{descriptor, POLLIN, 0};
                if (poll(&entry, 1, 0) > 0)
                    events = entry.revents;
            }
            return (events & (POLLHUP | POLLRDHUP | POLLERR)) != 0 ? BROKEN : 0;
        }
        if (errno == EAGAIN)
            return NOTHING;
        if (errno != EINTR)
            return BROKEN;
    }
}

// Keeps the descriptor open, so its number cannot be reused while other threads still use it;
// their sleeping polls wake with a hang-up.
void SeqPacketSocket::Shutdown()
{
    if (descriptor >= 0)
        shutdown(descriptor, SHUT_RDWR);
}
