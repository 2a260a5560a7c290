#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "CASemaphore.h"

class ServiceClient;
class SigConsumer;
class TickAllowance;
class TraceScope;

// One time base of the timer server: the timer clients registered for it, each of which receives a
// TickSignal on every tick of the base. The list is changed by the clients' threads and walked by the
// server's thread, always under the service's lock.
class TimerService
{
public:
    // period in ms (a multiple of the 4 ms beat); phaseOffset in beats.
    TimerService(uint32_t period, uint32_t phaseOffset);
    virtual ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Appends the registration; false (nothing added) for a null consumer. With an allowance the
    // service queues the ticks it allows without waking the client.
    bool addClient(SigConsumer* consumer, int32_t pid, TickAllowance* allowance = nullptr);
    // Removes every registration of the consumer; the number removed.
    int removeClient(SigConsumer* consumer);
    // Whether the service ticks on this beat: (phase offset + beat) mod (period / 4) = 0.
    bool isDue(uint32_t beat) const;
    // Sends one tick to every registration made by joinedBy (a value of Clock::MonotonicCounter; a beat
    // taken late ticks no client that registered after it was due), in registration order.
    void tick(uint64_t joinedBy);
    // Whether any client is registered.
    bool hasClients();
    // The header line "--- <period> ms service (<n>) ---" and one line per registration, each ended by
    // a line feed.
    std::string toString();

    uint32_t getPeriod() const { return period; }

    // The trace scope "TimerService" of the timer server and its services.
    static TraceScope& traceScope();

private:
    uint32_t phaseOffset;
    uint32_t period;
    std::list<std::unique_ptr<ServiceClient>> clients;
    CASemaphore lock;
};
