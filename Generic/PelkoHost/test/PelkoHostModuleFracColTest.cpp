#include "ControllerShell.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "TavokPeer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

// The fraction-collector module main in the running program, seen from outside: the program runs the
// fraction-collector core alone ("/TYPE P5162K"), so that only this core defines and runs the main list.
namespace
{
const std::vector<std::string> FRACTION_COLLECTOR_ONLY = {"/TYPE", RunningHost::FIRST_CORE_TYPE};

// The program running the collector core alone, the collector block's trace on the console (with the
// class's stream on, unless none is named) and a controller on the core's IN unit. Ready() says whether
// all of it went.
struct CollectorCore
{
    CollectorCore(const char* folder, unsigned address, const std::string& streamed = "")
        : root(folder), host(root, address, FRACTION_COLLECTOR_ONLY)
    {
        if (!host.Ready())
            return;
        ChildProcess& program = host.Program();
        program.Type("bshell 4");
        program.Type("ton");
        if (!streamed.empty())
        {
            program.Type("set " + streamed + " stream");
            if (!TraceSettingsInForce(program, streamed))
                return;
        }
        tracedFrom = program.ErrorOutput().size();
        controller = std::make_unique<HostController>(host);
        unit = controller->Open(RunningHost::FIRST_CORE_TYPE, "IN");
    }
    bool Ready() const { return controller != nullptr && unit != HostController::REFUSED; }
    // Stops the program, which ends by itself at once.
    void ExpectCleanStop()
    {
        const int status = host.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
    }

