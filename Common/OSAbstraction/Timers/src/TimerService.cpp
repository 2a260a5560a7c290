/*
 * Keeps the registrations of one period in a list and sends them ticks. The server asks isDue()
 * for each beat and calls tick() when it holds. One lock orders registering, removing and ticking,
 * and tick() keeps it for the whole walk, so once removeClient() has returned, this service sends
 * that consumer no further tick.
 */
#include "TimerService.h"

#include <sstream>

#include "ServiceClient.h"
#include "Trace.h"

namespace
{
TraceScope& timerServiceScope = TimerService::traceScope();

// The beat of the time-base interrupt in ms.
constexpr uint32_t BEAT_MS = 4;

// Holds the lock of a service for one walk or change of its list.
class ListGuard
{
public:
    explicit ListGuard(CASyncObject& lock) : lock(lock) { lock.Lock(); }
    ~ListGuard() { lock.Unlock(); }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;

private:
    CASyncObject& lock;
};
}  // namespace

TraceScope& TimerService::traceScope()
{
    // Built at the first call, so static initialisers in other files can use it whatever their
    // order.
    static TraceScope scope("TimerService");
    return scope;
}

TimerService::TimerService(uint32_t period, uint32_t phaseOffset) : phaseOffset(phaseOffset), period(period), lock(1)
{
}

TimerService::~TimerService() = default;

bool TimerService::addClient(SigConsumer* consumer, int32_t pid, TickAllowance* allowance)
{
    // toString() takes the lock itself, so this trace must come before the guard.
    TRACE_STREAM(timerServiceScope, 1,
                 "TSVS: add client=0x" << std::hex << reinterpret_cast<uintptr_t>(consumer) << ", " << toString());
    bool added = false;
    if (consumer != nullptr)
    {
        ListGuard guard(lock);
        // Duplicates are not refused: a consumer added twice gets two ticks on a due beat.
        clients.push_back(std::make_unique<ServiceClient>(consumer, pid, allowance));
        TRACE_STREAM(timerServiceScope, 1, "....: added " << clients.back()->toString());
        added = true;
    }
    TRACE_STREAM(timerServiceScope, 1, ".... clients added " << (added ? 1 : 0));
    return added;
}

int TimerService::removeClient(SigConsumer* consumer)
{
    TRACE_STREAM(timerServiceScope, 1,
                 "TSVS: remove client 0x" << std::hex << reinterpret_cast<uintptr_t>(consumer) << ", " << toString());
    int removed = 0;
    if (consumer != nullptr)
    {
        ListGuard guard(lock);
        for (auto entry = clients.begin(); entry != clients.end();)
        {
            if ((*entry)->getConsumer() != consumer)
            {
                ++entry;
                continue;
            }
            TRACE_STREAM(timerServiceScope, 1, ".... remove " << (*entry)->toString());
            // erase() yields the next entry, so the loop steps on by itself only past entries it
            // keeps.
            entry = clients.erase(entry);
            ++removed;
        }
    }
    TRACE_STREAM(timerServiceScope, 1, ".... clients removed " << removed);
    return removed;
}

bool TimerService::isDue(uint32_t beat) const
{
    // For 20 ms with offset 1 the divisor is 5, which makes beats 4, 9 and 14 due; for 100 ms with
    // offset 3 it is 25, giving beats 22 and 47. A period below 4 ms would make the divisor 0.
    return (phaseOffset + beat) % (period / BEAT_MS) == 0;
}

void TimerService::tick(uint64_t joinedBy)
{
    TRACE_INT(timerServiceScope, toString().c_str());
    ListGuard guard(lock);
    for (const auto& client : clients)
    {
        // A client that joined at the very moment the beat was due still gets its tick.
        if (client->getJoined() <= joinedBy)
            client->sendTick();
    }
}

// The answer can be outdated once the lock is released; the server covers a client that joins
// while it counts quiet beats by waking the waiting process.
bool TimerService::hasClients()
{
    ListGuard guard(lock);
    return !clients.empty();
}

std::string TimerService::toString()
{
    // Held for the whole text, so that the count in the header matches the lines below it.
    ListGuard guard(lock);
    std::ostringstream text;
    text << "--- " << period << " ms service (" << clients.size() << ") ---\n";
    for (const auto& client : clients)
        text << client->toString() << "\n";
    return text.str();
}
