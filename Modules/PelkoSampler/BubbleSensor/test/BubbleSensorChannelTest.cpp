/*
 * Checks the path from raw samples to events: the window geometry, the edge detector, the
 * noise-driven threshold, the bounded event lists and the variant made from an event. Channels are
 * fed by hand, and since each mark carries its sample number, a test can tell exactly which sample
 * an event was placed on. A new channel's window holds zeros, so the first samples make an edge
 * themselves; tests that count events fill the window and call clearEvents() before the part they
 * measure.
 */
#include "BubbleSensorChannel.h"
#include "CAVariant.h"
#include "EdgeDetector.h"
#include "NoiseEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Feeds the channel count samples of value, each mark carrying its sample number as counts and stamp.
struct SampleFeed
{
    BubbleSensorChannel& channel;
    int32_t number = 0;

    // The number runs on across calls, so feed.number is the number of the next sample.
    void feed(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            BSTPVMark mark;
            mark.MPPC = number;
            mark.timeStamp.SetTicks(number);
            ++number;
            channel.processSample(mark, value);
        }
    }
};

BubbleChannelParams withThreshold(double threshold, bool polarity = false)
{
    BubbleChannelParams params;
    params.EDTS = threshold;
    params.EI = polarity;
    return params;
}
}  // namespace

TEST(BubbleSensorTest, ChannelGeometryOfDefaultsAndOfAShortWindow)
{
    BubbleSensorChannel channel("Needle", 5, 4028, 4030, 400);
    EXPECT_EQ(channel.getWindowLength(), 400);
    EXPECT_EQ(channel.getHalfWindow(), 10);
    EXPECT_EQ(channel.getDistance(), 20);
    // The newest index is 399; a half window of 10 puts the newer centre at 389, the distance of
    // 20 puts the older one at 369, and the edge centre lies midway.
    EXPECT_EQ(channel.getNewerCentre(), 389);
    EXPECT_EQ(channel.getOlderCentre(), 369);
    EXPECT_EQ(channel.getEdgeCentre(), 379);

    BubbleSensorChannel shortChannel("Valve", 5, 4029, 4031, 200);
    BubbleChannelParams wide;
    wide.AWSS = 200;
    wide.EDWL = 1000;
    shortChannel.setParams(wide);
    EXPECT_EQ(shortChannel.getWindowLength(), 200);
    EXPECT_EQ(shortChannel.getHalfWindow(), 40);
    // An EDWL of 1000 would need a distance of 200, as in the last case below. With indices 0 to
    // 199 and a half window of 40 at both ends, only 199 - 80 = 119 fits, and EDWL is reported
    // back as 119 * 5 = 595.
    EXPECT_EQ(shortChannel.getDistance(), 119);
    EXPECT_EQ(shortChannel.getParams().EDWL, 595);

    BubbleChannelParams outside;
    outside.AWSS = -5;
    outside.EDTS = 70000;
    outside.EDWL = 5000;
    channel.setParams(outside);
    EXPECT_EQ(channel.getParams().toString(), "AWSS=0,EDTS=65535,EDWL=1000,EI=0");
    EXPECT_EQ(channel.getHalfWindow(), 0);
    EXPECT_EQ(channel.getDistance(), 200);
}

TEST(BubbleSensorTest, StepsBecomeEventsAtTheirCrossing)
{
    struct Case
    {
        uint32_t before;
        uint32_t after;
        bool polarity;
        int32_t type;
        const char* shape;
        const char* height;
    };
    for (const Case& c : std::vector<Case>{{1000, 2000, false, BubbleSensorEvent::EDGE_RISING, "_/= rising", "1000"},
                                           {2000, 1000, false, BubbleSensorEvent::EDGE_FALLING, "=\\_ falling", "-1000"},
                                           {1000, 2000, true, BubbleSensorEvent::EDGE_FALLING, "=\\_ falling", "1000"}})
    {
        SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
        BubbleSensorChannel channel("Needle", 5, 4028, 4030, 400);
        channel.setParams(withThreshold(100, c.polarity));
        SampleFeed feed{channel};
        // The window starts with zeros: filling it makes an edge of its own.
        feed.feed(c.before, 500);
        EXPECT_EQ(channel.getRawEvents().size(), 1u);
        channel.clearEvents();
        const int32_t step = feed.number;
        // One sample of the step has entered the newer window of 2 * 10 + 1 = 21 values, so the
        // means differ by a 21st of the step, about 47.6 for 1000. That is still below the
        // threshold of 100.
        feed.feed(c.after, 1);
        // The difference of the two window means grows while the step enters the newer window.
        EXPECT_NEAR(channel.getDetWinDiff(), (static_cast<double>(c.after) - c.before) / 21, 1e-9);
        feed.feed(c.after, 200);
        ASSERT_EQ(channel.getProcessedEvents().size(), 1u);
        const BubbleSensorEvent& event = channel.getProcessedEvents().front();
        // The raw values cross the middle level between the last sample before the step and the step.
        EXPECT_EQ(event.mark.MPPC, step - 1);
        // Polarity swaps the reported type only: in the third case the signal rises and the type
        // is falling, yet the height stays +1000.
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.height, static_cast<double>(c.after) - c.before);
        EXPECT_EQ(event.describe(), std::string("Event #0: TimePosVolMark: time=2.495, cnts=499cnts, type= ") +
                                        c.shape + ", height in bracket=" + c.height + "cnts");
        EXPECT_EQ(channel.getRawEvents().size(), 1u);
        // By now both windows lie wholly past the step, so their means agree again.
        EXPECT_DOUBLE_EQ(channel.getDetWinDiff(), 0);
        EXPECT_DOUBLE_EQ(channel.getNewerMean(), c.after);
    }
}

