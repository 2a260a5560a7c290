#pragma once

#include <cstdint>

class SigBase;

// An object inside a process that takes the signals whose consumer field names it (a timer client,
// for example). Signals refer to their consumers by a 32-bit handle, which is what travels in the
// stream; a handle whose consumer is gone names none. Any thread may make, destroy and look up a
// consumer; consume runs on the thread of the process that received the signal.
class SigConsumer {
public:
    SigConsumer();
    SigConsumer(const SigConsumer& other);
    SigConsumer& operator=(const SigConsumer&);

    // Takes the signal; answers whether it took it.
    virtual bool consume(SigBase* signal) = 0;
    virtual ~SigConsumer();

    // The handle of this consumer; never 0.
    uint32_t getHandle() const { return mHandle; }
    // The consumer with this handle, or none (0, unknown or already destroyed).
    static SigConsumer* fromHandle(uint32_t handle);

private:
    uint32_t mHandle;
};
