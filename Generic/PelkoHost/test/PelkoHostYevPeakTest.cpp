#include "CoreEventController.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Peaks across modules: the fraction collector of the module's first core takes its peak triggers from
// the hosted interface box's second peak-detection service, whose synthetic peak events come at their
// points of the run of the program's analysis, in every analysis.
namespace
{
constexpr char SLAVE_TYPE[] = "P5109K";

// The run time that a begin (4790) or end (4791) of a peak of the collector's detector carries.
int RunTimeOf(const std::string& line)
{
    std::smatch parts;
    static const std::regex peak("EV 0479[01], [0-9]+, (-?[0-9]+)");
    return std::regex_match(line, parts, peak) ? std::stoi(parts[1]) : -1;
}

TEST(PelkoHostYevPeakTest, TheCollectorGetsTheBoxsSyntheticPeaksAtTheirRunTimesInEveryRun)
{
    constexpr int BEGIN_MS = 2000;
    constexpr int END_MS = 4000;
    RunningSlaveHost started("PelkoHostYevPeak", 201, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    // The module takes analyses once its start-up has ended with its robot ready. The collector's
    // controller ends the start-up; the robot's initialisations then run to their end.
    CoreEventController collector(host);
    HostController module(host);
    const uint16_t unit = module.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const uint16_t second = module.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(module, unit, second));
    GiveEachCoreTheMainListRun(module, {second, unit});

    // The box's synthetic peak on its first signal: begin and end, seconds into the run.
    HostController box(host);
    const uint16_t commands = box.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands);
    box.ExpectAnswers(commands, {
                                    {"PEAKDET:SYNTHETIC:EVENT:SET 2,1,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 2.000,1,1"},
                                    {"PEAKDET:SYNTHETIC:EVENT:SET 4,0,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 4.000,0,1"},
                                });

    // The collector's client of the box's second peak-detection service connects to the box; its first
    // detector is the box's first signal.
    const std::string boxId = "\"" + std::string(SLAVE_TYPE) + ":" + host.Serial() + "\"";
    EXPECT_EQ("RA 00000 REMOTECLIENT:SETUP \"PeakDetection_2\"," + boxId,
              collector.Ask("REMOTECLIENT:SETUP \"PeakDetection_2\"," + boxId, nullptr));
    const std::string detector = "\"" + std::string(SLAVE_TYPE) + ":" + host.Serial() + "\",1";
    EXPECT_EQ("RA 00000 FRACCOL:PEAKDET1 " + detector, collector.Ask("FRACCOL:PEAKDET1 " + detector, nullptr));

    // The analysis starts once the module is idle, the client has connected to the box ("remote server
    // missing", 3702, before) and the box's detectors have come with the connection (the collector's peak
    // detector names one of them: "unconfigured peak detector", 38002, before).
    const std::string idle = "RA 00000 ACT:~MOCA \"Idle\"";
    const std::string state = AskUntil(module, program, unit, "ACT:~MOCA?", idle);
    ASSERT_EQ(0u, state.rfind(idle, 0)) << state;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string answer = collector.Ask("STRT", nullptr);
        EXPECT_TRUE(answer == "RA 00000 STRT" || answer == "RE 03702 STRT" || answer == "RE 38002 STRT") << answer;
        return answer == "RA 00000 STRT";
    }));
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        // The next analysis is taken at once: the client stays connected to the box.
        if (run > 1)
        {
            ASSERT_EQ("RA 00000 STRT", collector.Ask("STRT", nullptr));
        }
        EXPECT_EQ("RA 00000 FRACCOL:PEAKDET1 " + detector, collector.Ask("FRACCOL:PEAKDET1?", Matches("EV 04790, .*")));
        EXPECT_EQ(BEGIN_MS, RunTimeOf(collector.matched)) << collector.matched;
        EXPECT_EQ("RA 00000 FRACCOL:PEAKDET1 " + detector, collector.Ask("FRACCOL:PEAKDET1?", Matches("EV 04791, .*")));
        EXPECT_EQ(END_MS, RunTimeOf(collector.matched)) << collector.matched;
        // Each core of the analysis runs its own run and ends it by its own "STPR": the module's two cores
        // with their main list 7, the box with its main list -2, which waits for its run's end. The analysis
        // ends on every core once the main lists of all three have ended.
        EXPECT_EQ("RA 00000 STPR", collector.Ask("STPR", nullptr));
        EXPECT_EQ("RA 00000 STPR", module.Ask(second, "STPR"));
        EXPECT_EQ("RA 00000 STPR", box.Ask(commands, "STPR"));
        const std::string ended = idle + ",0,3,3";
        EXPECT_EQ(ended, AskUntil(module, program, unit, "ACT:~MOCA?", ended));
        EXPECT_EQ(ended, AskUntil(module, program, second, "ACT:~MOCA?", ended));
        EXPECT_EQ(ended, AskUntil(box, program, commands, "ACT:~MOCA?", ended));
    }
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace
