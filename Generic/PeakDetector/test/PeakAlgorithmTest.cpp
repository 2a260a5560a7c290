// The peak algorithm on synthetic chromatogram signals: a table of signals with their parameters and
// the events each sample gives, then the trace and diagnostic lines of the events.
#include "DiagBuffer.h"
#include "DiagTestReceiver.h"
#include "OSUtilProcessInfo.h"
#include "PeakAlgorithm.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One step of a signal: a sample, or (with reconfigure set) new parameters.
struct Step
{
    double value;
    int64_t time;
    // The event this sample gives and its time.
    int32_t event = PE_NO;
    // Feed compares this for event-less samples too, so an outcome of PE_NO has to carry time 0.
    int64_t eventTime = 0;
    // When set, Feed reads nothing else from the step: the value, the time and the expected event
    // are ignored.
    bool reconfigure = false;
};

struct Case
{
    const char* name;
    PeakAlgorithm::Parameters parameters;
    // Run in order on one algorithm, so an expected event depends on all the steps before it;
    // inserting or moving a step can change the expectations after it.
    std::vector<Step> steps;
};

Step Sample(double value, int64_t time, int32_t event = PE_NO, int64_t eventTime = 0)
{
    // Leaves reconfigure at its default of false; the initialisers go by position, so a new field
    // of Step belongs after these four or has to be added here.
    return {value, time, event, eventTime};
}
// The case's parameters once more.
Step Reconfigure()
{
    Step step{0.0, 0};
    step.reconfigure = true;
    return step;
}

// Threshold 0.5, slopes of 1/8 per time unit, upper threshold 3: binary fractions, so that every
// interpolated time is exact before it is truncated.
PeakAlgorithm::Parameters Parameters(int32_t mode, int64_t timeout = 0, int32_t timeoutMode = 1,
                                     double upperThreshold = 3.0)
{
    // The values go by position: mode, threshold, upper threshold, up slope, down slope, time-out,
    // time-out mode, the order in which Feed hands them on.
    return {mode, 0.5, upperThreshold, 0.125, -0.125, timeout, timeoutMode};
}

// Threshold times lie on the line between two samples: 0.0 at 0 and 1.0 at 10 cross 0.5 at 5. The
// slope times fit a slope placed at the middle of its interval: 0.25 at 0, 0.75 at 8 and 2.75 at
// 16 give 0.0625 at 4 and 0.25 at 12, so 0.125 is reached at 6.67, truncated to 6, which is later
// than the threshold crossing at 4. A cancel time is the begin plus the time-out: 5 + 20 = 25,
// reported with the sample at 30.
const Case CASES[] = {
    {"threshold: a step up begins at the crossing, a later fall ends at the crossing",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, 20), Sample(0.0, 30, PE_EOP, 25)}},
    {"threshold: a fall on the sample after the begin is reported one sample later, at the earlier time",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(0.0, 20), Sample(-0.25, 30, PE_EOP, 20)}},
    {"threshold: a first sample above the threshold begins at its own time",
     Parameters(1),
     {Sample(1.0, 100, PE_BOP, 100), Sample(1.0, 110), Sample(1.0, 120)}},
    {"threshold: without a time-out a long peak is never cancelled",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, 1000000), Sample(0.0, 2000000, PE_EOP, 1500000)}},
    {"slope and threshold: a slow rise above the threshold waits for the slope; begin at the later crossing",
     Parameters(2),
     {Sample(0.25, 0), Sample(0.75, 8), Sample(2.75, 16, PE_BOP, 6), Sample(2.75, 24), Sample(0.75, 32),
      Sample(0.25, 40, PE_EOP, 33)}},
    {"slope only: begin on the slope, end where the steep descent flattens, never on the threshold",
     Parameters(3),
     {Sample(0.0, 0), Sample(0.0, 8), Sample(2.0, 16, PE_BOP, 8), Sample(2.0, 24), Sample(0.0, 32),
      Sample(0.0, 40, PE_EOP, 32), Sample(-5.0, 48), Sample(-5.0, 56)}},
    {"slope and threshold above the upper threshold: the begin is not reported, the end is",
     Parameters(2, 0, 1, 1.0),
     {Sample(2.0, 0), Sample(4.0, 8), Sample(4.0, 16), Sample(0.75, 24), Sample(0.25, 32, PE_EOP, 26)}},
    {"time-out mode 1: the time-out ends the peak and a new one begins on the next sample",
     Parameters(1, 20, 1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, 20), Sample(1.0, 30, PE_CANCEL, 25),
      Sample(1.0, 40, PE_BOP, 30)}},
    {"time-out mode 2: one time-out, the real end swallowed, the next peak only after it",
     Parameters(1, 20, 2),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, 20), Sample(1.0, 30, PE_CANCEL, 25), Sample(1.0, 40),
      Sample(0.0, 50), Sample(1.0, 60, PE_BOP, 55)}},
    {"a time-out and an end on one sample in the rise: the time-out wins with its cancel time",
     Parameters(2, 4, 1),
     {Sample(0.0, 0), Sample(2.0, 8, PE_BOP, 2), Sample(0.0, 16, PE_CANCEL, 6)}},
    {"new parameters: the next sample forces the baseline and drops the running peak",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Reconfigure(), Sample(1.0, 20, PE_FORCE_BL, 20),
      Sample(1.0, 30, PE_BOP, 20)}},
    {"new parameters before any sample: the first sample is an ordinary first one",
     Parameters(1),
     {Reconfigure(), Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5)}},
    {"the time-out flag stays over new parameters: the end of the next peak is swallowed too",
     Parameters(1, 20, 2),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, 20), Sample(1.0, 30, PE_CANCEL, 25), Reconfigure(),
      Sample(1.0, 40, PE_FORCE_BL, 40), Sample(1.0, 50, PE_BOP, 40), Sample(0.0, 60), Sample(0.0, 70),
      Sample(1.0, 80, PE_BOP, 75)}},
    {"a negative time: no event, and the next sample starts a fresh baseline",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(1.0, -1), Sample(0.0, -1), Sample(1.0, 5, PE_BOP, 5)}},
    {"a sample not later than the one before is dropped without a change",
     Parameters(1),
     {Sample(0.0, 0), Sample(1.0, 10, PE_BOP, 5), Sample(0.0, 10), Sample(0.0, 5), Sample(1.0, 20),
      Sample(0.0, 30, PE_EOP, 25)}},
};

