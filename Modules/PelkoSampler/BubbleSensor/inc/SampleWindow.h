#pragma once

#include "BSTPVMark.h"

#include <cstdint>
#include <vector>

// The last N samples of a head, marks and raw values: always N entries (zeros at construction), index 0
// the oldest and N - 1 the newest. A push drops the oldest; it allocates nothing.
class SampleWindow
{
public:
    explicit SampleWindow(int size);

    void push(const BSTPVMark& mark, uint32_t value);
    int size() const { return static_cast<int>(values.size()); }
    uint32_t value(int index) const { return values[slot(index)]; }
    const BSTPVMark& mark(int index) const { return marks[slot(index)]; }
    // The first k in [max(from, 0), min(to, N - 2)] where the values at k and k + 1 cross the level
    // (rising past it, or falling from above it to it or below); -1 when there is none.
    int findCrossing(double level, int from, int to) const;

private:
    size_t slot(int index) const { return (oldest + static_cast<size_t>(index)) % values.size(); }

    std::vector<BSTPVMark> marks;
    std::vector<uint32_t> values;
    size_t oldest = 0;
};