TEST(BubbleSensorTest, EventListsStayBoundedWhileIndicesCount)
{
    BubbleSensorChannel channel("Valve", 5, 4029, 4031, 400);
    channel.setParams(withThreshold(100));
    SampleFeed feed{channel};
    feed.feed(1000, 400);
    channel.clearEvents();
    // The two windows together span 41 samples, so 60 per level let each edge finish before the
    // next one starts.
    for (int edge = 0; edge < 60; ++edge)
        feed.feed(edge % 2 == 0 ? 3000 : 1000, 60);
    EXPECT_EQ(channel.getRawEvents().size(), BubbleSensorChannel::RAW_EVENTS_KEPT);
    EXPECT_EQ(channel.getProcessedEvents().size(), BubbleSensorChannel::PROCESSED_EVENTS_MAX);
    EXPECT_EQ(channel.getRawEvents().back().index, 59);
    // Of the edges 0 to 59 the raw list keeps 11 to 59, which is 49 entries; the processed list
    // begins at 10 and so holds 50. The oldest entries are dropped, and the indices are not
    // renumbered.
    EXPECT_EQ(channel.getRawEvents().front().index, 11);
    EXPECT_EQ(channel.getProcessedEvents().front().index, 10);
    EXPECT_EQ(channel.getProcessedEvents().back().type, BubbleSensorEvent::EDGE_FALLING);

    channel.clearEvents();
    EXPECT_TRUE(channel.getRawEvents().empty());
    feed.feed(3000, 60);
    ASSERT_EQ(channel.getProcessedEvents().size(), 1u);
    // clearEvents() also restarts the numbering.
    EXPECT_EQ(channel.getProcessedEvents().front().index, 0);
}

TEST(BubbleSensorTest, ThresholdFollowsTheNoiseFromTheFirstDecimation)
{
    NoiseEstimatorParams small;
    small.WL = 2;
    small.AWL = 4;
    small.AWDL = 2;
    NoiseEstimator estimator(small);
    // Alternating values 0 and 10: the RMS of two is 5 once the ring is full.
    const std::vector<double> rmsAvg = {5.0 / 4, 10.0 / 4, 15.0 / 4, 20.0 / 4, 5, 5, 5, 5};
    for (size_t i = 0; i < rmsAvg.size(); ++i)
    {
        estimator.addSample(i % 2 == 0 ? 10 : 0);
        // Holds from the first sample, because the ring starts with zeros: for 10 and 0 the spread
        // is 2 * 100 - 10 * 10 = 100, and its root divided by 2 is 5.
        EXPECT_DOUBLE_EQ(estimator.getRMS(), 5);
        // The first average divides by its full length of 4 from the start, so it climbs in steps
        // of 1.25 until four values are in.
        EXPECT_DOUBLE_EQ(estimator.getRMSAvg(), rmsAvg[i]);
        // Decimated every fourth sample; the IIR starts settled on its first input.
        EXPECT_DOUBLE_EQ(estimator.getRMSAvgDecIIR(), i < 3 ? 0 : 5);
    }
    // Eight samples make two decimation steps, which fill the second average; after only one it
    // would be 5 / 2.
    EXPECT_DOUBLE_EQ(estimator.getRMSAvgDec(), 5);

    BubbleSensorChannel channel("Needle", 5, 4028, 4030, 400);
    channel.setParams(withThreshold(7));
    SampleFeed feed{channel};
    feed.feed(1000, 10);
    // After ten samples the configured threshold still applies, as the filtered noise has no say
    // yet.
    EXPECT_EQ(channel.getEdgeThreshold(), 7);
    for (int i = 0; i < 200; ++i)
        feed.feed(i % 2 == 0 ? 1100 : 900, 1);
    // Noise of RMS 100: six times its filtered value, truncated.
    EXPECT_GT(channel.getRMSAvgDecIIR(), 50);
    EXPECT_EQ(channel.getEdgeThreshold(), std::trunc(6 * channel.getRMSAvgDecIIR()));
}

