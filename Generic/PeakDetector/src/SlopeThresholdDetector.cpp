/*
 * Finds peaks in a stream of samples with a small state machine. process derives the slope from
 * the sample before, and the state decides whether beginOfPeak or endOfPeak is consulted. Event
 * times come from straight lines between the last two samples. The helpers read the current and
 * previous times and slopes from members, so process sets the current ones before the state switch
 * and moves them to the previous ones only at its end.
 */
#include "SlopeThresholdDetector.h"

#include "DiagBuffer.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <cmath>

namespace
{
TraceScope algorithmScope("PeakDetectorAlgorithm");

const char* stateName(int32_t state)
{
    static const char* const names[] = {"PS_SLOPTHRS_UNKNOWN", "PS_SLOPTHRS_BASELINE", "PS_SLOPTHRS_UPDOWNSLOPE",
                                        "PS_SLOPTHRS_WAITFOREND"};
    return state >= 0 && state <= SlopeThresholdDetector::PS_SLOPTHRS_WAITFOREND ? names[state] : "?";
}

// Where the line through (t0, y0) and (t1, y1) reaches level; -1 when the two values are equal.
int64_t interpolate(double level, double y0, int64_t t0, double y1, int64_t t1)
{
    // Values closer than 1e-9 count as equal, which keeps the division below from blowing up.
    if (std::fabs(y1 - y0) < 1e-9)
        return -1;
    // For level 2 between value 1 at tick 100 and value 3 at tick 110 this gives 10 / 2 * 1 + 100
    // = 105.
    return static_cast<int64_t>(static_cast<double>(t1 - t0) / (y1 - y0) * (level - y0) + static_cast<double>(t0));
}

// t within [low, high]; a bound of -1 gives the other bound.
int64_t clamp(int64_t t, int64_t low, int64_t high)
{
    if (low == -1)
        return high;
    if (high == -1)
        return low;
    // A t of -1, from two equal values, is raised to low, so a flat pair of samples yields the
    // earlier time.
    return std::min(std::max(t, low), high);
}
}  // namespace

SlopeThresholdDetector::SlopeThresholdDetector(const std::string& name, DiagBuffer* buffer)
    : name(name), buffer(buffer)
{
    init_peak(mode, upSlope, downSlope, threshold, upperThreshold, timeout, timeoutMode);
}

SlopeThresholdDetector::~SlopeThresholdDetector() = default;

void SlopeThresholdDetector::init_peak(int32_t newMode, double newUpSlope, double newDownSlope, double newThreshold,
                                       double newUpperThreshold, int64_t newTimeout, int32_t newTimeoutMode)
{
    TRACE_FLOW(algorithmScope);
    timeoutMode = newTimeoutMode;
    mode = newMode == 3 ? 2 : newMode;
    threshold = newMode == 3 ? SLOPE_ONLY_THRESHOLD : newThreshold;
    timeout = newTimeout;
    // previousTime is kept, so after a change within a run the next accepted sample finds this
    // state and reports PE_FORCE_BL. Outside a run, the first sample of the next run goes straight
    // to the baseline without that event.
    setState(PS_SLOPTHRS_UNKNOWN);
    upSlope = newUpSlope;
    downSlope = newDownSlope;
    upperThreshold = newUpperThreshold;
    previousSlope = 0.0;
    previousValue = 0.0;
    thresholdCrossing = -1;
    TRACE_STREAM(algorithmScope, 1,
                 "init_peak: mode = " << mode << ", upslope = " << upSlope << ", downslope = " << downSlope);
    TRACE_STREAM(algorithmScope, 1,
                 "           thrs = " << threshold << ", upthrs = " << upperThreshold
                                      << ", timeout = " << static_cast<int32_t>(timeout));
}

void SlopeThresholdDetector::setState(int32_t newState)
{
    state = newState;
    TRACE_STREAM(algorithmScope, 1, "new peak status: " << stateName(state));
}

int64_t SlopeThresholdDetector::crossing(double level, double y0, int64_t t0, double y1, int64_t t1) const
{
    return clamp(interpolate(level, y0, t0, y1, t1), previousTime, currentTime);
}

int64_t SlopeThresholdDetector::slopeCrossing(double level, double y0, int64_t t0, double y1, int64_t t1) const
{
    // The shift follows the clamping, so the result can lie before the previous sample: with
    // samples at 100 and 110, a crossing at 102 becomes 97.
    return crossing(level, y0, t0, y1, t1) + (currentTime - previousTime) / -2;
}

