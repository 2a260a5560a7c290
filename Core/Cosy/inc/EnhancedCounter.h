#pragma once

#include <map>

#include "Counter.h"

// A counter that returns threshold notifications to their senders when its value becomes exactly
// their threshold: upper ones on the way up, lower ones on the way down. It also keeps a time-out
// value for the readers of the counter.
class EnhancedCounter final : public Counter
{
public:
    EnhancedCounter(int32_t id, int32_t value);
    // Deletes the kept notifications; their senders get nothing back.
    ~EnhancedCounter() override;

    void increment() override;
    bool decrement(int32_t sync, int32_t stamp) override;
    void setValue(int32_t v) override;
    std::string toText() const override;
    bool hasUpperThresholds() const override { return !upperThresholds.empty(); }
    bool hasLowerThresholds() const override { return !lowerThresholds.empty(); }
    bool setThreshold(ThresholdNotificationSignal* notification) override;
    int32_t timeOut() const override { return timeOutValue; }
    void setTimeOut(int32_t t) override;

private:
    using Thresholds = std::multimap<int32_t, ThresholdNotificationSignal*>;
    bool notifyThresholds(Thresholds& thresholds, int32_t v);
    std::string prefix() const;

    Thresholds upperThresholds;
    Thresholds lowerThresholds;
    int32_t timeOutValue = 0;
};