// Sets the case's parameters before the first sample, then checks the outcome of each sample. The
// algorithm has to be a fresh one, because the expectations start from a state without earlier
// samples.
void Feed(const Case& each, PeakAlgorithm& algorithm)
{
    const PeakAlgorithm::Parameters& p = each.parameters;
    algorithm.setParameters(p.mode, p.threshold, p.upperThreshold, p.upSlope, p.downSlope, p.timeout, p.timeoutMode);
    for (size_t index = 0; index < each.steps.size(); ++index)
    {
        const Step& step = each.steps[index];
        if (step.reconfigure)
        {
            // The same values again are enough: once a sample has been processed, the next one is
            // expected to give PE_FORCE_BL even though no parameter differs.
            algorithm.setParameters(p.mode, p.threshold, p.upperThreshold, p.upSlope, p.downSlope, p.timeout,
                                    p.timeoutMode);
            continue;
        }
        const PeakOutcome outcome = algorithm.process(step.value, step.time);
        // With a std::string on one side the names are compared as text, not as pointers, and a
        // failure shows names instead of numbers.
        EXPECT_EQ(peakEventName(step.event), std::string(peakEventName(outcome.event))) << "step " << index;
        EXPECT_EQ(step.eventTime, outcome.time) << "step " << index;
    }
}

TEST(PeakAlgorithmTest, EachSignalGivesItsEventsAtTheirInterpolatedTimes)
{
    for (const Case& each : CASES)
    {
        SCOPED_TRACE(each.name);
        // A new algorithm for each case, since setParameters does not clear everything: the
        // time-out flag outlives it, as one of the cases shows. Without a buffer the outcomes
        // alone are checked.
        PeakAlgorithm algorithm("PD_01", nullptr);
        Feed(each, algorithm);
    }
}

TEST(PeakAlgorithmTest, TheDefaultsAndTheParametersAsGiven)
{
    PeakAlgorithm algorithm("PD_01", nullptr);
    // A copy, taken before setParameters changes the algorithm.
    const PeakAlgorithm::Parameters defaults = algorithm.getParameters();
    EXPECT_EQ(0, defaults.mode);
    EXPECT_EQ(0.005, defaults.threshold);
    EXPECT_EQ(3.0, defaults.upperThreshold);
    EXPECT_EQ(0.005, defaults.upSlope);
    EXPECT_EQ(-0.005, defaults.downSlope);
    EXPECT_EQ(0, defaults.timeout);
    EXPECT_EQ(1, defaults.timeoutMode);
    // Mode 3 stays 3 with its threshold, though the engine runs it as slope only.
    algorithm.setParameters(3, 0.25, 2.0, 0.5, -0.5, 7, 2);
    const PeakAlgorithm::Parameters given = algorithm.getParameters();
    EXPECT_EQ(3, given.mode);
    EXPECT_EQ(0.25, given.threshold);
    EXPECT_EQ(7, given.timeout);
    EXPECT_EQ(2, given.timeoutMode);
}

