#pragma once

#include <cstdint>
#include <string>

class ThresholdNotificationSignal;

// A counter of the block's counter manager, touched only by that process. When a decrement brings it
// to zero it raises its sync with the decrement's analysis stamp; a reload value makes it start again.
// Counting saturates at 2147483647 and never goes below 0.
class Counter
{
public:
    static constexpr int32_t CEILING = 2147483647;
    enum Kind : int32_t
    {
        PLAIN = 0,
        ENHANCED = 1,
        ANALYSIS_PHASE = 2,
        OWN_SYNC = 3,
    };

    Counter(int32_t id, int32_t value, int32_t kind = PLAIN);
    virtual ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    virtual int32_t incReload();
    virtual void increment();
    virtual int32_t decReload();
    // Whether the counter reached zero with this decrement, or was at zero without a reload.
    virtual bool decrement(int32_t sync, int32_t stamp);
    virtual void setValue(int32_t v);
    virtual std::string toText() const;
    virtual bool hasUpperThresholds() const { return false; }
    virtual bool hasLowerThresholds() const { return false; }
    // Keeps the notification or returns it to its sender: whether it was kept.
    virtual bool setThreshold(ThresholdNotificationSignal* notification);
    virtual int32_t valueCeiling() const { return CEILING; }
    virtual int32_t valueFloor() const { return 0; }
    virtual int32_t timeOut() const { return 0; }
    virtual void setTimeOut(int32_t) {}

    int32_t getId() const { return id; }
    int32_t getValue() const { return value; }
    int32_t getReload() const { return reload; }
    int32_t getSentSync() const { return sentSync; }
    int32_t getKind() const { return kind; }

protected:
    int32_t value;
    const int32_t id;
    int32_t reload = 0;
    int32_t sentSync = 0;
    const int32_t kind;
};

// A counter that raises its own sync (2100000000 + id) whatever sync a decrement names.
class OwnSyncCounter final : public Counter
{
public:
    OwnSyncCounter(int32_t id, int32_t value) : Counter(id, value, OWN_SYNC) {}

    bool decrement(int32_t sync, int32_t stamp) override;
};
