#include "CoreEventController.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>

// The interface box on the command line is hosted in a core of its own beside the module's cores, on the
// bus of the test's own hub; a controller opens that core's input unit.
namespace
{
constexpr char SLAVE_TYPE[] = "P5109K";

// Bit 9 of the not-ready words, set or clear: the box's analog-out partner is missing ("rem ana partner").
LineTest PartnerNotReady(bool set)
{
    return [set](const std::string& line) {
        std::smatch parts;
        static const std::regex word("EV 10180, [0-9]+, (-?[0-9]+)");
        return std::regex_match(line, parts, word) && ((std::stoll(parts[1]) & 0x200LL) != 0) == set;
    };
}

// The number of an answer "RA 00000 <command> <number>"; NaN for another answer.
double NumberOf(const std::string& answer, const std::string& command)
{
    const std::string head = "RA 00000 " + command + " ";
    return answer.rfind(head, 0) == 0 ? std::stod(answer.substr(head.size())) : std::nan("");
}

TEST(PelkoHostYevTest, TheHostedBoxComesUpOffersItsServicesAndMeasuresTheSawTooth)
{
    RunningSlaveHost started("PelkoHostYevUp", 237, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << TestFolder::Read(started.root.Path() + "/AssertionBufferPC.txt") << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();

    HostController controller(host);
    Listings listings(controller, SLAVE_TYPE);
    ASSERT_TRUE(listings.Opened()) << program.ErrorOutput();
    const uint16_t commands = listings.Input();

    // The built-in lists are there once the parser has built them, the last one last.
    EXPECT_EQ("RA 00000 COSY:DUMP -1", AskUntil(controller, program, commands, "COSY:DUMP -1", "RA 00000 COSY:DUMP -1", 10000));
    EXPECT_EQ("RA 00000 COSY:DUMP -2", controller.Ask(commands, "COSY:DUMP -2"));

    // The converter's readings come from the simulated electronics, read with each block of samples.
    EXPECT_EQ("RA 00000 ~ADC 2,35390", AskUntil(controller, program, commands, "~ADC? 2", "RA 00000 ~ADC 2,35390", 10000));
    EXPECT_EQ("RA 00000 ~ADC 3,4000", controller.Ask(commands, "~ADC? 3"));

    // The analog input's two sources are announced beside the core's own.
    const std::string sources = listings.List("RAWD:NAME");
    EXPECT_NE(std::string::npos, sources.find("|Analog In;")) << sources;
    EXPECT_NE(std::string::npos, sources.find("|Analog In Voltage;")) << sources;

    // The box offers its services at its core's broker; the box's core is the program's sixth block.
    program.Type("bshell 6");
    program.Type("ton");
    program.Type("call RemoteServices()");
    for (const char* service : {"PeakDetection", "PeakDetection_2", "AnalogOut", "GPIO", "DQN_VOLT"})
        EXPECT_TRUE(program.WaitForErrorText(std::string("srv = ") + service + ", mod = " + SLAVE_TYPE + ":")) << service << program.ErrorOutput();

    // The input follows the simulated saw-tooth: its voltage changes, and the scaled value is the
    // voltage in the range.
    controller.ExpectAnswers(commands, {
                                           {"PKWD -1", "RA 00000 PKWD -1"},
                                           {"~BYP 1", "RA 00000 ~BYP 1"},
                                           {"~BYP?", "RA 00000 ~BYP 1"},
                                           {"AIN:RANG -5,2", "RA 00000 AIN:RANG -5.000000,2.000000"},
                                       });
    const double first = NumberOf(controller.Ask(commands, "ACT:VIN?"), "ACT:VIN");
    ASSERT_FALSE(std::isnan(first));
    double next = first;
    ASSERT_TRUE(WaitUntil([&] {
        next = NumberOf(controller.Ask(commands, "ACT:VIN?"), "ACT:VIN");
        return next != first;
    }));
    EXPECT_LT(std::fabs(next), 1000.0);
    const double scaled = NumberOf(controller.Ask(commands, "ACT:IN?"), "ACT:IN");
    const double volts = NumberOf(controller.Ask(commands, "ACT:VIN?"), "ACT:VIN") / 1000.0;
    EXPECT_GE(scaled, -5.0 - 7.0);
    EXPECT_LE(scaled, 2.0 + 7.0);
    EXPECT_FALSE(std::isnan(volts));

    // The fan reports the status that the simulator is given; its temperature error raises the box's
    // overtemperature once.
    program.Type("set YevFan stream");
    program.Type("set YevSimulator stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "YevSimulator"));
    // The box's remote-interface process drives its lines through the simulated connector.
    EXPECT_EQ("RA 00000 ACT:DQN:MODE \"GPIO\"", controller.Ask(commands, "ACT:DQN:MODE?"));
    const size_t beforeLevel = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 GPO3 0", controller.Ask(commands, "GPO3 0"));
    EXPECT_TRUE(program.WaitForErrorTextAfter("-level at pin GPO3", beforeLevel)) << program.ErrorOutput().substr(beforeLevel);

    program.Type("call YevSimulatorFanStatus(1, 1500)");
    EXPECT_TRUE(program.WaitForErrorText("invalid arguments"));
    EXPECT_EQ("RA 00000 ACT:FAN:STAT 0,0", controller.Ask(commands, "ACT:FAN:STAT?"));
    program.Type("call YevSimulatorFanStatus(1, 1500, 0, 1)");
    EXPECT_EQ("RA 00000 ACT:FAN:STAT 1,1500",
              AskUntil(controller, program, commands, "ACT:FAN:STAT?", "RA 00000 ACT:FAN:STAT 1,1500", 10000));
    EXPECT_TRUE(program.WaitForErrorText("send TRIG_Yev_TEMP_ERROR"));
    program.Type("call YevSimulatorFanStatus(1, 1400, 0, 0)");
    EXPECT_TRUE(program.WaitForErrorText("send TRIG_Yev_TEMP_NO_ERROR"));
    EXPECT_EQ(program.ErrorOutput().find("send TRIG_Yev_TEMP_ERROR"), program.ErrorOutput().rfind("send TRIG_Yev_TEMP_ERROR"));
    controller.ExpectAnswers(commands, {
                                           {"FAN:~MODE?", "RA 00000 FAN:~MODE 2"},
                                           {"FAN:~MODE 1", "RA 00000 FAN:~MODE 1"},
                                           {"FAN:~MODE?", "RA 00000 FAN:~MODE 1"},
                                       });
    EXPECT_TRUE(program.WaitForErrorText("change fan mode to 1"));
    // The mode it has already is accepted and not sent again.
    controller.ExpectAnswers(commands, {
                                           {"FAN:~MODE 1", "RA 00000 FAN:~MODE 1"},
                                           {"FAN:~MODE 0", "RA 00000 FAN:~MODE 0"},
                                       });
    EXPECT_TRUE(program.WaitForErrorText("change fan mode to 0"));
    EXPECT_EQ(program.ErrorOutput().find("change fan mode to 1"), program.ErrorOutput().rfind("change fan mode to 1"));

    // The DAC's test modes are the box's not-ready condition while they run.
    controller.ExpectAnswers(commands, {
                                           {"TEST:DAC 1", "RA 00000 TEST:DAC 1"},
                                           {"TEST:DAC 0", "RA 00000 TEST:DAC 0"},
                                       });

    // The analog output's level reports trim the DAC clock once 10000 have come, bursts of 1000 at a
    // time: a level rising by 9.9 a report asks for the fastest clock.
    ASSERT_TRUE(WaitUntil([&] {
        program.Type("call YevSimulatorSendAnalogOut(500000)");
        return program.WaitForErrorText("set analog out divider to ", 200);
    }, "the trim"));
    EXPECT_TRUE(program.WaitForErrorText("set analog out divider to -1024"));

    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("no group client found")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("no simulated host " + std::string(SLAVE_TYPE)))
        << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}

// Two boxes in one program play each other's analog input: each lists the other's channel, and a box
// connects to the channel that "REMA:SRC" names once its partner is confirmed and has listed it.
TEST(PelkoHostYevTest, TwoBoxesInOneProgramPlayEachOthersAnalogInput)
{
    const std::string second = "DEAAB09101";
    const std::string pipe = "PelkoHostYevTwo-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostYevTwo");
    RunningHost host(root, 238,
                     {"/PIPE", pipe, "/SLAVE", std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL, "/SLAVE",
                      std::string(SLAVE_TYPE) + ":" + second});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    for (const std::string& serial : {std::string(RunningHost::SERIAL), second})
        ASSERT_TRUE(program.WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, serial)))
            << TestFolder::Read(root.Path() + "/AssertionBufferPC.txt") << program.ErrorOutput();

    HostController firstController(host);
    HostController secondController(host, second);
    Listings first(firstController, SLAVE_TYPE);
    Listings other(secondController, SLAVE_TYPE);
    ASSERT_TRUE(first.Opened() && other.Opened()) << program.ErrorOutput();

    // Each box lists the other's channel once their connection is confirmed and the list has come.
    const std::string firstAddress = std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL;
    const std::string secondAddress = std::string(SLAVE_TYPE) + ":" + second;
    const std::string firstListing = "LIX0001 REMANAOUT, T\n" + secondAddress + ",0,Analog In,V,-1,1,1e-06;\n";
    const std::string secondListing = "LIX0001 REMANAOUT, T\n" + firstAddress + ",0,Analog In,V,-1,1,1e-06;\n";
    std::string listed;
    EXPECT_TRUE(WaitUntil([&] { return (listed = first.List("REMANAOUT")) == firstListing; })) << listed;
    EXPECT_TRUE(WaitUntil([&] { return (listed = other.List("REMANAOUT")) == secondListing; })) << listed;

    const uint16_t commands = first.Input();
    const std::string source = "REMA:SRC \"" + secondAddress + "\",";
    const struct
    {
        std::string line;
        std::string answer;
    } exchanges[] = {
        {"REMA:SRC \"P5109K-DEAAB09101\",0", "RE 00501 REMA:SRC \"P5109K-DEAAB09101\",0"},
        {"REMA:SRC \"PELKO\",0", "RE 00501 REMA:SRC \"PELKO\",0"},
        // The partner lists no channel 3.
        {source + "3", "RE 00502 " + source + "3"},
        {source + "0", "RA 00000 " + source + "0"},
        {"REMA:SRC?", "RA 00000 " + source + "0"},
        // The same source again does not reconnect.
        {source + "0", "RA 00000 " + source + "0"},
        {"REMA:RANG -0.5,0.5", "RA 00000 REMA:RANG -0.500000,0.500000"},
        {"REMA:RANG?", "RA 00000 REMA:RANG -0.500000,0.500000"},
        {"REMA:SRC \"\",0", "RA 00000 REMA:SRC \"\",0"},
    };
    for (const auto& exchange : exchanges)
        EXPECT_EQ(exchange.answer, firstController.Ask(commands, exchange.line)) << exchange.line;

    // A module that is not there yet is accepted: the box is not ready for the missing partner until it
    // connects to one that is.
    CoreEventController box(host, SLAVE_TYPE);
    const std::string missing = "REMA:SRC \"P5109K:DEAAB09999\",0";
    EXPECT_EQ("RA 00000 " + missing, box.Ask(missing, PartnerNotReady(true)));
    EXPECT_EQ("RA 00000 " + source + "0", box.Ask(source + "0", PartnerNotReady(false)));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}
}  // namespace