    TestFolder root;
    RunningHost host;
    std::unique_ptr<HostController> controller;
    uint16_t unit = HostController::REFUSED;
    // Where the console stood once the trace was on.
    size_t tracedFrom = 0;
};

// The forced dump of a list on the console: from its first element to its end element's line.
std::string Dump(RunningHost& host, Listings& listings, const std::string& list)
{
    ChildProcess& program = host.Program();
    const size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 COSY:DUMP " + list, listings.Ask("COSY:DUMP " + list));
    const std::string end = "COSY:~END " + list + " : ";
    EXPECT_TRUE(program.WaitForErrorTextAfter(end, from)) << program.ErrorOutput().substr(from);
    const std::string output = program.ErrorOutput().substr(from);
    return output.substr(0, output.find('\n', output.find(end)) + 1);
}

TEST(PelkoHostModuleFracColTest, TheCoreHoldsTheMainsProcessesAndItsListsWithTheirPlaceholdersBound)
{
    TestFolder root("PelkoHostModuleFracColLists");
    RunningHost host(root, 201, FRACTION_COLLECTOR_ONLY);
    ASSERT_TRUE(host.Ready());
    std::map<std::string, int> counts = host.ProcessCounts();
    for (const char* name : {"PelkoFracColMain", "FractionCollectionProcess", "PelkoRobot"})
        EXPECT_EQ(1, counts[name]) << name;

    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    // Each list holds its elements as the main wrote them, padding included, in order.
    struct Case
    {
        const char* list;
        std::vector<const char*> elements;
    };
    const Case cases[] = {
        {"-2", {"COSY:INC  -2, 101, 101",  "COSY:INC  -2, 102, 102",   "COSY:INC  -2, 103, 103",
                "COSY:INC  -2, 104, 104",  "COSY:INC  -2, 105, 105",   "COSY:INC  -2, 106, 106",
                "COSY:INC  -2, 107, 107",  "COSY:INC  -2, 108, 108",   "COSY:SYNP -2",
                "COSY:DEC  -2, 101, 101",  "COSY:SYNC -2, 101",        "COSY:CLR  -2, 303",
                "COSY:CLR  -2, 80000",     "COSY:DEC  -2, 107, 107",   "COSY:DEC  -2, 108, 108",
                "COSY:DEC  -2, 102, 102",  "COSY:SYNC -2, 102",        "COSY:DEC  -2, 103, 103",
                "COSY:CLR  -2, 80006",     "COSY:RUN  -2, -6, 80006",  "COSY:SYNC -2, 80006",
                "COSY:DEC  -2, 104, 104",  "COSY:SYNC -2, 103",        "COSY:SYNC -2, 104",
                "COSY:ISEQ -2, 'WRMR -1'", "COSY:DEC  -2, 105, 105",   "COSY:SYNC -2, 105",
                "COSY:DEC  -2, 106, 106",  "COSY:SYNC -2, 106",        "COSY:SYNC -2, 107",
                "COSY:SYNC -2, 108",       "COSY:IPAR -2,'RUN',80000", "COSY:SYNC -2,303,80000",
                "COSY:ISEQ -2,'STPR'",     "COSY:ISEQ -2,'REMO:STCO'", "COSY:CLR  -2, 80008",
                "COSY:RUN  -2, -8,80008",  "COSY:SYNC -2, 80008",      "COSY:CLR  -2, 80007",
                "COSY:RUN  -2, -7,80007",  "COSY:ISEQ -2, 'RPST'",     "COSY:SYNC -2, 80007"}},
        {"-1", {"COSY:ISEQ -1,'RUN'"}},
        {"-9", {"COSY:CLR  -9, 80042", "COSY:RUN  -9, -42, 80042", "COSY:SYNC -9, 80042"}},
        {"-10", {"COSY:CLR  -10, 80043", "COSY:RUN  -10, -43, 80043", "COSY:SYNC -10, 80043"}},
        {"-11", {"COSY:CLR  -11, 80044", "COSY:RUN  -11, -44, 80044", "COSY:SYNC -11, 80044"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.list);
        std::string expected = std::string("COSY:~ERR ") + each.list + " : self=0, next=0\n";
        int self = 1;
        for (const char* element : each.elements)
        {
            expected +=
                std::string(element) + " : self=" + std::to_string(self) + ", next=" + std::to_string(self + 1) + "\n";
            ++self;
        }
        expected += std::string("COSY:~END ") + each.list + " : self=" + std::to_string(self) +
                    ", next=1, endSync=0, endSignal=0x0\n";
        const std::string dump = Dump(host, listings, each.list);
        const size_t first = dump.find("COSY:~ERR ");
        ASSERT_NE(std::string::npos, first) << dump;
        EXPECT_EQ(expected, dump.substr(first));
    }
    // The fraction collection's placeholders name the module's lists, which exist and do not run; an
    // unbound placeholder names no list.
    ChildProcess& program = host.Program();
    program.Type("bshell 4");
    program.Type("ton");
    program.Type("set CosyManagerSelector stream");
    ASSERT_TRUE(TraceSettingsInForce(program, "CosyManagerSelector"));
    EXPECT_EQ("RE 00901 COSY:STOP -5", listings.Ask("COSY:STOP -5"));
    for (const auto& [placeholder, list] : {std::pair{"-6", "-9"}, std::pair{"-7", "-10"}, std::pair{"-8", "-11"}})
    {
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ(std::string("RA 00000 COSY:STOP ") + placeholder,
                  listings.Ask(std::string("COSY:STOP ") + placeholder));
        EXPECT_TRUE(
            program.WaitForErrorTextAfter(std::string("getListSelector : ") + placeholder + " = " + list + "\n", from))
            << program.ErrorOutput().substr(from);
    }
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostModuleFracColTest, TheTubingIsReadAtTheStartAndServiceModeBeginsOnlyWithTheRobotReady)
{
    CollectorCore core("PelkoHostModuleFracColService", 202);
    ASSERT_TRUE(core.Ready());
    ChildProcess& program = core.host.Program();
    HostController& controller = *core.controller;
    const uint16_t unit = core.unit;
    constexpr int TUBING_INVALID = 308;
    constexpr int SERVICE_MODE = 309;

    // Still starting, the robot not initialised yet: no service mode.
    const std::string early = controller.Ask(unit, "OBFC:SERVICE:ON");
    EXPECT_EQ("RE 00", early.substr(0, 5)) << early;
    EXPECT_EQ("FraColServiceIdle", StateOf(program, "FraColService"));
    EXPECT_FALSE(ConditionTrue(program, SERVICE_MODE));

    // The tubing's tag is read at the start: the module's fixed tubing is known, and the module no longer
    // waits for it.
    EXPECT_TRUE(WaitUntil([&] { return !ConditionTrue(program, TUBING_INVALID); }));
    EXPECT_EQ("RA 00000 OBFC:TUBING \"P5120-60591\"", controller.Ask(unit, "OBFC:TUBING?"));
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    // The automation device is the transport's client of its host.
    EXPECT_NE(std::string::npos,
              ShellText(program, "call DevCT_StateClients()").find(", Client ID=FracCol_Automation, ECGroup=4\n"));
    // The end of the start-up has told the fraction collection that its hardware is ready.
    const std::string requests = controller.DiagBuffer(unit, "PelkoFC_IF_Sigs");
    EXPECT_NE(std::string::npos, requests.find("SecsSince1970, sigType, snd-rcv, SigId")) << requests;
    EXPECT_TRUE(std::regex_search(requests, std::regex("\n[0-9]+, 11,snd,[0-9]+"))) << requests;

    // Service mode moves the valve to its maintenance position and lays the tubing's tag aside, so that
    // the module waits for the tubing again; its end moves home and reads the tag again.
    EXPECT_EQ("RA 00000 OBFC:SERVICE:ON", controller.Ask(unit, "OBFC:SERVICE:ON"));
    EXPECT_EQ("FraColServiceActive", StateOf(program, "FraColService"));
    EXPECT_TRUE(ConditionTrue(program, SERVICE_MODE));
    EXPECT_TRUE(WaitUntil([&] { return ConditionTrue(program, TUBING_INVALID); }));
    EXPECT_EQ("RA 00000 ~rdy \"ServiceMode,TubingInvalid\"", controller.Ask(unit, "~RDY?"));
    EXPECT_EQ("RA 00000 OBFC:SERVICE:OFF", controller.Ask(unit, "OBFC:SERVICE:OFF"));
    EXPECT_EQ("FraColServiceIdle", StateOf(program, "FraColService"));
    EXPECT_FALSE(ConditionTrue(program, SERVICE_MODE));
    EXPECT_TRUE(WaitUntil([&] { return !ConditionTrue(program, TUBING_INVALID); }));
    // The transport logs each move once it has ended: the maintenance position, then home.
    std::string jobs;
    EXPECT_TRUE(WaitUntil([&] {
        jobs = controller.DiagBuffer(unit, "TRANSPACT");
        return std::regex_search(jobs, std::regex("ConcurrTrnspAct_MoveToPos,RA 0,[^\n]*PosState=0,[^]*"
                                                  "ConcurrTrnspAct_MoveToPos,RA 0,[^\n]*PosState=11,"));
    })) << jobs;
    // A tubing found invalid again keeps the ready module from being ready.
    EXPECT_EQ("RA 00000 ~TRIG 568", controller.Ask(unit, "~TRIG 568"));
    EXPECT_TRUE(ConditionTrue(program, TUBING_INVALID));
    EXPECT_EQ("RA 00000 ~rdy \"TubingInvalid\"", controller.Ask(unit, "~RDY?"));
    // The command answers once it has sent the event controller the trigger that makes the tubing valid;
    // the readiness follows when the controller has handled it.
    EXPECT_EQ("RA 00000 ~OBFC:TUBING:IGNORE", controller.Ask(unit, "~OBFC:TUBING:IGNORE"));
    EXPECT_TRUE(WaitUntil([&] { return !ConditionTrue(program, TUBING_INVALID); }));
    EXPECT_EQ("RA 00000 ~rdy \"ready\"", controller.Ask(unit, "~RDY?"));

    // Trigger 7 ends service mode too.
    EXPECT_EQ("RA 00000 OBFC:SERVICE:ON", controller.Ask(unit, "OBFC:SERVICE:ON"));
    EXPECT_EQ("RA 00000 ~TRIG 7", controller.Ask(unit, "~TRIG 7"));
    EXPECT_TRUE(WaitUntil([&] { return StateOf(program, "FraColService") == "FraColServiceIdle"; }));

    core.ExpectCleanStop();
}

TEST(PelkoHostModuleFracColTest, ThePresencePollEndsOnceTheExternalLeakSensorShows)
{
    CollectorCore core("PelkoHostModuleFracColLeak", 203, "PelkoFracColMain");
    ASSERT_TRUE(core.Ready());
    ChildProcess& program = core.host.Program();
    HostController& controller = *core.controller;
    const uint16_t unit = core.unit;
    // The simulated module has the sensor fitted (bit 0 of 0x40020E04 set): the first poll, a second
    // after the start, finds it, and none follows. Whether that poll ran before the trace was on or
    // after, at most one poll shows, and it shows the sensor.
    const std::string poll = "PelkoFracColMain::checkExternalLeakSensorIsPresent(): 0x";
    const std::string present = "PelkoFracColMain::checkExternalLeakSensorIsPresent(): LeakSensor is present!";
    const size_t from = core.tracedFrom;
    if (program.WaitForErrorTextAfter(poll, from, 3000))
    {
        EXPECT_TRUE(program.WaitForErrorTextAfter(poll + "1\n" + present, from)) << program.ErrorOutput().substr(from);
    }
    // The bit gone again: no poll runs any more to see it, three periods long.
    EXPECT_EQ("RA 00000 ~FPGA 134660,0", controller.Ask(unit, "~FPGA 134660,0"));
    const size_t after = program.ErrorOutput().size();
    EXPECT_FALSE(program.WaitForErrorTextAfter(poll, after, 3000)) << program.ErrorOutput().substr(after);
    const std::string output = program.ErrorOutput();
    const size_t first = output.find(poll, from);
    EXPECT_TRUE(first == std::string::npos || output.find(poll, first + 1) == std::string::npos) << output.substr(from);
    core.ExpectCleanStop();
}

// The module's leak-sensor process holds its two sensors; a leak of either is the core's leak. A set-up
// request of the remote-client administration for the module's own remote service is the main's to
// accept, whatever the case of its name; an abort passes through the main.
TEST(PelkoHostModuleFracColTest, TheMainsLeakSensorsReportLeaksItsRemoteServiceSetupIsAcceptedAndAnAbortIsTraced)
{
    CollectorCore core("PelkoHostModuleFracColSensors", 205, "PelkoFracColMain");
    ASSERT_TRUE(core.Ready());
    ChildProcess& program = core.host.Program();
    HostController& controller = *core.controller;
    const uint16_t unit = core.unit;
    EXPECT_EQ("RA 00000 LEAK:SENSORS \"LeakPlane\",\"\",\"External\",\"\",\"\",\"\",\"\",\"\"",
              controller.Ask(unit, "LEAK:SENSORS?"));
    for (const char* slot : {"0", "2"})
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ("RA 00000 ACT:GLEAK 0", controller.Ask(unit, "ACT:GLEAK?"));
        EXPECT_EQ(std::string("RA 00000 ~LEAK ") + slot + ",1", controller.Ask(unit, std::string("~LEAK ") + slot + ",1"));
        EXPECT_EQ("RA 00000 ACT:GLEAK 1", AskUntil(controller, program, unit, "ACT:GLEAK?", "RA 00000 ACT:GLEAK 1"));
        EXPECT_EQ(std::string("RA 00000 ~LEAK ") + slot + ",0", controller.Ask(unit, std::string("~LEAK ") + slot + ",0"));
        EXPECT_EQ("RA 00000 ACT:GLEAK 0", AskUntil(controller, program, unit, "ACT:GLEAK?", "RA 00000 ACT:GLEAK 0"));
    }

    // The client starts connecting automatically; without that a named server may be set up.
    EXPECT_EQ("RA 00000 REMOTECLIENT:TEARDOWN \"MaxFlowLimit\"", controller.Ask(unit, "REMOTECLIENT:TEARDOWN \"MaxFlowLimit\""));
    const size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 REMOTECLIENT:SETUP \"maxflowlimit\",\"P5160K:DEAAB00001\",2",
              controller.Ask(unit, "REMOTECLIENT:SETUP \"maxflowlimit\", \"P5160K:DEAAB00001\", 2"));
    EXPECT_TRUE(program.WaitForErrorTextAfter("PelkoFracColMain::clientRequestToSetupRemoteServer(): maxflowlimit to "
                                              "server P5160K:DEAAB00001, idx: 2 --> reply 0",
                                              from))
        << program.ErrorOutput().substr(from);

