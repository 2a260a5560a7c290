#pragma once

#include <cstdint>
#include <string>

// The modification stamp of calibration data: a number from one process-wide counter and whether it
// changed. The default is 0, not changed. A plain value; the counter may be renewed from any thread.
class CalibStamp
{
public:
    // The next value of the counter (the first is 1); sets changed.
    void renew();
    // Copies other when it is greater than this one, and then sets changed; answers whether it did.
    bool takeNewer(const CalibStamp& other);

    int32_t value() const { return stamp; }
    bool isChanged() const { return changed; }
    void clearChanged() { changed = false; }
    bool isNewerThan(const CalibStamp& other) const { return stamp > other.stamp; }
    bool operator==(const CalibStamp&) const = default;

    // The stamp number alone.
    std::string toString() const { return std::to_string(stamp); }

private:
    int32_t stamp = 0;
    bool changed = false;
};
