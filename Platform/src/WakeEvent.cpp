#include "WakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

WakeEvent::WakeEvent() : descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (descriptor >= 0)
        close(descriptor);
}

void WakeEvent::Set()
{
    MutexLock lock(changing);
    set.store(true, std::memory_order_release);
    // The counter stays above 0 (readable) until Reset drains it.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof(one));
}

void WakeEvent::Reset()
{
    MutexLock lock(changing);
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t read_ = read(descriptor, &value, sizeof(value));
    set.store(false, std::memory_order_release);
}

bool WakeEvent::IsSet() const
{
    return set.load(std::memory_order_acquire);
}

bool WakeEvent::Wait(int timeoutMs) const
{
    pollfd entry{descriptor, POLLIN, 0};
    for (;;)
    {
        const int ready = poll(&entry, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR)
            return ready == 1;
    }
}
