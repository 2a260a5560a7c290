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
    // The counter stays above 0 (readable) until Reset drains it.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof(one));
}

void WakeEvent::Reset()
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t read_ = read(descriptor, &value, sizeof(value));
}

bool WakeEvent::IsSet() const
{
    return Wait(0);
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
