#pragma once

#include <cstdint>
#include <vector>

// A least-squares straight line over the last N samples (positions 0, the oldest, to N-1, the newest)
// with the root mean square of its residuals. Its sums follow each sample, so that a fit costs a few
// operations; the window is allocated when it is set, so adding allocates nothing. The fit is valid once
// the window is full and has at least two samples.
//
// Used by one process only.
class SlidingLineFit
{
public:
    explicit SlidingLineFit(uint32_t window);
    virtual ~SlidingLineFit();

    void setWindow(uint32_t window);
    void reset();
    void add(double sample);
    // The line of the present window; false (and the last line) while it is not full.
    bool fit(double& slope, double& intercept);
    bool rms(double& value);

private:
    double at(uint32_t position) const;

    uint32_t window = 0;
    double sx = 0;
    double sxx = 0;
    double d = 0;
    double sy = 0;
    double sxy = 0;
    // The window as a ring: count samples from first.
    std::vector<double> samples;
    uint32_t first = 0;
    uint32_t count = 0;
    double intercept = 0;
    double slope = 0;
    double rmsValue = 0;
    bool fitValid = false;
    bool rmsValid = false;
};
