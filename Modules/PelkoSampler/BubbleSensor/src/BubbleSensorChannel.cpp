/*
 * Finds intensity edges for one sensor channel. processSample() pushes a sample into the window,
 * adapts the edge threshold to the measured noise and compares a newer with an older mean; when
 * the detector reports a complete edge, addEvent() dates it and processNewEvents() hands it on.
 * Both event lists share one numbering, so clearEvents() resets them together, and new channel
 * settings clear them too.
 */
#include "BubbleSensorChannel.h"

#include "BubbleSensorTrace.h"
#include "CAVariant.h"
#include "NoiseEstimator.h"
#include "Rational.h"
#include "RawDataVariantSource.h"
#include "Trace.h"
#include "TraceSignalProbe.h"

#include <algorithm>
#include <cmath>

namespace
{
// Holds at least one second of samples: at 5 ms a request for 20 samples still gives 200.
int windowLengthFor(double samplePeriod, int samplesPerWindow)
{
    return std::max(static_cast<int>(std::ceil(1000.0 / samplePeriod)), samplesPerWindow);
}

void publish(RawDataVariantSource* source, const BubbleSensorEvent& event)
{
    if (source != nullptr)
        source->SendPoint(event.toVariant(), std::make_unique<RawDataTimeStamp>(event.mark.timeStamp));
}
}  // namespace

BubbleSensorChannel::BubbleSensorChannel(std::string channelName, double period, int16_t rawSource,
                                         int16_t processedSource, int samplesPerWindow)
    : name(std::move(channelName)), samplePeriod(period), rawEventSource(rawSource),
      processedEventSource(processedSource), noiseEstimator(std::make_unique<NoiseEstimator>(NoiseEstimatorParams{})),
      window(windowLengthFor(period, samplesPerWindow))
{
    recomputeGeometry();
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    const Rational rmsScale(100, 1);
    probe->addDoubleTracePoint(name, "Val", &Val);
    probe->addDoubleTracePoint(name, "DetWinDiff", &DetWinDiff);
    probe->addDoubleTracePoint(name, "RMS", &RMS, rmsScale);
    probe->addDoubleTracePoint(name, "RMSAvg", &RMSAvg, rmsScale);
    probe->addDoubleTracePoint(name, "RMSAvgDec", &RMSAvgDec, rmsScale);
    probe->addDoubleTracePoint(name, "RMSAvgDecIIR", &RMSAvgDecIIR, rmsScale);
    probe->addDoubleTracePoint(name, "EdgeThrshCurr", &EdgeThrshCurr);
    probe->addDoubleTracePoint(name, "EdgeHeightWithinBracket", &EdgeHeightWithinBracket);
}

BubbleSensorChannel::~BubbleSensorChannel()
{
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    // The probe was given the addresses of these members, so they have to be removed before the
    // object goes.
    for (const double* address : {&Val, &DetWinDiff, &RMS, &RMSAvg, &RMSAvgDec, &RMSAvgDecIIR, &EdgeThrshCurr,
                                  &EdgeHeightWithinBracket})
        probe->removeTracePoints(address);
}

void BubbleSensorChannel::setParams(const BubbleChannelParams& newParams)
{
    params = newParams.normalised();
    recomputeGeometry();
}

void BubbleSensorChannel::setNoiseEstimatorParams(const NoiseEstimatorParams& newParams)
{
    noiseEstimator = std::make_unique<NoiseEstimator>(newParams);
}

const NoiseEstimatorParams& BubbleSensorChannel::getNoiseEstimatorParams() const
{
    return noiseEstimator->getParams();
}

void BubbleSensorChannel::setEventSources(RawDataVariantSource* raw, RawDataVariantSource* processed)
{
    rawSource = raw;
    processedSource = processed;
}

void BubbleSensorChannel::recomputeGeometry()
{
    const int length = window.size();
    halfWindow = static_cast<int>(std::floor(std::clamp(params.AWSS, 0.0, 200.0) / samplePeriod + 0.5));
    distance = static_cast<int>(std::floor(std::clamp(params.EDWL, 50.0, 1000.0) / samplePeriod + 0.5));
    // A window that is too short costs distance and not averaging: with 200 samples of 5 ms, AWSS
    // 200 and EDWL 1000 need 281 samples, so the distance shrinks from 200 to 119 and EDWL becomes
    // 595 ms.
    if (length < distance + 2 * halfWindow + 1)
    {
        distance = length - 2 * halfWindow - 1;
        params.EDWL = distance * samplePeriod;
    }
    newerCentre = length - halfWindow - 1;
    olderCentre = newerCentre - distance;
    edgeCentre = olderCentre + distance / 2;
    clearEvents();
}