TEST(BubbleSensorTest, EdgeDetectorFreezesItsThresholdWhileAnEdgeRuns)
{
    // Threshold 100 with fraction 0.1 gives a bracket of 10: the d of 50 starts the edge at level
    // 1000, and 150 triggers it one sample later, which is why the start counter reads -1.
    EdgeDetector detector(100, 0.1);
    detector.update(1000, 0);
    detector.update(1000, 50);
    EXPECT_EQ(detector.getState(), EdgeDetector::IDLE);
    detector.update(1000, 150);
    EXPECT_EQ(detector.getState(), EdgeDetector::TRIGGERED);
    EXPECT_EQ(detector.getStartCounter(), -1);
    // The sign is dropped, so 1000 is waiting. If it applied at once, the next d of 120 would
    // already count as returning.
    detector.setThreshold(-1000);
    detector.update(1500, 120);
    EXPECT_EQ(detector.getState(), EdgeDetector::TRIGGERED);
    // Below the threshold and inside the bracket in one step: returning and complete at once.
    detector.update(2000, 5);
    EXPECT_EQ(detector.getState(), EdgeDetector::COMPLETE);
    EXPECT_EQ(detector.getStartLevel(), 1000);
    // The end level is the x of the previous update, 1500, not the 2000 that came with the
    // completing step.
    EXPECT_EQ(detector.getEndLevel(), 1500);
    EXPECT_EQ(detector.getCompleteCounter(), -1);
    detector.reset();
    // The new threshold took effect once idle again.
    detector.update(1000, -500);
    EXPECT_EQ(detector.getState(), EdgeDetector::IDLE);
    detector.update(1000, -1000);
    EXPECT_EQ(detector.getState(), EdgeDetector::TRIGGERED);
    EXPECT_FALSE(detector.getDirection());
}

TEST(BubbleSensorTest, EventVariantsCarryTheVolumesThatAreKnown)
{
    BubbleSensorEvent event;
    event.index = 7;
    event.type = BubbleSensorEvent::EDGE_FALLING;
    event.height = -812.5;
    // A tick is 5 ms here, so 300 ticks read as 1.5 s.
    event.mark.timeStamp.SetTicks(300);
    struct Case
    {
        bool measured;
        bool control;
        std::vector<std::string> keys;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {false, false, {"Height", "Id", "Time", "Type"}, "Event #7: TimePosVolMark: time=1.5, cnts=0cnts"},
             {true, true, {"Calib_VolumePosition_ul", "Control_VolumePosition_ul", "Height", "Id", "Time", "Type"},
              "Event #7: TimePosVolMark: time=1.5, vol_meas=12.345ul, vol_ctrl=2ul, cnts=0cnts"}})
    {
        event.mark.measuredVolumeValid = c.measured;
        // Set even when the flag is false, to show that the flag alone decides whether a volume
        // appears.
        event.mark.measuredVolume = 12.345;
        event.mark.controlVolumeValid = c.control;
        event.mark.controlVolume = 2;
        const CAVariant variant = event.toVariant();
        std::vector<std::string> keys;
        for (uint32_t index = 0; index < variant.MemberCount(); ++index)
            keys.push_back(variant.MemberKey(index));
        // toVariant() adds Id first, but the expected order is alphabetical, so members are listed
        // by key and not by insertion.
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(variant.Find("Type").GetString(), "Edge falling");
        EXPECT_EQ(variant.Find("Time").GetString(), "1.5");
        EXPECT_EQ(variant.Find("Height").GetString(), "-812.5");
        if (c.measured)
        {
            EXPECT_EQ(variant.Find("Calib_VolumePosition_ul").GetString(), "12.345");
        }
        EXPECT_EQ(event.describe(), std::string(c.text) + ", type= =\\_ falling, height in bracket=-812.5cnts");
    }
}
