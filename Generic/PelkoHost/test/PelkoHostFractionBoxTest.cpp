#include "CoreEventController.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

// The fraction box on the command line is hosted in a core of its own beside the module's cores, on the
// bus of the test's own hub; a controller opens that core's input unit.
namespace
{
constexpr char SLAVE_TYPE[] = "P5112K";

TEST(PelkoHostFractionBoxTest, TheHostedBoxComesUpAndPurgesFlushesAndSwitchesServiceMode)
{
    RunningSlaveHost started("PelkoHostFractionBoxUp", 228, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();

    // The built-in lists and the fraction collection's are there after the start (the parser builds them
    // one line after another, the last one last); no other.
    EXPECT_EQ("RA 00000 COSY:DUMP -10", AskUntil(controller, program, commands, "COSY:DUMP -10", "RA 00000 COSY:DUMP -10", 10000));
    for (const char* list : {"-1", "-2", "-9", "-42", "-43"})
        EXPECT_EQ(std::string("RA 00000 COSY:DUMP ") + list, controller.Ask(commands, std::string("COSY:DUMP ") + list));
    EXPECT_EQ("RE 00901 COSY:DUMP -3", controller.Ask(commands, "COSY:DUMP -3"));

    // The valve opens single ports in service mode only, which the event controller switches.
    controller.ExpectAnswers(commands, {
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"SRV?", "RA 00000 SRV 0"},
                                           {"OPEN 3", "RE 27042 OPEN 3"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"SRV 1", "RA 00000 SRV 1"},
                                       });
    // A mode command is answered at once; the mode is there once its state machine has entered it.
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV?", "RA 00000 SRV 1", 10000));
    controller.ExpectAnswers(commands, {
                                           {"FLUSH 1", "RE 27037 FLUSH 1"},
                                           {"OPEN 14", "RE 00502 OPEN 14"},
                                           {"OPEN 3", "RA 00000 OPEN 3"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,1,0"},
                                           {"CLOSE 12", "RA 00000 CLOSE 12"},
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,0,0"},
                                           {"SRV 0", "RA 00000 SRV 0"},
                                       });
    EXPECT_EQ("RA 00000 SRV 0", AskUntil(controller, program, commands, "SRV?", "RA 00000 SRV 0", 10000));
    controller.ExpectAnswers(commands, {
                                           {"ACT:PORTS?", "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0"},
                                           {"CLOSE 3", "RE 27042 CLOSE 3"},
                                       });

    // A flush runs in the simulated firmware for the flush time, or until it is switched off; service mode
    // is refused meanwhile.
    const std::string flushing = "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,1";
    const std::string wasteOpen = "RA 00000 ACT:PORTS 0,0,0,0,0,0,0,0,0,0,0,1,0";
    controller.ExpectAnswers(commands, {
                                           {"FLUSH:TIME?", "RA 00000 FLUSH:TIME 3"},
                                           {"FLUSH:TIME 61", "RE 00502 FLUSH:TIME 61"},
                                           {"FLUSH:TIME 60", "RA 00000 FLUSH:TIME 60"},
                                           {"ACT:FLUSH?", "RA 00000 ACT:FLUSH 0"},
                                           {"FLUSH 1", "RA 00000 FLUSH 1"},
                                       });
    EXPECT_EQ(flushing, AskUntil(controller, program, commands, "ACT:PORTS?", flushing, 10000));
    const std::string left = controller.Ask(commands, "ACT:FLUSH?");
    ASSERT_EQ(0u, left.rfind("RA 00000 ACT:FLUSH ", 0)) << left;
    const int seconds = std::stoi(left.substr(19));
    EXPECT_TRUE(seconds > 50 && seconds <= 60) << left;
    controller.ExpectAnswers(commands, {
                                           {"SRV 1", "RE 27048 SRV 1"},
                                           {"FLUSH 0", "RA 00000 FLUSH 0"},
                                       });
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    controller.ExpectAnswers(commands, {
                                           {"ACT:FLUSH?", "RA 00000 ACT:FLUSH 0"},
                                           {"FLUSH:TIME 1", "RA 00000 FLUSH:TIME 1"},
                                           {"FLUSH 1", "RA 00000 FLUSH 1"},
                                       });
    EXPECT_EQ(flushing, AskUntil(controller, program, commands, "ACT:PORTS?", flushing, 10000));
    // Done after ten ticks of the firmware.
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    // The flush's end reaches the service filter after the ports.
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV 1", "RA 00000 SRV 1", 10000));
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV?", "RA 00000 SRV 1", 10000));
    EXPECT_EQ("RA 00000 SRV 0", controller.Ask(commands, "SRV 0"));
    EXPECT_EQ("RA 00000 SRV 0", AskUntil(controller, program, commands, "SRV?", "RA 00000 SRV 0", 10000));

    // A purge opens the ports of its range one after another for the purge time each, then the waste; it
    // is refused in service mode, and service mode is refused while it runs.
    controller.ExpectAnswers(commands, {
                                           {"PURGE:PORTS?", "RA 00000 PURGE:PORTS 1,11"},
                                           {"PURGE:PORTS 5,3", "RE 00502 PURGE:PORTS 5,3"},
                                           {"PURGE:PORTS?", "RA 00000 PURGE:PORTS 1,11"},
                                           {"PURGE:PORTS 3,4", "RA 00000 PURGE:PORTS 3,4"},
                                           {"PURGE:TIME?", "RA 00000 PURGE:TIME 10"},
                                           {"ACT:PURGE?", "RA 00000 ACT:PURGE 0"},
                                           {"SRV 1", "RA 00000 SRV 1"},
                                       });
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV?", "RA 00000 SRV 1", 10000));
    controller.ExpectAnswers(commands, {
                                           {"PURGE 1", "RE 27027 PURGE 1"},
                                           {"SRV 0", "RA 00000 SRV 0"},
                                       });
    // The end of service mode reaches the event controller's conditions after its answer.
    EXPECT_EQ("RA 00000 PURGE 1", AskUntil(controller, program, commands, "PURGE 1", "RA 00000 PURGE 1", 10000));
    const std::string leftToPurge = controller.Ask(commands, "ACT:PURGE?");
    ASSERT_EQ(0u, leftToPurge.rfind("RA 00000 ACT:PURGE ", 0)) << leftToPurge;
    const int purgeSeconds = std::stoi(leftToPurge.substr(19));
    EXPECT_TRUE(purgeSeconds > 15 && purgeSeconds <= 20) << leftToPurge;
    const std::string port3 = "RA 00000 ACT:PORTS 0,0,1,0,0,0,0,0,0,0,0,0,";
    EXPECT_EQ(0u, AskUntil(controller, program, commands, "ACT:PORTS?", port3, 10000).rfind(port3, 0));
    EXPECT_EQ("RE 27047 SRV 1", controller.Ask(commands, "SRV 1"));
    controller.ExpectAnswers(commands, {
                                           {"PURGE 0", "RA 00000 PURGE 0"},
                                       });
    EXPECT_EQ(wasteOpen, AskUntil(controller, program, commands, "ACT:PORTS?", wasteOpen, 10000));
    EXPECT_EQ("RA 00000 ACT:PURGE 0", AskUntil(controller, program, commands, "ACT:PURGE?", "RA 00000 ACT:PURGE 0", 10000));
    controller.ExpectAnswers(commands, {
                                           {"PURGE:TIME 1", "RA 00000 PURGE:TIME 1"},
                                           {"PURGE 1", "RA 00000 PURGE 1"},
                                       });
    // Ports 3 and 4 for a second each, then the waste: done.
    const std::string port4 = "RA 00000 ACT:PORTS 0,0,0,1,0,0,0,0,0,0,0,0,";
    EXPECT_EQ(0u, AskUntil(controller, program, commands, "ACT:PORTS?", port4, 10000).rfind(port4, 0));
    EXPECT_EQ("RA 00000 ACT:PURGE 0", AskUntil(controller, program, commands, "ACT:PURGE?", "RA 00000 ACT:PURGE 0", 10000));
    EXPECT_EQ("RA 00000 SRV 1", AskUntil(controller, program, commands, "SRV 1", "RA 00000 SRV 1", 10000));
    EXPECT_EQ("RA 00000 SRV 0", controller.Ask(commands, "SRV 0"));

    // The ports' volumes are parameters, all 0 at first.
    controller.ExpectAnswers(commands, {
                                           {"VOL?", "RA 00000 VOL 0,0,0,0,0,0,0,0,0,0,0"},
                                           {"VOL3 250", "RA 00000 VOL3 250"},
                                           {"VOL3?", "RA 00000 VOL3 250"},
                                           {"VOL12 1", "RE 00503 VOL12 1"},
                                           {"VOL?", "RA 00000 VOL 0,0,250,0,0,0,0,0,0,0,0"},
                                       });

    // The delay sensor answers its smoothed value.
    EXPECT_EQ(0u, controller.Ask(commands, "ACT:FDS?").rfind("RA 00000 ACT:FDS ", 0)) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
}  // namespace

// The box's hardware side can purge but not rinse: a rinse by command of its fraction collection is a
// purge of the box, the program busy until the box reports the purge done; an abort ends a running purge.
TEST(PelkoHostFractionBoxTest, ARinseOfTheBoxsFractionCollectionIsAPurgeThatAnAbortEnds)
{
    RunningSlaveHost started("PelkoHostFractionBoxRinse", 86, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands) << program.ErrorOutput();
    controller.ExpectAnswers(commands, {
                                           // Ports 3 and 4 for a second each.
                                           {"PURGE:PORTS 3,4", "RA 00000 PURGE:PORTS 3,4"},
                                           {"PURGE:TIME 1", "RA 00000 PURGE:TIME 1"},
                                           {"FRACCOL:RINSE 2", "RE 00502 FRACCOL:RINSE 2"},
                                           {"FRACCOL:RINSE 1", "RA 00000 FRACCOL:RINSE 1"},
                                       });
    const std::string idle = "RA 00000 ACT:PURGE 0";
    std::string left;
    // The purge's seconds left, once the box has begun it.
    ASSERT_TRUE(WaitUntil([&] { return (left = controller.Ask(commands, "ACT:PURGE?")) != idle; })) << left;
    EXPECT_EQ("RE 00101 FRACCOL:RINSE 1", controller.Ask(commands, "FRACCOL:RINSE 1"));
    // The box ends its purge and reports it: the program is free for the next one.
    EXPECT_EQ("RA 00000 FRACCOL:RINSE 1", AskUntil(controller, program, commands, "FRACCOL:RINSE 1",
                                                   "RA 00000 FRACCOL:RINSE 1", 10000));
    ASSERT_TRUE(WaitUntil([&] { return (left = controller.Ask(commands, "ACT:PURGE?")) != idle; })) << left;
    EXPECT_EQ("RA 00000 FRACCOL:RINSE:ABORT", controller.Ask(commands, "FRACCOL:RINSE:ABORT"));
    EXPECT_EQ(idle, AskUntil(controller, program, commands, "ACT:PURGE?", idle, 10000));
    EXPECT_EQ("RA 00000 FRACCOL:RINSE 1", AskUntil(controller, program, commands, "FRACCOL:RINSE 1",
                                                   "RA 00000 FRACCOL:RINSE 1", 10000));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
}

// The box's collection slices time in trigger mode 5 and takes its peaks from the interface box's
// "PeakDetection_2", delayed by 2 s: the begin of a peak stops the slicing at the delayed begin of the peak
// fraction, whose begin follows the end of the time slice at once, and no further slice comes during the
// peak. The analysis runs in all the program's cores; the fraction records go to the collection's named
// raw-data sources.
TEST(PelkoHostFractionBoxTest, ADelayedPeakOfTheInterfaceBoxStopsTheTimeSlicesAtItsFractionsBegin)
{
    constexpr char DETECTOR_TYPE[] = "P5109K";
    RunningSlaveHost started("PelkoHostFractionBoxPeak", 88, std::vector<std::string>{SLAVE_TYPE, DETECTOR_TYPE});
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    const std::string detector = std::string(DETECTOR_TYPE) + ":" + RunningSlaveHost::SlaveSerial(1);
    CoreEventController box(host, SLAVE_TYPE);
    const std::string set = "FRACCOL:PEAKDET1 \"" + detector + "\",1";
    const std::string setup = "REMOTECLIENT:SETUP \"PeakDetection_2\",\"" + detector + "\"";
    box.Expect({
        {"AT:FRACCOL:TRIGGER:MODE 0.00,5,6.000,100.000,1,-1", "RA 00000 AT:FRACCOL:TRIGGER:MODE 0.00,5,6.000,100.000,1,-1"},
        {set.c_str(), ("RA 00000 " + set).c_str()},
        {"FRACCOL:PEAKDET1:ON 1", "RA 00000 FRACCOL:PEAKDET1:ON 1"},
        {"FRACCOL:PEAKDET1:DELAYMODE 1", "RA 00000 FRACCOL:PEAKDET1:DELAYMODE 1"},
        {"FRACCOL:PEAKDET1:DELAY 2.0", "RA 00000 FRACCOL:PEAKDET1:DELAY 2.000"},
        {setup.c_str(), ("RA 00000 " + setup).c_str()},
    });
    HostController controller(host);
    // The collection's three raw-data sources are known to the box's raw-data manager by their names.
    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened());
    const std::string sources = listings.List("RAWD:NAME");
    EXPECT_NE(std::string::npos, sources.find("Sig|200|FractionData;Sig|201|FractionEvents;Sig|202|RinseNeedleData;"))
        << sources;
    HostController interfaceBox(host, RunningSlaveHost::SlaveSerial(1));
    const uint16_t peaks = interfaceBox.OpenOnceKnown(DETECTOR_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, peaks);
    // The box's parameters came with its connection.
    const std::string sent = "RA 00000 PEAKDET1:PARAM 1,1,";
    EXPECT_EQ(0u, AskUntil(interfaceBox, program, peaks, "PEAKDET1:PARAM?", sent).rfind(sent, 0));
    interfaceBox.ExpectAnswers(peaks, {
                                          {"PEAKDET:SYNTHETIC:EVENT:SET 3.0,1,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 3.000,1,1"},
                                          {"PEAKDET:SYNTHETIC:EVENT:SET 9.0,0,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 9.000,0,1"},
                                      });
    const uint16_t collector = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(controller, unit, second));
    const HostController::Exchange method[] = {
        {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
        {"COSY:ISEQ 7,'RUN'", "RA 00000 COSY:ISEQ 7,\"RUN\""},
        {"MAIN 7", "RA 00000 MAIN 7"},
    };
    for (const HostController::Exchange& each : method)
    {
        for (const uint16_t core : {collector, second, unit})
            EXPECT_EQ(each.answer, controller.Ask(core, each.line)) << each.line;
        EXPECT_EQ(each.answer, interfaceBox.Ask(peaks, each.line)) << each.line;
    }
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));

    // The box's fraction events (4764 begin, 4765 end) and peak events (4790, 4791) up to the peak's end.
    std::vector<std::string> events;
    const std::regex fraction("EV 0(4764|4765|4790|4791), [0-9]+, ([0-9]+)");
    bool inPeak = false;
    // Takes the events up to the first line that begins with last once the peak has begun.
    const auto until = [&](const std::string& last) {
        return [&, last](const std::string& line) {
            std::smatch parts;
            if (std::regex_match(line, parts, fraction))
                events.push_back(parts[1].str() + "@" + parts[2].str());
            inPeak = inPeak || line.rfind("EV 04790, ", 0) == 0;
            return inPeak && line.rfind(last, 0) == 0;
        };
    };
    const std::string recovery = "RA 00000 FRACCOL:RECOVERY:MODE 2";
    EXPECT_EQ(recovery, box.Ask("FRACCOL:RECOVERY:MODE?", until("EV 04764, ")));
    // The peak's fraction is being collected (up to 9 s + 2 s): the analysis-end check answers the records
    // not written yet, and the stop its argument 2 asks for is refused with a trace line.
    for (const std::string check : {"~FRACCOL:ANAENDOK 0", "~FRACCOL:ANAENDOK 2"})
    {
        const std::string answer = controller.Ask(collector, check);
        EXPECT_TRUE(std::regex_match(answer, std::regex("RE 0000[1-9] " + check))) << answer;
    }
    EXPECT_TRUE(program.WaitForErrorText("~FRACCOL:ANAENDOK: fraction data not complete!\n")) << program.ErrorOutput();
    EXPECT_EQ(recovery, box.Ask("FRACCOL:RECOVERY:MODE?", until("EV 04791, ")));
    std::string seen;
    for (const std::string& each : events)
        seen += each + " ";
    // From the begin of the peak to its end: the time slice ends at the peak fraction's delayed begin
    // (3 s + 2 s), which begins then, and nothing more.
    const auto peak = std::find(events.begin(), events.end(), "4790@3000");
    ASSERT_NE(events.end(), peak) << seen;
    ASSERT_EQ(4, events.end() - peak) << seen;
    EXPECT_EQ(0u, peak[1].rfind("4765@", 0)) << seen;
    EXPECT_EQ(0u, peak[2].rfind("4764@", 0)) << seen;
    EXPECT_EQ("4791@9000", peak[3]) << seen;
    EXPECT_GE(std::stoi(peak[1].substr(5)), 5000) << seen;
    box.Expect({{"FRACCOL:PEAKINFO?", "RA 00000 FRACCOL:PEAKINFO 3000,9000"}});
    // Out of the peak the time slices run again: a slice is open until the collector's own run ends, and
    // every core ends its run by its own STPR.
    for (const uint16_t core : {unit, collector})
        EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
    // Once the collector's run has ended every record is written.
    const std::string ended = "RA 00000 ~FRACCOL:ANAENDOK 1";
    EXPECT_EQ(ended, AskUntil(controller, program, collector, "~FRACCOL:ANAENDOK 1", ended));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
