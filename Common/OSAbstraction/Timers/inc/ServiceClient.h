#pragma once

#include <cstdint>
#include <string>

class SigConsumer;
class TickAllowance;

// One registration with a time base of the timer server: the timer client (as the consumer of its
// ticks), the process that owns it, when it registered and the client's tick allowance, if it keeps one.
// Used under the lock of its time base's service.
class ServiceClient
{
public:
    // allowance may be null: every tick is sent.
    ServiceClient(SigConsumer* consumer, int32_t pid, TickAllowance* allowance = nullptr);
    virtual ~ServiceClient();

    // Sends one TickSignal, addressed to the consumer, to the owner process; quietly (without waking it)
    // when the allowance lets the tick wait. While the clients' schedule lines are traced, and while the
    // OS statistics record, every tick wakes its client.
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
    TickAllowance* allowance;
};
