#pragma once

#include <cstdint>
#include <string>

// The id of a version of calibration data or of a job's origin: the current number from one
// process-wide counter and the one before it. Two ids are equal when their current numbers are. A plain
// value; the counter may be renewed from any thread.
class ChangeId
{
public:
    ChangeId() = default;
    // Current and previous both this number.
    explicit ChangeId(int32_t number) : current(number), previous(number) {}

    // A new id: current and previous both the next value of the counter.
    static ChangeId fresh();

    // Moves current into previous and takes the next value of the counter (the first is 1).
    void renew();
    // Moves current into previous and copies other's current.
    void take(const ChangeId& other);
    // take, only when this current is smaller than other's; answers whether it did.
    bool takeIfNewer(const ChangeId& other);

    bool operator==(const ChangeId& other) const { return current == other.current; }
    bool isOlderThan(const ChangeId& other) const { return current < other.current; }
    int32_t getCurrent() const { return current; }
    int32_t getPrevious() const { return previous; }

    // The current number.
    std::string toString() const { return std::to_string(current); }

private:
    int32_t current = 0;
    int32_t previous = 0;
};
