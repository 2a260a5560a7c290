#include "EnhancedCounter.h"

#include "CounterSignals.h"
#include "Trace.h"

namespace
{
TraceScope enhancedScope("CosyCounterEnhanced");
}  // namespace

EnhancedCounter::EnhancedCounter(int32_t id, int32_t value) : Counter(id, value, ENHANCED) {}

EnhancedCounter::~EnhancedCounter()
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] DTOR, delete ALL thresholds now !");
    for (Thresholds* thresholds : {&upperThresholds, &lowerThresholds})
        for (auto& entry : *thresholds)
            entry.second->free();
}

std::string EnhancedCounter::prefix() const
{
    return "COSY- ENHANCED counter [" + std::to_string(id);
}

void EnhancedCounter::increment()
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] increment");
    Counter::increment();
    notifyThresholds(upperThresholds, value);
}

bool EnhancedCounter::decrement(int32_t sync, int32_t stamp)
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] decrement");
    const bool reachedZero = Counter::decrement(sync, stamp);
    notifyThresholds(lowerThresholds, value);
    return reachedZero;
}

void EnhancedCounter::setValue(int32_t v)
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] set value to " << v);
    value = v;
    notifyThresholds(lowerThresholds, v);
    notifyThresholds(upperThresholds, v);
}

std::string EnhancedCounter::toText() const
{
    return "ENHC-" + Counter::toText() + "\n  thrs-Upr size=" + std::to_string(upperThresholds.size()) +
           "\n  thrs-Lwr size=" + std::to_string(lowerThresholds.size());
}

bool EnhancedCounter::setThreshold(ThresholdNotificationSignal* notification)
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] set threshold ");
    if (notification == nullptr)
        return false;
    const int32_t threshold = notification->threshold;
    const bool upper = notification->isUpper();
    TRACE_STREAM(enhancedScope, 1, prefix() << "] set " << (upper ? "UPPER" : "LOWER") << " threshold to " << threshold);
    // A threshold the value has reached already is answered at once.
    if (upper ? value < threshold : threshold < value)
    {
        (upper ? upperThresholds : lowerThresholds).emplace(threshold, notification);
        return true;
    }
    notification->ReturnToSender();
    return false;
}

void EnhancedCounter::setTimeOut(int32_t t)
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] set time out to " << t);
    timeOutValue = t;
}

bool EnhancedCounter::notifyThresholds(Thresholds& thresholds, int32_t v)
{
    TRACE_STREAM(enhancedScope, 1, prefix() << "] notify thresholds (#=" << thresholds.size() << "/v=" << v << ")");
    const auto [first, last] = thresholds.equal_range(v);
    if (first == last)
        return false;
    for (auto entry = first; entry != last; ++entry)
        entry->second->ReturnToSender();
    thresholds.erase(first, last);
    return true;
}