TEST(PeakAlgorithmTest, ModeZeroReturnsNoEventButItsEnginesEventsAreTracedAndEntered)
{
    TraceServerFixture server;
    TraceTestBlock block("PeakAlgorithmTrace");
    // Set before the collected run, so that the trace lines of the algorithm are there from its
    // first parameters on.
    block.Run([] { TraceServer::ExecuteCommand("set PeakDetectorAlgorithm stream level 1"); });
    std::vector<PeakOutcome> outcomes;
    std::vector<std::string> entries;
    // The lambda fills outcomes and entries by reference; the receiver, the buffer and the
    // algorithm end with it, so whatever the checks below need has to be copied out first.
    const std::vector<std::string> lines = block.RunAndCollect([&] {
        DiagTestReceiver diag(OSUtil::GetCurrentBlock());
        // Seven fields: name, event, event time, mode, threshold, then the signal before and at
        // the sample that gave the event.
        DiagBuffer buffer("PD", "%s,%s,%d,%d,%g,%g,%g", 200);
        // Declared after the buffer, so it is destroyed before the buffer it writes its entries
        // to.
        PeakAlgorithm algorithm("PD_01", &buffer);
        algorithm.setParameters(0, 0.5, 3.0, 0.125, -0.125, 0, 1);
        for (const auto& [value, time] : std::vector<std::pair<double, int64_t>>{{0.0, 0}, {1.0, 10}, {1.0, 20}, {0.0, 30}})
            outcomes.push_back(algorithm.process(value, time));
        // Changing the mode after four samples makes the next one a forced baseline, the one event
        // here that is also returned to the caller.
        algorithm.setParameters(1, 0.5, 3.0, 0.125, -0.125, 0, 1);
        outcomes.push_back(algorithm.process(0.0, 40));
        entries = diag.entries("PD");
    });
    // Takes back the trace setting made above, so that it does not outlast this test.
    block.Run([] { TraceServer::ExecuteCommand("clear PeakDetectorAlgorithm all"); });
    // Leaves out the last outcome, which belongs to mode 1; index + 1 avoids the wrap-around of
    // size() - 1 for an empty vector.
    for (size_t index = 0; index + 1 < outcomes.size(); ++index)
        EXPECT_EQ(PE_NO, outcomes[index].event) << index;
    EXPECT_EQ(PE_FORCE_BL, outcomes.back().event);
    // The engine runs mode 0 as threshold only; one line per event, the mode and threshold as stored.
    EXPECT_EQ((std::vector<std::string>{"PD_01,PE_BOP,5,0,0.5,0,1", "PD_01,PE_EOP,25,0,0.5,1,0",
                                        "PD_01,PE_FORCE_BL,40,1,0.5,0,0"}),
              entries);
    std::vector<std::string> eventLines;
    // Cuts off whatever stands before the marker, so the comparison depends on the event text and
    // its order alone.
    for (const std::string& line : lines)
        if (line.find("PEAK-Event: ") != std::string::npos)
            eventLines.push_back(line.substr(line.find("PEAK-Event: ")));
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"PEAK-Event: event_time = 5 event = PE_BOP",
                                        "PEAK-Event: event_time = 25 event = PE_EOP",
                                        "PEAK-Event: event_time = 40 event = PE_FORCE_BL"}),
              eventLines);
    // Compares the end of a line, so a prefix does not matter but any text added behind it would.
    const auto has = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.ends_with(text))
                return true;
        return false;
    };
    EXPECT_TRUE(has("new peak status: PS_SLOPTHRS_WAITFOREND"));
    EXPECT_TRUE(has("init_peak: mode = 1, upslope = 0.125, downslope = -0.125"));
    EXPECT_TRUE(has("           thrs = 0.5, upthrs = 3, timeout = 0"));
}

// The counterpart to reading the parameters back: getParameters keeps mode 3 and its threshold,
// while the entry shows mode 2 with a threshold far below the signal, which leaves the decision to
// the slope.
TEST(PeakAlgorithmTest, ModeThreeEntersTheSlopeOnlyThresholdItRunsWith)
{
    DiagTestReceiver diag(OSUtil::GetCurrentBlock());
    DiagBuffer buffer("PD", "%s,%s,%d,%d,%g,%g,%g", 200);
    PeakAlgorithm algorithm("PD_02", &buffer);
    algorithm.setParameters(3, 0.5, 3.0, 0.125, -0.125, 0, 1);
    // The slopes are 0 around time 4 and 0.25 around time 12, so the limit of 0.125 is reached at
    // 8, the time in the entry.
    for (const auto& [value, time] : std::vector<std::pair<double, int64_t>>{{0.0, 0}, {0.0, 8}, {2.0, 16}})
        (void)algorithm.process(value, time);
    // %g prints six significant digits, so the threshold is compared in rounded form; the closing
    // 0 and 2 are the samples at 8 and 16.
    EXPECT_EQ((std::vector<std::string>{"PD_02,PE_BOP,8,2,-2.14748e+09,0,2"}), diag.entries("PD"));
}
}  // namespace
