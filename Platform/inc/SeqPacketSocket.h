#pragma once

#include <cstdint>
#include <string>

class WakeEvent;

// One end of a Unix-domain SOCK_SEQPACKET socket: message boundaries are kept, so one receive is one
// message. The object owns its descriptor and closes it once, at destruction; a socket that is being
// waited on is woken by the wait's event, never by closing it. Sends never raise SIGPIPE. One thread
// receives and one sends at a time; Shutdown may come from any thread.
class SeqPacketSocket
{
public:
    // Results of Receive besides a byte count.
    static constexpr int BROKEN = -1;   // the peer has gone or the socket failed
    static constexpr int STOPPED = -2;  // the wake event was set
    static constexpr int NOTHING = -3;  // no message waits (ReceiveReady), no room for one (SendReady)

    SeqPacketSocket();
    ~SeqPacketSocket();
    SeqPacketSocket(SeqPacketSocket&& other) noexcept;
    SeqPacketSocket& operator=(SeqPacketSocket&& other) noexcept;
    SeqPacketSocket(const SeqPacketSocket&) = delete;
    SeqPacketSocket& operator=(const SeqPacketSocket&) = delete;

    // A socket connected to the listener at path; invalid when none answers there.
    static SeqPacketSocket Connect(const std::string& path);
    // A socket listening at path; invalid when it cannot bind (the path in use: remove a stale file first).
    static SeqPacketSocket Listen(const std::string& path);
    // A new pair of connected sockets (for tests and in-process peers).
    static void Pair(SeqPacketSocket& first, SeqPacketSocket& second);

    bool IsValid() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    // The next connection of a listening socket, waiting until one comes or stop is set (then invalid).
    SeqPacketSocket Accept(const WakeEvent& stop);
    // One message: the bytes sent, or BROKEN.
    int Send(const void* data, uint32_t length);
    // One message without blocking: the bytes sent, NOTHING when the socket has no room for it now (a
    // poll for POLLOUT tells when it has), or BROKEN.
    int SendReady(const void* data, uint32_t length);
    // The next message into buffer (a longer message is cut to size): its byte count (0 for an empty
    // message), BROKEN when the peer has gone, STOPPED when stop was set first. With a watch, it reads
    // without blocking for up to watchUs microseconds first (WatchAfterTraffic), so that a message that
    // comes meanwhile costs one read alone.
    int Receive(void* buffer, uint32_t size, const WakeEvent& stop, uint32_t watchUs = 0);
    // The message that waits, without blocking: as Receive, or NOTHING when none waits. events are those
    // that a poll reported for the socket, or 0 without a poll (a zero-time poll then tells an empty
    // message from the peer's end).
    int ReceiveReady(void* buffer, uint32_t size, short events);
    // Wakes a reader blocked on the socket, which then reads BROKEN.
    void Shutdown();

private:
    explicit SeqPacketSocket(int descriptor) : descriptor(descriptor) {}
    // Waits until the socket or stop is readable: 1 the socket, 0 stop, -1 failure.
    int WaitReadable(const WakeEvent& stop, short* events) const;

    int descriptor;
};
