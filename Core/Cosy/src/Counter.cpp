/*
 * Implements a counter that sends a sync when it is decremented to zero and can refill itself from
 * a reload value. Counting up stops at CEILING, and sentSync remembers the sync sent at zero so
 * that the next refill can clear it.
 */
#include "Counter.h"

#include "Cosy.h"
#include "CounterUtil.h"
#include "CounterSignals.h"

Counter::Counter(int32_t id, int32_t value, int32_t kind) : value(value), id(id), kind(kind) {}

Counter::~Counter() = default;

int32_t Counter::incReload()
{
    sentSync = 0;
    if (reload != CEILING)
        ++reload;
    return reload;
}

void Counter::increment()
{
    sentSync = 0;
    if (value != CEILING)
        ++value;
}

int32_t Counter::decReload()
{
    sentSync = 0;
    if (reload > 0)
        --reload;
    return reload;
}

bool Counter::decrement(int32_t sync, int32_t stamp)
{
    // With value 0 and reload 3 the counter refills to 3, clears the old sync and ends at 2.
    // Without a reload it stays at 0 and reports true again, sending nothing.
    const bool wasZero = value == 0;
    if (value == 0 && reload > 0)
    {
        value = reload;
        Cosy::clearSync(sentSync);
        sentSync = 0;
    }
    if (value <= 0)
        return wasZero;
    --value;
    const bool reachedZero = value == 0;
    if (reachedZero && sync != 0)
    {
        sentSync = sync;
        Cosy::sendSync(sync, stamp);
    }
    return reachedZero;
}

void Counter::setValue(int32_t v)
{
    value = v;
}

std::string Counter::toText() const
{
    std::string text = id >= 1 && id <= 49999 ? "COSY-" : "";
    return text + "Counter: [" + std::to_string(id) + "] value=" + std::to_string(value) +
           ", reload=" + std::to_string(reload) + ", sync sended=" + std::to_string(sentSync);
}

bool Counter::setThreshold(ThresholdNotificationSignal* notification)
{
    notification->ReturnToSender();
    return true;
}

bool OwnSyncCounter::decrement(int32_t, int32_t stamp)
{
    // The caller's sync is ignored in favour of the one derived from the id.
    return Counter::decrement(CounterUtil::counterSync(id), stamp);
}