    // An abort reaches the main, which hands it to its devices.
    const size_t before = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~TRIG 7", controller.Ask(unit, "~TRIG 7"));
    EXPECT_TRUE(program.WaitForErrorTextAfter("PelkoFracColMain::abortHandler()", before))
        << program.ErrorOutput().substr(before);
    core.ExpectCleanStop();
}

// The event lines that the event unit reports, read until one begins with the event's text or none comes.
bool EventComes(HostController& controller, uint16_t events, const std::string& event)
{
    for (;;)
    {
        controller.Send(TavokGrant(events));
        const std::string line = controller.AnswerOn(events);
        if (line.empty())
            return false;
        if (line.rfind(event, 0) == 0)
            return true;
    }
}

// A start runs the core's main list to its end: the preparation and the end of the run move the valve
// through the automation device, which answers the fraction collection once the robot has moved. Both
// cores of the module take part; each ends its run at its stop time, and the next start is taken.
TEST(PelkoHostModuleFracColTest, AStartRunsTheMainListToItsEndThroughTheRobotAndTheNextStartIsTaken)
{
    CollectorCore core("PelkoHostModuleFracColRun", 204, "PelkoFCAutomationDevice");
    ASSERT_TRUE(core.Ready());
    ChildProcess& program = core.host.Program();
    HostController& controller = *core.controller;
    const uint16_t unit = core.unit;
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    // The robot's start-up ends with its basic home at the bed's home: the collection is told so once.
    EXPECT_TRUE(program.WaitForErrorText(" GFC: at home\n send update to GFC")) << program.ErrorOutput();
    const uint16_t sampler = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, sampler);
    const std::string idle = "RA 00000 ACT:~MOCA \"Idle\"";

    // A move of the valve tool outside a run, inside a locked action named after the instruction.
    EXPECT_EQ("RA 00000 OBFC:TO:HOME", controller.Ask(unit, "OBFC:TO:HOME"));
    EXPECT_TRUE(EventComes(controller, events, "EV 38094,"));

    // The bed has no positions: the method collects nothing, and the preparation asks for none.
    EXPECT_EQ("RA 00000 FRACCOL:ENABLE:METHOD 0", controller.Ask(unit, "FRACCOL:ENABLE:METHOD 0"));
    // Without a stop time the run goes on until it is stopped; meanwhile a host may not move the valve.
    const size_t firstRun = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
    const std::string running = "RA 00000 COSY:ACT -2,\"COSY:SYNC -2,303,80000\"";
    EXPECT_EQ(running, AskUntil(controller, program, unit, "COSY:ACT? -2", running));
    EXPECT_EQ("RE 00101 OBFC:TO:HOME", controller.Ask(unit, "OBFC:TO:HOME"));
    // A start while the analysis runs is answered 704 and changes nothing.
    EXPECT_EQ("RA 00704 STRT", controller.Ask(unit, "STRT"));
    EXPECT_EQ(running, controller.Ask(unit, "COSY:ACT? -2"));
    for (const uint16_t core : {unit, sampler})
        EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
    EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", idle).rfind(idle, 0));
    EXPECT_EQ("RA 00000 ~ERR \"no error\"", controller.Ask(unit, "~ERR?"));

    // With a stop time in both cores the runs end by themselves, and a second start runs as the first.
    for (const uint16_t core : {unit, sampler})
        EXPECT_EQ("RA 00000 STPT 0.02", controller.Ask(core, "STPT 0.02"));
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
        EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", "RA 00000 ACT:~MOCA \"Ana \"")
                          .rfind("RA 00000 ACT:~MOCA \"Ana \"", 0));
        EXPECT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", idle).rfind(idle, 0));
        EXPECT_EQ("RA 00000 ~ERR \"no error\"", controller.Ask(unit, "~ERR?"));
    }

    // The end of the first run moved the valve home through a set-position request, received and
    // answered: the collection had not moved it before. A later run's own move home is dropped when the
    // collection takes the run's end and the analysis's end in one tick, the valve being at home already.
    const std::string requests = controller.DiagBuffer(unit, "PelkoFC_IF_Sigs");
    for (const char* row :
         {"\n[0-9]+, 3,receive ,[0-9]+", "\n[0-9]+, 3,send    ,[0-9]+", "\n[0-9]+, 4,send    ,[0-9]+"})
        EXPECT_TRUE(std::regex_search(requests, std::regex(row))) << row << "\n" << requests;
    const std::string actions = controller.DiagBuffer(unit, "PelkoFC_Actions");
    EXPECT_TRUE(std::regex_search(actions, std::regex("#[0-9]+, PFCAA_TransportToPosition, RA 0, [^\n]*"
                                                      "TRURC_SetPos_Alias=\\(T=-1,R=1,U=1,R=1,C=1\\)")))
        << actions;
    EXPECT_NE(std::string::npos, actions.find("PFCAAJOB_LOCKTRAY, RA 0, ")) << actions;
    // The valve reached the bed's home, where the collection already knows the robot to stand.
    EXPECT_TRUE(program.WaitForErrorTextAfter(" GFC: at home\n", firstRun))
        << program.ErrorOutput().substr(firstRun);
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("send update to GFC", firstRun))
        << program.ErrorOutput().substr(firstRun);
    const std::string state = ShellText(program, "call DevFCA_State()");
    EXPECT_NE(std::string::npos, state.find("PelkoFCAutomationDevice: State:\n Is allocated=0\n"
                                            " FC alias pos.    TRURC=(T=-1,R=1,U=1,R=1,C=1)\n"
                                            " FC requested pos.CTALP=(PosState=30, Name='FC_Home',"))
        << state;
    EXPECT_NE(std::string::npos, state.find(" Valve to collect=0")) << state;
    core.ExpectCleanStop();
}
}  // namespace
