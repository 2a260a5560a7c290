#pragma once

#include <cstdint>
#include <string>

class SigConsumer;

// One registration with a time base of the timer server: the timer client (as the consumer of its
// ticks) and the process that owns it. Used under the lock of its time base's service.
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

private:
    SigConsumer* consumer;
    int32_t pid;
};
