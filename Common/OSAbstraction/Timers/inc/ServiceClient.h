#pragma once

#include <cstdint>
#include <string>

class SigConsumer;

// One registration with a time base of the timer server: the timer client (as the consumer of its
// ticks), the process that owns it and when it registered. Used under the lock of its time base's
// service.
class ServiceClient
{
public:
    ServiceClient(SigConsumer* consumer, int32_t pid);
    virtual ~ServiceClient();

    // Sends one TickSignal, addressed to the consumer, to the owner process.
    void sendTick() const;
    // "'<process name>' with Sig-Consumer=0x<consumer>".
    std::string toString() const;

    SigConsumer* getConsumer() const { return consumer; }
    int32_t getPid() const { return pid; }
    // When the registration was made (a value of Clock::MonotonicCounter).
    uint64_t getJoined() const { return joined; }

private:
    SigConsumer* consumer;
    int32_t pid;
    uint64_t joined;
};
