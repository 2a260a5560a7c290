#pragma once

#include <atomic>
#include <cstdint>

// The units that the LAN transport has given one connection's sender and that the sender has not yet
// written. The receiver reads the connection only while the backlog is at most LIMIT: a controller that
// sends without reading its answers then meets a full TCP window instead of a module whose memory
// grows with every unit it sends.
//
// Threads: the transport adds, the sender takes, the receiver waits; any of them may read the count.
class LanSendBacklog
{
public:
    static constexpr int32_t LIMIT = 64;

    // A unit given to the sender.
    void added() { count.fetch_add(1, std::memory_order_relaxed); }
    // A unit the sender has written or failed to write; wakes the receiver when there is room again.
    void taken();
    // Waits until the backlog is at most LIMIT; a point where the caller may be ended.
    void waitForRoom() const;
    int32_t size() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> count{0};
};
