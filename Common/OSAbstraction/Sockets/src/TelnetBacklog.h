#pragma once

#include <atomic>
#include <cstdint>

// The bytes queued for a telnet connection's output process and not yet sent: each block is added by
// whoever hands it on to the output process and removed by the output process once it has sent (or
// dropped) it. The input process reads no more from the client while the backlog is above LIMIT, so
// a client that sends without reading cannot make the program grow; the server lets the backlog drain
// before it ends a connection that the client has half-closed. Any thread of the connection may call it.
class TelnetBacklog
{
public:
    static constexpr int32_t LIMIT = 256 * 1024;

    void Add(int32_t bytes) { queued.fetch_add(bytes); }
    void Remove(int32_t bytes) { queued.fetch_sub(bytes); }
    int32_t Bytes() const { return queued.load(); }
    bool Full() const { return Bytes() > LIMIT; }

private:
    std::atomic<int32_t> queued{0};
};
