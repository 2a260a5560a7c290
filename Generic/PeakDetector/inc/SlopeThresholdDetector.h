#pragma once

#include <cstdint>
#include <string>

#include "PeakEvent.h"

class DiagBuffer;

// The engine of the peak algorithm: a slope-and-threshold detector that takes one sample at a time
// (a value and a time, a negative time meaning out of run) and reports the begin and the end of a peak
// and its time-out, each with a time interpolated between the samples. Values, thresholds, slopes and
// times are in the caller's units. Each event is traced and entered into the diagnostic buffer it was
// given (not owned; none allowed). Used by one thread; it allocates nothing per sample.
class SlopeThresholdDetector
{
public:
    enum State : int32_t
    {
        PS_SLOPTHRS_UNKNOWN = 0,
        PS_SLOPTHRS_BASELINE = 1,
        PS_SLOPTHRS_UPDOWNSLOPE = 2,
        PS_SLOPTHRS_WAITFOREND = 3,
    };
    // The cancel time of a peak without time-out.
    static constexpr int64_t NO_CANCEL = 2147483647;
    // Mode 3 runs as mode 2 with this threshold: the threshold test always passes.
    static constexpr double SLOPE_ONLY_THRESHOLD = -2147483648.0;

    SlopeThresholdDetector(const std::string& name, DiagBuffer* buffer);
    virtual ~SlopeThresholdDetector();

    // New parameters: back to PS_SLOPTHRS_UNKNOWN; times, cancel time and the time-out flag stay.
    void init_peak(int32_t mode, double upSlope, double downSlope, double threshold, double upperThreshold,
                   int64_t timeout, int32_t timeoutMode);
    // One sample. A sample of a run whose time is not later than the one before is dropped: no
    // event, no change.
    PeakOutcome process(double value, int64_t time);
    void setState(int32_t newState);

    int32_t getState() const { return state; }

private:
    // The begin time of a peak in PS_SLOPTHRS_BASELINE, -1 when none begins.
    int64_t beginOfPeak(double value, int64_t time);
    // The end time of a peak in PS_SLOPTHRS_WAITFOREND, -1 when it does not end.
    int64_t endOfPeak(double value, int64_t time) const;
    // The time at which the line between the two samples reaches level, clamped into their interval.
    int64_t crossing(double level, double y0, int64_t t0, double y1, int64_t t1) const;
    // The same for a slope, which belongs to the middle of the interval: half the interval earlier.
    int64_t slopeCrossing(double level, double y0, int64_t t0, double y1, int64_t t1) const;
    void report(const PeakOutcome& outcome, double value) const;

    std::string name;
    DiagBuffer* buffer;
    int32_t mode = 0;
    double threshold = 0.002;
    double upperThreshold = 3.0;
    double upSlope = 0.002;
    double downSlope = -0.002;
    int64_t timeout = 0;
    int32_t timeoutMode = 1;
    double previousSlope = 0.0;
    double previousValue = 0.0;
    double currentSlope = 0.0;
    double currentValue = 0.0;
    int64_t thresholdCrossing = -1;
    int64_t currentTime = -1;
    int64_t previousTime = -1;
    int64_t cancelTime = NO_CANCEL;
    int32_t state = PS_SLOPTHRS_UNKNOWN;
    bool timeoutReported = false;
};
