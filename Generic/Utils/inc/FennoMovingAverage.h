#pragma once

#include <cstddef>
#include <vector>

// The moving average of the last n doubles: a ring of n entries, all 0 at construction, with a running
// sum. The average is always the sum over the full length n, also before n values were added.
class FennoMovingAverage
{
public:
    // A length below 1 is taken as 1.
    explicit FennoMovingAverage(size_t length);

    void add(double value);
    // Every entry := value, the sum := length * value.
    void fill(double value);
    double average() const { return sum / static_cast<double>(ring.size()); }

private:
    std::vector<double> ring;
    size_t position = 0;
    double sum = 0;
};