// The module's fraction collection as a client of the box's peak detection: set up for the box's
// "PeakDetection_2", it connects and sends its set's parameters to the box; in the analysis of all three
// cores the box's synthetic peak of the run reaches it as the begin and the end of a peak at their run
// times, which its peak query answers.
TEST(PelkoHostYevTest, TheModulesFractionCollectionConnectsToTheBoxsPeakDetectionAndGetsItsPeaks)
{
    RunningSlaveHost started("PelkoHostYevPeaks", 87, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    RunningHost& host = started.host;
    ChildProcess& program = host.Program();
    const std::string box = std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL;
    CoreEventController module(host);
    HostController controller(host);
    const uint16_t commands = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, commands);

    // The box's detector runs on its own parameters until a client sends its own: mode 1 of the set.
    const std::string own = "RA 00000 PEAKDET1:PARAM 1,0,";
    EXPECT_EQ(0u, controller.Ask(commands, "PEAKDET1:PARAM?").rfind(own, 0));
    const std::string set = "FRACCOL:PEAKDET1 \"" + box + "\",1";
    const std::string setup = "REMOTECLIENT:SETUP \"PeakDetection_2\",\"" + box + "\"";
    module.Expect({{set.c_str(), ("RA 00000 " + set).c_str()}, {setup.c_str(), ("RA 00000 " + setup).c_str()}});
    const std::string sent = "RA 00000 PEAKDET1:PARAM 1,1,";
    EXPECT_EQ(0u, AskUntil(controller, program, commands, "PEAKDET1:PARAM?", sent).rfind(sent, 0));

    // A peak of the box's run from 1 s to 2 s.
    controller.ExpectAnswers(commands, {
                                           {"PEAKDET:SYNTHETIC:EVENT:SET 1.0,1,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 1.000,1,1"},
                                           {"PEAKDET:SYNTHETIC:EVENT:SET 2.0,0,1", "RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 2.000,0,1"},
                                       });
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(controller, unit, second));
    GiveEachCoreTheMainListRun(controller, {commands, second, unit});
    EXPECT_EQ("RA 00000 STRT", module.Ask("STRT", Matches("EV 04790, [0-9]+, 1000")));
    EXPECT_EQ("RA 00000 ACT:FRACCOL:FLOW 0.000", module.Ask("ACT:FRACCOL:FLOW?", Matches("EV 04791, [0-9]+, 2000")));
    // The collection's record of the detector's last peak.
    EXPECT_EQ("RA 00000 FRACCOL:PEAKINFO 1000,2000", module.Ask("FRACCOL:PEAKINFO?", nullptr));
    EXPECT_EQ("RA 00000 STPR", controller.Ask(unit, "STPR"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, host.Stop());
    StopHub(started.hub);
}
