#pragma once

#include <poll.h>

#include <cstdint>

// Watches for a message whose peer usually answers soon: for up to watchUs microseconds it calls look,
// yielding the processor every few looks, until look answers other than 0, so that a message that
// comes within that time is taken without a sleep and a wake-up of the thread. The answer is look's last
// (0 when the time ran out). Callers watch only right after traffic, so that a thread that has nothing
// to do never spins.
int WatchAfterTraffic(uint32_t watchUs, int (*look)(void* context), void* context);

// A poll for descriptors whose peer usually answers soon: it watches them with zero-time polls for up to
// watchUs microseconds (WatchAfterTraffic), then blocks until one is ready. The result is that of poll.
int PollAfterTraffic(pollfd* entries, nfds_t count, uint32_t watchUs);