// Counter and last index go back together; otherwise new events, numbered from 0 again, would
// count as processed and be skipped.
void BubbleSensorChannel::clearEvents()
{
    detector.reset();
    rawEvents.clear();
    processedEvents.clear();
    eventCounter = 0;
    lastProcessedIndex = -1;
}

void BubbleSensorChannel::processSample(const BSTPVMark& mark, uint32_t value)
{
    newRawEvent = false;
    newProcessedEvent = false;
    window.push(mark, value);
    Val = value;

    noiseEstimator->addSample(value);
    RMS = noiseEstimator->getRMS();
    RMSAvg = noiseEstimator->getRMSAvg();
    RMSAvgDec = noiseEstimator->getRMSAvgDec();
    RMSAvgDecIIR = noiseEstimator->getRMSAvgDecIIR();

    // EDTS is the lower limit, and six times the smoothed noise takes over above it: noise of 2.7
    // gives trunc(16.2) = 16, which beats an EDTS of 10 but not one of 50.
    EdgeThrshCurr = std::max(params.EDTS, std::trunc(6 * RMSAvgDecIIR));
    detector.setThreshold(EdgeThrshCurr);

    uint32_t newerSum = 0;
    uint32_t olderSum = 0;
    for (int k = -halfWindow; k <= halfWindow; ++k)
    {
        newerSum += window.value(newerCentre + k);
        olderSum += window.value(olderCentre + k);
    }
    // In double: the difference of the unsigned sums would wrap on a falling step.
    const double count = 2 * halfWindow + 1;
    newerMean = newerSum / count;
    DetWinDiff = newerSum / count - olderSum / count;

    detector.update(window.value(edgeCentre), DetWinDiff);
    if (detector.getState() == EdgeDetector::COMPLETE)
        addEvent();
    if (lastProcessedIndex < eventCounter - 1)
        processNewEvents();
}

void BubbleSensorChannel::addEvent()
{
    // The event is dated to where the signal crosses halfway between start and end level, such as
    // 2000 between 1000 and 3000, or to the middle of the searched range if no crossing is found.
    // The detector's counters are offsets from the edge centre.
    const double level = (detector.getStartLevel() + detector.getEndLevel()) / 2;
    const int from = std::max(0, edgeCentre + detector.getStartCounter());
    const int to = edgeCentre + detector.getCompleteCounter();
    int crossing = window.findCrossing(level, from, to);
    if (crossing < 0)
        crossing = (from + to) / 2;

    BubbleSensorEvent event;
    event.mark = window.mark(crossing);
    event.index = eventCounter++;
    // EI swaps rising and falling but leaves the sign of the height as it is.
    event.type = detector.getDirection() != params.EI ? BubbleSensorEvent::EDGE_RISING : BubbleSensorEvent::EDGE_FALLING;
    event.height = detector.getEndLevel() - detector.getStartLevel();
    EdgeHeightWithinBracket = event.height;

    rawEvents.push_back(event);
    newRawEvent = true;
    publish(rawSource, event);
    while (rawEvents.size() > RAW_EVENTS_KEPT)
        rawEvents.pop_front();
    detector.reset();
}

// Raw events stay in their list after being handed on, so the index decides which are new. Room is
// made before an event is added, which keeps the processed list within its maximum.
void BubbleSensorChannel::processNewEvents()
{
    for (const BubbleSensorEvent& event : rawEvents)
    {
        if (event.index <= lastProcessedIndex)
            continue;
        TRACE_STREAM(bubbleSensorChannelTrace(), 1, "Bubble-sensor-channel " << name << ": " << event.describe());
        while (processedEvents.size() >= PROCESSED_EVENTS_MAX)
            processedEvents.pop_front();
        processedEvents.push_back(event);
        publish(processedSource, event);
        lastProcessedIndex = event.index;
        newProcessedEvent = true;
    }
}
