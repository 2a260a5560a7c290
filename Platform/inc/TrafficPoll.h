#pragma once

#include <poll.h>

#include <cstdint>

// A poll for descriptors whose peer usually answers soon: for up to watchUs microseconds it looks at
// them without blocking, yielding the processor between two looks, so that a message that comes within
// that time is taken without a sleep and a wake-up of the thread; then it blocks until one is ready.
// The result is that of poll. Callers pass a watch only right after traffic, so that a thread that has
// nothing to do never spins.
int PollAfterTraffic(pollfd* entries, nfds_t count, uint32_t watchUs);
