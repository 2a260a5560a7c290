#pragma once

#include "BubbleChannelParams.h"
#include "BubbleSensorEvent.h"
#include "EdgeDetector.h"
#include "NoiseEstimatorParams.h"
#include "SampleWindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class NoiseEstimator;
class RawDataVariantSource;

// One head of the bubble sensor ("Needle" or "Valve"): keeps its last N samples, compares the mean of
// the newest 2h + 1 samples with that of 2h + 1 samples d samples earlier, and turns each edge of that
// difference into an event at the sample where the raw values cross the edge's middle level. Every event
// goes to the raw-event list and then, in order, to the processed-event list; both are published as
// variants once the head's sources are registered. Used on the thread of the pumps device only.
class BubbleSensorChannel
{
public:
    static constexpr size_t RAW_EVENTS_KEPT = 49;
    static constexpr size_t PROCESSED_EVENTS_MAX = 50;

    // The window holds max(1000 ms, samplesPerWindow) of samples.
    BubbleSensorChannel(std::string name, double samplePeriod, int16_t rawEventSource, int16_t processedEventSource,
                        int samplesPerWindow);
    ~BubbleSensorChannel();
    BubbleSensorChannel(const BubbleSensorChannel&) = delete;
    BubbleSensorChannel& operator=(const BubbleSensorChannel&) = delete;

    // Takes the parameters clamped and recomputes the geometry (which clears the detector and events).
    void setParams(const BubbleChannelParams& params);
    // A new estimator: all noise history is lost.
    void setNoiseEstimatorParams(const NoiseEstimatorParams& params);
    // The detector back to idle and both event lists empty, the counter at 0.
    void clearEvents();
    void processSample(const BSTPVMark& mark, uint32_t value);
    // The variant sources of its raw and processed events (owned by the caller); none: nothing is sent.
    void setEventSources(RawDataVariantSource* raw, RawDataVariantSource* processed);

    const std::string& getName() const { return name; }
    const BubbleChannelParams& getParams() const { return params; }
    const NoiseEstimatorParams& getNoiseEstimatorParams() const;
    int16_t getRawEventSource() const { return rawEventSource; }
    int16_t getProcessedEventSource() const { return processedEventSource; }
    int getWindowLength() const { return window.size(); }
    int getHalfWindow() const { return halfWindow; }
    int getDistance() const { return distance; }
    int getNewerCentre() const { return newerCentre; }
    int getOlderCentre() const { return olderCentre; }
    int getEdgeCentre() const { return edgeCentre; }
    double getNewerMean() const { return newerMean; }
    double getDetWinDiff() const { return DetWinDiff; }
    double getEdgeThreshold() const { return EdgeThrshCurr; }
    double getRMSAvgDecIIR() const { return RMSAvgDecIIR; }
    const SampleWindow& getWindow() const { return window; }
    const std::deque<BubbleSensorEvent>& getRawEvents() const { return rawEvents; }
    const std::deque<BubbleSensorEvent>& getProcessedEvents() const { return processedEvents; }
    // The control evaluation writes the control volumes into the processed events.
    std::deque<BubbleSensorEvent>& processedEventsForControl() { return processedEvents; }
    bool hasNewRawEvent() const { return newRawEvent; }
    bool hasNewProcessedEvent() const { return newProcessedEvent; }
    int32_t getTemperature() const { return temperature; }
    void setTemperature(int32_t milliDegrees) { temperature = milliDegrees; }

private:
    void recomputeGeometry();
    void addEvent();
    void processNewEvents();

    std::string name;
    double samplePeriod;
    int16_t rawEventSource;
    int16_t processedEventSource;
    BubbleChannelParams params;
    int halfWindow = 0;
    int distance = 0;
    int newerCentre = 0;
    int olderCentre = 0;
    int edgeCentre = 0;
    std::unique_ptr<NoiseEstimator> noiseEstimator;
    SampleWindow window;
    double EdgeThrshCurr = 0;
    double newerMean = 0;
    double DetWinDiff = 0;
    double EdgeHeightWithinBracket = 0;
    EdgeDetector detector{0, 0.1};
    double Val = 0;
    double RMS = 0;
    double RMSAvg = 0;
    double RMSAvgDec = 0;
    double RMSAvgDecIIR = 0;
    std::deque<BubbleSensorEvent> rawEvents;
    int eventCounter = 0;
    bool newRawEvent = false;
    std::deque<BubbleSensorEvent> processedEvents;
    int lastProcessedIndex = -1;
    bool newProcessedEvent = false;
    RawDataVariantSource* rawSource = nullptr;
    RawDataVariantSource* processedSource = nullptr;
    int32_t temperature = 0;
};
