/*
 * Keeps the latest samples in a ring, where push() overwrites the oldest.
 */
#include "SampleWindow.h"

#include <algorithm>

SampleWindow::SampleWindow(int size) : marks(static_cast<size_t>(std::max(size, 1))), values(marks.size(), 0) {}

void SampleWindow::push(const BSTPVMark& newMark, uint32_t newValue)
{
    marks[oldest] = newMark;
    values[oldest] = newValue;
    oldest = (oldest + 1) % values.size();
}

int SampleWindow::findCrossing(double level, int from, int to) const
{
    const int last = std::min(to, size() - 2);
    for (int k = std::max(from, 0); k <= last; ++k)
    {
        const double a = value(k);
        const double b = value(k + 1);
        // A value equal to the level counts as below it, so touching the level from below is no
        // crossing; 1000 then 2000 crosses 1500 at the first.
        if ((a <= level && b > level) || (level >= b && a > level))
            return k;
    }
    return -1;
}