PeakOutcome SlopeThresholdDetector::process(double value, int64_t time)
{
    TRACE_FLOW(algorithmScope);
    PeakOutcome outcome;
    // Within a run a slope needs a later time: a repeated or older time would divide by no interval.
    if (time >= 0 && previousTime >= 0 && time <= previousTime)
        return outcome;
    currentValue = value;
    currentTime = time;
    currentSlope = value - previousValue;
    if (time < 0)
    {
        TRACE_STREAM(algorithmScope, 3, "peakdetector: out of run, Time = " << time);
        // The negative time marks the next sample with a run time as the first of a run.
        previousTime = time;
        return outcome;
    }
    // The first sample of a run has no predecessor to form a slope with, so it becomes its own:
    // slope 0 and an empty interval. In a mode without slope test, a value already at the
    // threshold therefore begins a peak at exactly this time.
    if (previousTime < 0)
    {
        setState(PS_SLOPTHRS_BASELINE);
        currentSlope = 0.0;
        previousTime = time;
        previousSlope = 0.0;
        timeoutReported = false;
        previousValue = value;
        thresholdCrossing = -1;
    }
    else
        currentSlope = (value - previousValue) / static_cast<double>(time - previousTime);
    TRACE_STREAM(algorithmScope, 3,
                 "peakdetector: time = " << time << ", val = " << value << ", deriv = " << currentSlope);

    // Evaluated before the state switch, so a peak that begins with this sample is not measured
    // against its new cancel time until the next one.
    const bool timedOut = !timeoutReported && time >= cancelTime;
    switch (state)
    {
    case PS_SLOPTHRS_UNKNOWN:
        setState(PS_SLOPTHRS_BASELINE);
        outcome = {PE_FORCE_BL, time};
        break;
    case PS_SLOPTHRS_BASELINE:
        if (const int64_t begin = beginOfPeak(value, time); begin >= 0)
        {
            setState(PS_SLOPTHRS_UPDOWNSLOPE);
            // The time-out counts from the interpolated begin, not from the sample that revealed
            // it: begin 105 and time-out 50 give 155.
            cancelTime = timeout == 0 ? NO_CANCEL : begin + timeout;
            // In mode 2 a begin with both samples at or above the upper threshold changes the
            // state but is not announced.
            if (!(mode == 2 && value >= upperThreshold && previousValue >= upperThreshold))
                outcome = {PE_BOP, begin};
        }
        break;
    case PS_SLOPTHRS_UPDOWNSLOPE:
        // Without slope test there is no descent to wait for; this sample just moves the state on,
        // and the end is looked for from the next one.
        if (mode != 2)
        {
            setState(PS_SLOPTHRS_WAITFOREND);
            break;
        }
        // At or above the upper threshold neither slope nor threshold is judged, and the peak can
        // leave this state only by a time-out.
        if (value < upperThreshold)
        {
            if (currentSlope < downSlope)
                setState(PS_SLOPTHRS_WAITFOREND);
            if (value < threshold)
                outcome = {PE_EOP, crossing(threshold, previousValue, previousTime, value, time)};
        }
        // Here a time-out replaces an end found with the same sample, whereas in
        // PS_SLOPTHRS_WAITFOREND the end takes precedence.
        if (timedOut)
            outcome = {PE_CANCEL, cancelTime};
        break;
    case PS_SLOPTHRS_WAITFOREND:
        if (const int64_t end = endOfPeak(value, time); end >= 0)
            outcome = {PE_EOP, end};
        else if (timedOut)
            outcome = {PE_CANCEL, cancelTime};
        break;
    default:
        break;
    }

    if (outcome.event != PE_NO)
        report(outcome, value);
    if (outcome.event == PE_EOP || (outcome.event == PE_CANCEL && timeoutMode != 2))
    {
        // In time-out mode 2 the peak goes on after PE_CANCEL. Its later end has just been
        // reported to the diagnostics but is withheld from the caller, who already got the cancel.
        if (timeoutReported)
        {
            outcome = {};
            timeoutReported = false;
        }
        setState(PS_SLOPTHRS_BASELINE);
    }
    else if (outcome.event == PE_CANCEL)
        timeoutReported = true;
    previousSlope = currentSlope;
    previousValue = value;
    previousTime = time;
    return outcome;
}

int64_t SlopeThresholdDetector::beginOfPeak(double value, int64_t time)
{
    if (value < threshold)
        thresholdCrossing = -1;
    else if (thresholdCrossing < 0)
        thresholdCrossing = crossing(threshold, previousValue, previousTime, value, time);
    if (value < threshold)
        return -1;
    int64_t begin = thresholdCrossing;
    if (mode == 2)
    {
        if (currentSlope < upSlope)
            return -1;
        const int64_t slope = previousSlope < upSlope
                                  ? slopeCrossing(upSlope, previousSlope, previousTime, currentSlope, time)
                                  : -1;
        // Both conditions must hold, so the later one sets the begin: threshold crossed at 100 and
        // slope reached at 120 give 120. If the slope was already steep enough, -1 leaves the
        // choice to the threshold.
        begin = std::max(slope, thresholdCrossing);
    }
    thresholdCrossing = -1;
    return begin;
}

int64_t SlopeThresholdDetector::endOfPeak(double value, int64_t time) const
{
    const bool below = value < threshold;
    const int64_t downCrossing = below ? crossing(threshold, previousValue, previousTime, value, time) : -1;
    // In mode 2 the descent also ends once the slope has flattened to downSlope, even if the value
    // is still above the threshold.
    if (mode == 2 && currentSlope >= downSlope)
    {
        const int64_t slope = slopeCrossing(downSlope, currentSlope, time, previousSlope, previousTime);
        // Either condition ends the peak, so the earlier time counts: slope at 205 and threshold
        // at 208 give 205.
        return below ? std::min(slope, downCrossing) : slope;
    }
    return downCrossing;
}

void SlopeThresholdDetector::report(const PeakOutcome& outcome, double value) const
{
    const char* eventName = peakEventName(outcome.event);
    TRACE_STREAM(algorithmScope, 1, "PEAK-Event: event_time = " << outcome.time << " event = " << eventName);
    if (buffer != nullptr)
        buffer->enter(nullptr, name.c_str(), eventName, static_cast<int32_t>(outcome.time), mode, threshold,
                      previousValue, value);
}
