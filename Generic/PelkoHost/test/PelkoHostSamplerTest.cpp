#include "RunningSampler.h"
#include "ShellFunctionList.h"
#include "SmallDrive.h"
#include "TestFolder.h"
#include "TextOccurrences.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

// The sampler core's main process in the running program, seen from outside: a controller on port 9100
// with an IN and an EV unit on the sampler core asks its commands and reads its events; the shell shows
// its process and trace scopes.
namespace
{
// The first stop line of a wash pump after its last start line in output, up to the line's end.
std::string FirstStopAfterLastStart(const std::string& output, const std::string& pump)
{
    const size_t start = output.rfind("Start '" + pump + "'");
    if (start == std::string::npos)
        return "";
    const size_t stop = output.find("Stop '" + pump + "'", start);
    if (stop == std::string::npos)
        return "";
    return output.substr(stop, output.find_first_of("\r\n", stop) - stop);
}

// Whether the sampler core's abort record "ABRT" lists aborts done (code 122) within the wait bound. A
// valve error aborts the core a while after its event, and the abort refuses every valve job, also those
// that came before the abort began.
bool AbortsDone(SamplerController& sampler, size_t aborts)
{
    std::string record;
    const bool done = WaitUntil([&] {
        record = sampler.DiagBuffer("ABRT");
        return Occurrences(record, ", 122\n") == aborts;
    });
    EXPECT_TRUE(done) << record;
    return done;
}

TEST(PelkoHostSamplerTest, TheSamplerCoreRunsItsMainProcessAndListsItsTraceScopes)
{
    RunningSampler started("PelkoHostSamplerStart", 120);
    ASSERT_TRUE(started.ready);
    EXPECT_EQ(1, started.host.ProcessCounts()["PelkoSamplerMain"]);
    ChildProcess& program = started.host.Program();
    const size_t from = program.ErrorOutput().size();
    program.Type("list");
    program.Type("flist DeviceCPP*");
    ASSERT_TRUE(started.WaitForOutput("COMMAND TraceServer: flist DeviceCPP*", from)) << program.ErrorOutput();
    const std::string scopes = ShellAnswer(program.ErrorOutput().substr(from), "list");
    for (const char* name : {"PelkoSamplerMain", "PelkoSamplerMain_Totab", "PelkoSamplerEventControl",
                             "DeviceCalibratedPeristalticPumps", "InjectionValve", "InjectionValveDiag", "WashPump",
                             "DeviceSampler", "DeviceSamplerRemoteService", "DeviceTransportLink", "BubbleSensor",
                             "BubbleSensorChannel", "BubbleSensorSimulation", "BubbleSensorTemperature", "FlowSensor",
                             "FlowSensorLightChannel"})
        EXPECT_TRUE(std::regex_search(scopes, std::regex("\n +[0-9]+ " + std::string(name) + " +0x"))) << name;
}

TEST(PelkoHostSamplerTest, TheTestCounterIsSetQueriedAndIncreasedWrappingInThirtyTwoBits)
{
    RunningSampler started("PelkoHostSamplerCounter", 121);
    ASSERT_TRUE(started.ready);
    started.sampler.ExpectAnswers({{"~PS:TCNT", "RA 00000 ~PS:TCNT 0"},
                                   {"~PS:TCNT 5", "RA 00000 ~PS:TCNT 5"},
                                   {"~PS:TCNT:INC 3", "RA 00000 ~PS:TCNT:INC 3,8"},
                                   {"~PS:TCNT", "RA 00000 ~PS:TCNT 8"},
                                   {"~PS:TCNT 2147483647", "RA 00000 ~PS:TCNT 2147483647"},
                                   {"~PS:TCNT:INC 1", "RA 00000 ~PS:TCNT:INC 1,-2147483648"},
                                   {"~PS:TCNT:INC -1", "RA 00000 ~PS:TCNT:INC -1,2147483647"}});
}

TEST(PelkoHostSamplerTest, ThePumpsTakeTheirWholeRangeAndCheckTheirCommands)
{
    RunningSampler started("PelkoHostSamplerRanges", 122);
    ASSERT_TRUE(started.ready);
    started.sampler.ExpectAnswers({
        {"~MD:DRAW 0,1,1,1", "RE 00502 ~MD:DRAW 0,1.0,1.0,1.0"},
    });
}

TEST(PelkoHostSamplerTest, TheSamplerDeviceKeepsTheSampleAndEntersTheInjectionModeOfEachQuestion)
{
    RunningSampler started("PelkoHostSamplerDevice", 123);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    sampler.ExpectAnswers({{"SAMPLE:POS?", "RA 00000 SAMPLE:POS 1,1,1,1,1"},
                           {"IPRG?", "RA 00000 IPRG -4"},
                           {"SAMPLE:VOL?", "RA 00000 SAMPLE:VOL 500.00"},
                           {"METER:EQT?", "RA 00000 METER:EQT 1.2"},
                           {"MIVI?", "RA 00000 MIVI 0"},
                           {"ACT:SAMPLE:VOL?", "RA 00000 ACT:SAMPLE:VOL -1.00"},
                           {"ACT:SAMPLE:POS?", "RA 00000 ACT:SAMPLE:POS 0,0,0,0,0"},
                           {"~IPRG", "RA 00000 ~IPRG 0,0"},
                           {"~IPRG 1,7", "RA 00000 ~IPRG 1,7"},
                           {"~IPRG", "RA 00000 ~IPRG 1,7"},
                           {"~IPRG 0,7", "RA 00000 ~IPRG 0,7"},
                           {"SAMPLE:NAME \"vial 7\"", "RA 00000 SAMPLE:NAME \"vial 7\""},
                           {"SAMPLE:NAME?", "RA 00000 SAMPLE:NAME \"vial 7\""}});
    EXPECT_EQ("0", sampler.NextEvent("EV 33102"));
    // The packed position caps each component: tray 20, rack 99, unit 9, row 99, column 999.
    const struct
    {
        const char* position;
        const char* packed;
    } positions[] = {{"2,1,1,3,12", "201103012"}, {"25,100,10,100,1000", "2099999999"}, {"0,0,0,0,0", "0"}};
    for (const auto& each : positions)
    {
        const std::string set = std::string("SAMPLE:POS ") + each.position;
        EXPECT_EQ("RA 00000 " + set, sampler.Ask(set));
        EXPECT_EQ("RA 00000 " + set, sampler.Ask("SAMPLE:POS?"));
        EXPECT_EQ(each.packed, sampler.NextEvent("EV 33100")) << each.position;
    }
    // An all-zero position is a blank injection.
    EXPECT_EQ("RA 00000 SAMPLE:INJ:MODEQ", sampler.Ask("SAMPLE:INJ:MODEQ"));
    EXPECT_EQ("0", sampler.NextEvent("EV 33104"));
    // The largest volume of the syntax is kept whole.
    sampler.ExpectAnswers({{"SAMPLE:POS 1,2,3,4,5", "RA 00000 SAMPLE:POS 1,2,3,4,5"},
                           {"SAMPLE:VOL 42949672", "RA 00000 SAMPLE:VOL 42949672.00"},
                           {"SAMPLE:INJ:MODEQ", "RA 00000 SAMPLE:INJ:MODEQ"}});
    EXPECT_EQ("0", sampler.NextEvent("EV 33105"));
    const std::string log = sampler.DiagBuffer("INJECT");
    const std::regex entries("\n[0-9]+,  NORMAL_A, T=1,R=2,U=3,R=4,C=5, 4.29497e\\+07, -, -, -4\n[0-9]+,  BLANK\n"
                             "[0-9]+, Time,Mode,Pos,Vol,Npos,NVol,IPrg\n");
    EXPECT_TRUE(std::regex_search(log, entries)) << log;
}

TEST(PelkoHostSamplerTest, ANewSampleStateIsTracedOnlyWhenItChanges)
{
    RunningSampler started("PelkoHostSamplerState", 124);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceSampler"}));
    const size_t from = started.host.Program().ErrorOutput().size();
    started.sampler.ExpectAnswers({{"SAMPLE:STATE 1", "RA 00000 SAMPLE:STATE 1"},
                                   {"SAMPLE:STATE 1", "RA 00000 SAMPLE:STATE 1"},
                                   {"SAMPLE:STATE 2", "RA 00000 SAMPLE:STATE 2"}});
    ASSERT_TRUE(started.WaitForOutput("NewCosySampleState: 1 -> 2", from));
    EXPECT_EQ(1u, Occurrences(started.host.Program().ErrorOutput().substr(from), "NewCosySampleState: 0 -> 1"));
}

TEST(PelkoHostSamplerTest, TheNeedleCommandsAnswerAtOnceAndAFailedMoveEndsWithTheLinksCodeAndOneFailureEntry)
{
    RunningSampler started("PelkoHostSamplerLink", 125);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceTransportLink"}));
    SamplerController& sampler = started.sampler;
    // The robot has not been set up: every move fails, the bed moves with 1000, the needle's with 1001.
    const struct
    {
        const char* line;
        const char* echo;
        const char* code;
        const char* finished;
        const char* request;
    } moves[] = {
        {"SERVICE:NEEDLE:TO:HOME", "SERVICE:NEEDLE:TO:HOME", "1000", "Finished JOB_MOVE_TO_INTERNAL_POS, Reply=RE_VIAL_POS_NOT_VALID",
         "ConcurrTrnspAct_MoveToPos: "},
        {"SERVICE:NEEDLE:TO:REFVIAL 2,3,4", "SERVICE:NEEDLE:TO:REFVIAL 2,3,4", "1000", "Finished JOB_MOVE_TO_POS, Reply=RE_VIAL_POS_NOT_VALID",
         "TRURC=(T=0,R=10,U=2,R=3,C=4)"},
        {"SERVICE:NEEDLE:ZAXIS:POS 12.345", "SERVICE:NEEDLE:ZAXIS:POS 12.345", "1001", "Finished JOB_MOVE_NEEDLE_TO_Z_POS, Reply=RE_NEEDLE_ERROR",
         "SubCmd=MOVETOZPOS, ZPos_um=12345, ZPosBtmSenseLowest_um=0, ZPosBtmSenseFinalRel_um=500"},
        {"SERVICE:NEEDLE:ZAXIS:BTMSNS 0,10,20,1", "SERVICE:NEEDLE:ZAXIS:BTMSNS 0,10.000,20.000,1.000", "1001", "Finished JOB_MOVE_NEEDLE_TO_Z_POS, Reply=RE_NEEDLE_ERROR",
         "SubCmd=MOVETOZPOSABOVEBOTTOM_RELTOTOP, ZPos_um=10000, ZPosBtmSenseLowest_um=20000, ZPosBtmSenseFinalRel_um=1000"},
        {"SERVICE:NEEDLE:ZAXIS:BTMSNS 1,1,2,0.5", "SERVICE:NEEDLE:ZAXIS:BTMSNS 1,1.000,2.000,0.500", "1001", "Finished JOB_MOVE_NEEDLE_TO_Z_POS, Reply=RE_NEEDLE_ERROR",
         "SubCmd=MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM, ZPos_um=1000"},
    };
    for (const auto& move : moves)
    {
        const size_t from = started.host.Program().ErrorOutput().size();
        EXPECT_EQ(std::string("RA 00000 ") + move.echo, sampler.Ask(move.line));
        EXPECT_EQ(move.code, sampler.NextEvent("EV 33199")) << move.line;
        EXPECT_TRUE(started.WaitForOutput(move.finished, from)) << move.line;
    }
    // An empty sample position moves nothing.
    sampler.ExpectAnswers({{"SAMPLE:POS 0,0,0,0,0", "RA 00000 SAMPLE:POS 0,0,0,0,0"},
                           {"SERVICE:NEEDLE:TO:SAMPLE", "RA 00000 SERVICE:NEEDLE:TO:SAMPLE"}});
    EXPECT_EQ("0", sampler.NextEvent("EV 33197"));

    const std::string log = sampler.DiagBuffer("OBSFAIL");
    EXPECT_EQ(std::size(moves), Occurrences(log, ", DeviceTransportLink,")) << log;
    for (const auto& move : moves)
        EXPECT_NE(std::string::npos, log.find(move.request)) << move.request << "\n" << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]+, Time,Device,Error\\[Num\\], ActionInfo\n"))) << log;
}

TEST(PelkoHostSamplerTest, TheSelectionValvesReportOneDigitPerValveOfTheListTheySwitched)
{
    RunningSampler started("PelkoHostSamplerValves", 126);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    const struct
    {
        const char* line;
        const char* event;
        const char* digits;
    } switches[] = {
        {"SERVICE:SV:PUTONE 1,0,1,1", "EV 33121", "1011"},
        {"SERVICE:SV:SOLVENT 0,1", "EV 33120", "1"},
        {"SERVICE:SV:PUTONE 0,0,0,1", "EV 33121", "1"},
        {"SERVICE:SV:SOLVENT 1,1", "EV 33120", "11"},
        {"SERVICE:SV:SOLVENT 0,0", "EV 33120", "0"},
    };
    for (const auto& each : switches)
    {
        EXPECT_EQ(std::string("RA 00000 ") + each.line, sampler.Ask(each.line));
        EXPECT_EQ(each.digits, sampler.NextEvent(each.event)) << each.line;
    }
}

TEST(PelkoHostSamplerTest, TheEquilibrationWaitHoldsTheTransportAndANeedleCommandStartsAfterIt)
{
    RunningSampler started("PelkoHostSamplerWait", 127);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceTransportLink"}));
    SamplerController& sampler = started.sampler;
    const std::string job = "DeviceTransportLink: Job=JOB_MOVE_TO_INTERNAL_POS";
    // Nothing to wait with the stored time at 0: the needle command runs at once.
    size_t from = started.host.Program().ErrorOutput().size();
    sampler.ExpectAnswers({{"METER:EQT 0", "RA 00000 METER:EQT 0.0"},
                           {"METER:WEQT 0,5", "RA 00000 METER:WEQT 0,5.0"},
                           {"SERVICE:NEEDLE:TO:HOME", "RA 00000 SERVICE:NEEDLE:TO:HOME"}});
    EXPECT_TRUE(started.WaitForOutput(job, from));
    from = started.host.Program().ErrorOutput().size();
    const auto start = std::chrono::steady_clock::now();
    sampler.ExpectAnswers({{"METER:WEQT 1,2", "RA 00000 METER:WEQT 1,2.0"},
                           {"SERVICE:NEEDLE:TO:HOME", "RA 00000 SERVICE:NEEDLE:TO:HOME"}});
    EXPECT_TRUE(started.WaitForOutput(job, from));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(PelkoHostSamplerTest, TheWashPumpsRefuseAnUnknownPumpOrASpeedOutOfRange)
{
    RunningSampler started("PelkoHostSamplerWashArgs", 130);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    sampler.ExpectAnswers({{"~WASH:START 3,100,500", "RE 00502 ~WASH:START 3,100.0,500"},
                           {"~WASH:STOP 3", "RE 00502 ~WASH:STOP 3"},
                           {"~WASH:START 1,100,62", "RE 00502 ~WASH:START 1,100.0,62"}});
    // The lowest speed and the highest the command carries (its field ends at 32767, below the pumps'
    // own limit): each start runs, and the pump stops by itself. A refused start would have come first.
    const struct
    {
        const char* line;
        const char* answer;
        const char* pump;
    } starts[] = {{"~WASH:START 1,100,63", "RA 00000 ~WASH:START 1,100.0,63", "1"},
                  {"~WASH:START 2,100,32767", "RA 00000 ~WASH:START 2,100.0,32767", "2"}};
    for (const auto& each : starts)
    {
        EXPECT_EQ(each.answer, sampler.Ask(each.line));
        EXPECT_EQ(each.pump, sampler.NextEvent("EV 33020")) << each.line;
        EXPECT_EQ(each.pump, sampler.NextEvent("EV 33022")) << each.line;
    }
}

TEST(PelkoHostSamplerTest, AWashPumpRunsInTheDirectionOfItsStartUntilItsTimeOrItsStop)
{
    RunningSampler started("PelkoHostSamplerWash", 131);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"WashPump"}));
    SamplerController& sampler = started.sampler;
    const struct
    {
        const char* start;
        const char* direction;
    } runs[] = {{"2,60000,500,-1", "BWD"}, {"2,60000,500,0", "FWD"}, {"2,60000,500,1", "FWD"}, {"2,60000,500", "FWD"}};
    for (const auto& run : runs)
    {
        const size_t from = started.host.Program().ErrorOutput().size();
        EXPECT_EQ("RA 00000 ~WASH:START ", sampler.Ask(std::string("~WASH:START ") + run.start).substr(0, 21));
        EXPECT_EQ("2", sampler.NextEvent("EV 33020")) << run.start;
        EXPECT_EQ("RA 00000 ~WASH:STOP 2", sampler.Ask("~WASH:STOP 2"));
        EXPECT_EQ("2", sampler.NextEvent("EV 33022")) << run.start;
        EXPECT_TRUE(started.WaitForOutput("Start 'WP-2', OFF: 60000 ms", from))
            << run.start << started.host.Program().ErrorOutput().substr(from);
        EXPECT_TRUE(started.WaitForOutput(std::string("Stop 'WP-2', ON : 60000 ms, speed: 500, ") + run.direction, from))
            << run.start;
    }
    // An idle pump still stops.
    size_t from = started.host.Program().ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~WASH:STOP 1", sampler.Ask("~WASH:STOP 1"));
    EXPECT_EQ("1", sampler.NextEvent("EV 33022"));
    EXPECT_TRUE(started.WaitForOutput("Stop 'WP-1', OFF: 0 ms", from));
    // A pump started again runs for its new time: the first start's timer is gone, and so is the timer of
    // a stopped pump. A timer left running would stop its pump after the pump's last start, before pump 2's
    // last time ends. A time that ended before the next line reached the pump (a loaded machine) stopped the
    // pump before that start and is no fault.
    from = started.host.Program().ErrorOutput().size();
    sampler.ExpectAnswers({{"~WASH:START 1,100,500", "RA 00000 ~WASH:START 1,100.0,500"},
                           {"~WASH:START 1,60000,700", "RA 00000 ~WASH:START 1,60000.0,700"},
                           {"~WASH:START 2,200,500", "RA 00000 ~WASH:START 2,200.0,500"},
                           {"~WASH:STOP 2", "RA 00000 ~WASH:STOP 2"},
                           {"~WASH:START 2,1000,500", "RA 00000 ~WASH:START 2,1000.0,500"}});
    EXPECT_TRUE(started.WaitForOutput("Stop 'WP-2', OFF: 1000 ms", from));
    EXPECT_EQ("RA 00000 ~WASH:STOP 1", sampler.Ask("~WASH:STOP 1"));
    EXPECT_TRUE(started.WaitForOutput("Stop 'WP-1', ON : 60000 ms, speed: 700, FWD", from));
    const std::string output = started.host.Program().ErrorOutput().substr(from);
    EXPECT_EQ("Stop 'WP-2', OFF: 1000 ms", FirstStopAfterLastStart(output, "WP-2"));
    EXPECT_EQ("Stop 'WP-1', ON : 60000 ms, speed: 700, FWD", FirstStopAfterLastStart(output, "WP-1"));
}

TEST(PelkoHostSamplerTest, TheRulesBringTheStartUpTriggersToTheMainProcess)
{
    RunningSampler started("PelkoHostSamplerRules", 128);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"PelkoSamplerMain"}));
    const size_t from = started.host.Program().ErrorOutput().size();
    started.sampler.ExpectAnswers({{"~TRIG 4", "RA 00000 ~TRIG 4"}, {"~TRIG 567", "RA 00000 ~TRIG 567"}});
    EXPECT_TRUE(started.WaitForOutput("PelkoSamplerMain::sigHandler( IEV_PELKO_SAMPLER_STARTUP_DONE )", from));
    EXPECT_TRUE(started.WaitForOutput("PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_SAMPLER_STARTUP_DONE )", from));
}

TEST(PelkoHostSamplerTest, TheSequencerListsOfARunAreWrittenAsTheSamplerDefinesThem)
{
    RunningSampler started("PelkoHostSamplerLists", 129);
    ASSERT_TRUE(started.ready);
    ChildProcess& program = started.host.Program();
    const struct
    {
        const char* list;
        const char* dump;
    } lists[] = {
        {"-51", "cosy:trc -51,'>> CLST_STANDARD_RUN' : self=1, next=2\n"
                "cosy:run -51,-6,80001 : self=2, next=3\n"
                "cosy:sync -51,80001,80101,0 : self=3, next=4\n"
                ".cosy:ifn -51,107 : self=4, next=5, else=7\n"
                ".cosy:call -51,-56 : self=5, next=6\n"
                ".cosy:fi -51 : self=6, next=7\n"
                "cosy:call -51,-57 : self=7, next=8\n"
                "cosy:run -51,-55,80002 : self=8, next=9\n"
                "cosy:run -51,-58,80003 : self=9, next=10\n"
                "cosy:sync -51,80001 : self=10, next=11\n"
                "cosy:iseq -51,'sample:state 2' : self=11, next=12\n"
                "cosy:sync -51,80002 : self=12, next=13\n"
                "cosy:sync -51,80003 : self=13, next=14\n"
                "cosy:trc -51,'<< CLST_STANDARD_RUN' : self=14, next=15\n"
                "COSY:~END -51 : self=15, next=1, endSync=0, endSignal=0x0\n"},
        {"-2", "cosy:trc -2,'>> CLST_G_MAIN' : self=1, next=2\n"
               "cosy:inc -2,101,101 : self=2, next=3\n"
               "cosy:inc -2,102,102 : self=3, next=4\n"
               "cosy:inc -2,103,103 : self=4, next=5\n"
               "cosy:inc -2,104,104 : self=5, next=6\n"
               "cosy:inc -2,105,105 : self=6, next=7\n"
               "cosy:inc -2,106,106 : self=7, next=8\n"
               "cosy:inc -2,107,107 : self=8, next=9\n"
               "cosy:inc -2,108,108 : self=9, next=10\n"
               "cosy:synp -2 : self=10, next=11\n"
               "cosy:dec -2,101,101 : self=11, next=12\n"
               "cosy:sync -2,101 : self=12, next=13\n"
               "cosy:call -2,-13 : self=13, next=14\n"
               "cosy:clr -2,303 : self=14, next=15\n"
               "cosy:dec -2,108,108 : self=15, next=16\n"
               "cosy:dec -2,102,102 : self=16, next=17\n"
               "cosy:sync -2,102 : self=17, next=18\n"
               "cosy:dec -2,103,103 : self=18, next=19\n"
               "cosy:sync -2,103 : self=19, next=20\n"
               "cosy:iseq -2,'remo:prep' : self=20, next=21\n"
               "cosy:wait -2,0.6 : self=21, next=22\n"
               "cosy:dec -2,104,104 : self=22, next=23\n"
               "cosy:sync -2,104 : self=23, next=24\n"
               "cosy:iseq -2,'wrmr -1' : self=24, next=25\n"
               "cosy:dec -2,105,105 : self=25, next=26\n"
               "cosy:sync -2,105 : self=26, next=27\n"
               "cosy:dec -2,106,106 : self=27, next=28\n"
               "cosy:sync -2,106 : self=28, next=29\n"
               "cosy:iseq -2,'sample:inj:modeq' : self=29, next=30\n"
               "cosy:iseq -2,'sample:state 1' : self=30, next=31\n"
               ".cosy:if -2,80103 : self=31, next=32, else=34\n"
               ".cosy:call -2,-50 : self=32, next=33\n"
               ".cosy:fi -2 : self=33, next=34\n"
               ".cosy:if -2,80104 : self=34, next=35, else=37\n"
               ".cosy:call -2,-51 : self=35, next=36\n"
               ".cosy:fi -2 : self=36, next=37\n"
               "cosy:iseq -2,'sample:state 0' : self=37, next=38\n"
               "cosy:trc -2,'<< CLST_G_MAIN' : self=38, next=39\n"
               "COSY:~END -2 : self=39, next=1, endSync=0, endSignal=0x0\n"},
    };
    for (const auto& each : lists)
    {
        const std::string line = std::string("COSY:DUMP ") + each.list;
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 " + line, started.sampler.Ask(line));
        const std::string end = std::string("COSY:~END ") + each.list + " : ";
        ASSERT_TRUE(started.WaitForOutput(end, from)) << program.ErrorOutput().substr(from);
        const std::string output = program.ErrorOutput();
        const size_t first = output.find(std::string("cosy:trc ") + each.list + ",'>> ", from);
        ASSERT_NE(std::string::npos, first);
        EXPECT_EQ(each.dump, output.substr(first, output.find('\n', output.find(end, first)) + 1 - first));
    }
}
}  // namespace

// The valve's pod selection and adjust angle live in the sampler's own settings file and survive a
// restart on the same root; the pumps' file of the same group name in capitals keeps none of them.
TEST(PelkoHostInjectionValveTest, ThePodIsSelectedByItsPartNumberAndKeptAcrossARestart)
{
    TestFolder root("PelkoHostInjectionValvePod");
    {
        RunningHost host(root, 186);
        SamplerController sampler(host);
        ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
        sampler.ExpectAnswers({
            {"VALVE:TYPE?", "RA 00000 VALVE:TYPE \"\""},
            {"~VALVE:DRIVEPRM?", "RA 00000 ~VALVE:DRIVEPRM 10000,6000,325,450,1350,330,-5"},
            {"~VALVE:TYPE \"4710-2292\"", "RA 00000 ~VALVE:TYPE \"4710-2292\""},
            {"VALVE:TYPE?", "RA 00000 VALVE:TYPE \"4710-2292\""},
            // The pod's own drive parameters replace the defaults.
            {"~VALVE:DRIVEPRM?", "RA 00000 ~VALVE:DRIVEPRM 10000,10000,325,425,1350,330,-5"},
            {"~VALVE:ADJUST 1.5", "RA 00000 ~VALVE:ADJUST 1.5"},
            {"~VALVE:ADJUST 180.5", "RE 00502 ~VALVE:ADJUST 180.5"},
        });
        EXPECT_EQ(sampler.NextEvent("EV 33005"), "0");
        // A part number that is not defined fails the switching and keeps the fitted pod.
        EXPECT_EQ(sampler.Ask("~VALVE:TYPE \"4710-9999\""), "RA 00000 ~VALVE:TYPE \"4710-9999\"");
        EXPECT_NE(sampler.NextEvent("EE 33000"), "");
        EXPECT_NE(sampler.NextEvent("EE 33007"), "");
        host.Stop();
    }
    const std::string registry = root.Path() + "/FLASH/" + RunningHost::SECOND_CORE_TYPE + "_Local/Registry/";
    const std::string own = TestFolder::Read(registry + "Reg_Sampler.REG");
    EXPECT_NE(own.find("InjectionValvePod"), std::string::npos) << own;
    EXPECT_NE(own.find("InjectionValveAdjustAngle"), std::string::npos) << own;
    const std::string pumps = TestFolder::Read(registry + "Reg_SAMPLER.REG");
    EXPECT_EQ(pumps.find("InjectionValve"), std::string::npos) << pumps;

    RunningHost host(root, 186);
    SamplerController sampler(host);
    ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
    sampler.ExpectAnswers({
        {"VALVE:TYPE?", "RA 00000 VALVE:TYPE \"4710-2292\""},
        {"~VALVE:ADJUST?", "RA 00000 ~VALVE:ADJUST 1.5"},
        {"~VALVE:DRIVEPRM?", "RA 00000 ~VALVE:DRIVEPRM 10000,10000,325,425,1350,330,-5"},
    });
}

// Settings that a full flash cannot take are refused with the write error; the old ones stay, also after
// a restart.
TEST(PelkoHostInjectionValveTest, SettingsThatAFullFlashCannotTakeAreRefusedAndTheOldOnesStay)
{
    struct Setting
    {
        const char* set;
        std::vector<const char*> refused;
        const char* query;
        const char* kept;
    };
    const Setting settings[] = {
        {"~VALVE:ADJUST 1.5", {"~VALVE:ADJUST 1.25"}, "~VALVE:ADJUST?", "RA 00000 ~VALVE:ADJUST 1.5"},
        {"~VALVE:TYPE \"4710-2292\"", {"~VALVE:TYPE \"4710-2290\"", "~VALVE:TYPE \"\""}, "VALVE:TYPE?",
         "RA 00000 VALVE:TYPE \"4710-2292\""},
    };
    TestFolder root("PelkoHostInjectionValveFullFlash");
    const SmallDrive flash(root.Path() + "/FLASH", 8192);
    if (!flash.Mounted())
        GTEST_SKIP() << "needs the right to mount a small drive";
    {
        RunningHost host(root, 228);
        SamplerController sampler(host);
        ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
        for (const Setting& setting : settings)
            ASSERT_EQ(std::string("RA 00000 ") + setting.set, sampler.Ask(setting.set));
        flash.Fill();
        for (const Setting& setting : settings)
        {
            SCOPED_TRACE(setting.set);
            for (const char* refused : setting.refused)
                EXPECT_EQ(std::string("RE 00104 ") + refused, sampler.Ask(refused));
            EXPECT_EQ(setting.kept, sampler.Ask(setting.query));
        }
        flash.Empty();
    }
    RunningHost host(root, 228);
    SamplerController sampler(host);
    ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
    for (const Setting& setting : settings)
        EXPECT_EQ(setting.kept, sampler.Ask(setting.query));
}

TEST(PelkoHostInjectionValveTest, TheDriveAndDepressurisingParametersAreSetAndQueried)
{
    RunningSampler started("PelkoHostInjectionValveParameters", 187);
    ASSERT_TRUE(started.ready);
    started.sampler.ExpectAnswers({
        {"~VALVE:DEPRESSPRM?", "RA 00000 ~VALVE:DEPRESSPRM -1.0,-1.0"},
        {"~VALVE:DEPRESSPRM 400,0.25", "RA 00000 ~VALVE:DEPRESSPRM 400.0,0.25"},
        {"~VALVE:DEPRESSPRM?", "RA 00000 ~VALVE:DEPRESSPRM 400.0,0.25"},
        // Each value is held within the drive's limits.
        {"~VALVE:DRIVEPRM 20000,50,100,200,4000,300,-9", "RA 00000 ~VALVE:DRIVEPRM 12000,100,100,200,3600,300,-5"},
        {"~VALVE:DRIVEPRM -1,0,0,0,0,0,0", "RA 00000 ~VALVE:DRIVEPRM 10000,6000,325,450,1350,330,-5"},
        // The only drive type is 0.
        {"~VALVE:DRIVETYPE 3", "RA 00000 ~VALVE:DRIVETYPE 0"},
        {"~VALVE:DRIVETYPE?", "RA 00000 ~VALVE:DRIVETYPE 0"},
        {"~VALVE:DIAG?", "RA 00000 ~VALVE:DIAG \"\""},
    });
    // Before the first move the moves' buffer holds only its column line.
    const std::string moves = started.sampler.DiagBuffer("InjValveMoves");
    EXPECT_TRUE(std::regex_search(moves, std::regex("\n[0-9]+, Txt,ANo,ANs,ANc,STo,STc,STDe,STDc,Flag,Time,Deg/s\n"))) << moves;
    EXPECT_EQ(Occurrences(moves, "Txt,"), 1u) << moves;
}

// A controller fits the preparative pod, initialises the valve and switches it: leaving the main pass
// it depressurises for the time pressure, volume and the pod's time constant give; each move is
// recorded. The moves are stepped by the simulated FPGA.
TEST(PelkoHostInjectionValveTest, TheValveInitialisesSwitchesAndDepressurisesLeavingTheMainPass)
{
    RunningSampler started("PelkoHostInjectionValveSwitching", 188);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"InjectionValve", "InjectionValveDiag"}));
    SamplerController& sampler = started.sampler;
    const size_t from = started.host.Program().ErrorOutput().size();
    sampler.ExpectAnswers({
        // The pod check comes first, then the initialisation's.
        {"VALVE:MAINPASS", "RE 33001 VALVE:MAINPASS"},
        {"~VALVE:TYPE \"4710-2291\"", "RA 00000 ~VALVE:TYPE \"4710-2291\""},
        // Answered once the pod is selected.
        {"VALVE:TYPE?", "RA 00000 VALVE:TYPE \"4710-2291\""},
        {"VALVE:MAINPASS", "RE 33002 VALVE:MAINPASS"},
        {"~VALVE:DEPRESSPRM 400,0.05", "RA 00000 ~VALVE:DEPRESSPRM 400.0,0.05"},
        {"~VALVE:INIT", "RA 00000 ~VALVE:INIT"},
        // Answered once the initialisation has ended at the bypass.
        {"VALVE:POS?", "RA 00000 VALVE:POS 2"},
        {"~VALVE:POSGROUP?", "RA 00000 ~VALVE:POSGROUP 2"},
        {"VALVE:BLOCK", "RA 00000 VALVE:BLOCK"},
        {"VALVE:MAINPASS", "RA 00000 VALVE:MAINPASS"},
        {"VALVE:BYPASS", "RA 00000 VALVE:BYPASS"},
        {"VALVE:POS?", "RA 00000 VALVE:POS 2"},
        {"~VALVE:ANGLE?", "RA 00000 ~VALVE:ANGLE 0.0"},
        // An analytical group the pod lacks, a position the group lacks.
        {"~VALVE:POSGROUP 1", "RE 00502 ~VALVE:POSGROUP 1"},
        {"VALVE:POS 104", "RE 00502 VALVE:POS 104"},
    });
    // The drive's position is raw data every 5 ms.
    sampler.ExpectAnswers({
        {"RAWD:SIG:NAME? 4037", "RA 00000 RAWD:SIG:NAME 4037,\"Inj Valve Pos\""},
        {"RAWD:SIG:UNIT? 4037", "RA 00000 RAWD:SIG:UNIT 4037,\"Grad\""},
        {"RAWD:SIG:FREQ? 4037", "RA 00000 RAWD:SIG:FREQ 4037,\"200 Hz\""},
    });
    // Leaving the main pass: the depressurising move, the wait, then the end of the switching.
    EXPECT_NE(sampler.NextEvent("EV 33010"), "");
    EXPECT_NE(sampler.NextEvent("EV 33011"), "");
    EXPECT_EQ(sampler.NextEvent("EV 33005"), "0");
    ASSERT_TRUE(started.WaitForOutput("updateDepressurizeTime: vol=0.05ml, press=400bar, time=100ms", from));
    const std::string output = started.host.Program().ErrorOutput().substr(from);
    // Only the first initialisation resets the encoder.
    EXPECT_NE(output.find("init: reset encoder"), std::string::npos);
    EXPECT_EQ(output.find("init: have encoder"), std::string::npos);
    // The run without encoder lasts what 60 degrees take at the init speed of 325 degrees per second.
    EXPECT_NE(output.find("init: move w/o encoder by 60deg for 184ms)..."), std::string::npos) << output;
    EXPECT_NE(output.find("init: movecheck with encoder to 0deg..."), std::string::npos) << output;
    const size_t depress = output.find("InjectionValve diagnostics: move to 'PREPARATIVE:DEPRESS'");
    const size_t bypass = output.find("InjectionValve diagnostics: move to 'PREPARATIVE:BYPASS'", depress);
    EXPECT_NE(depress, std::string::npos) << output;
    EXPECT_NE(bypass, std::string::npos) << output;

    // The last move's line: the bypass at pod angle 0 from the depressurising position at 27 degrees.
    const std::string last = sampler.Ask("~VALVE:DIAG?");
    EXPECT_TRUE(std::regex_match(last, std::regex("RA 00000 ~VALVE:DIAG \"move to 'PREPARATIVE:BYPASS',27,0,"
                                                  "-?[0-9.e-]+,[-0-9]+,[-0-9]+,[-0-9]+,[-0-9]+,2,[0-9]+,[0-9.e+]+\"")))
        << last;
    const std::string moves = sampler.DiagBuffer("InjValveMoves");
    for (const char* move : {"move to 'PREPARATIVE:BYPASS',", "move to 'PREPARATIVE:BLOCK',", "move to 'PREPARATIVE:MAINPASS',",
                             "move to 'PREPARATIVE:DEPRESS',"})
        EXPECT_NE(moves.find(move), std::string::npos) << move << "\n" << moves;

    // The same position again: no move; a second initialisation keeps the encoder.
    const size_t again = started.host.Program().ErrorOutput().size();
    sampler.ExpectAnswers({{"VALVE:BYPASS", "RA 00000 VALVE:BYPASS"}, {"~VALVE:INIT", "RA 00000 ~VALVE:INIT"}});
    EXPECT_EQ(sampler.NextEvent("EV 33005"), "0");
    EXPECT_EQ(sampler.NextEvent("EV 33005"), "0");
    ASSERT_TRUE(started.WaitForOutput("init: have encoder", again));
    const std::string repeated = started.host.Program().ErrorOutput().substr(again);
    EXPECT_NE(repeated.find("same position"), std::string::npos) << repeated;

    // A move to an angle leaves the logical position unknown; a new adjust angle then turns the drive
    // so that the pod stays at that angle.
    sampler.ExpectAnswers({
        {"~VALVE:ANGLE 181", "RE 00502 ~VALVE:ANGLE 181.0"},
        {"~VALVE:ANGLE 10", "RA 00000 ~VALVE:ANGLE 10.0"},
        {"VALVE:POS?", "RA 00000 VALVE:POS -1"},
        {"~VALVE:ADJUST 1.5", "RA 00000 ~VALVE:ADJUST 1.5"},
        {"~VALVE:ANGLE?", "RA 00000 ~VALVE:ANGLE 10.0"},
    });
    const std::string angle = sampler.Ask("~VALVE:DIAG?");
    EXPECT_EQ(angle.rfind("RA 00000 ~VALVE:DIAG \"move to angle,", 0), 0u) << angle;
}

// In pod-change mode the logical moves are refused; leaving it moves the valve to the bypass of the
// default group, the preparative one of a pod with both.
TEST(PelkoHostInjectionValveTest, ThePodChangeModeRefusesMovesAndLeavingItGoesToTheBypass)
{
    RunningSampler started("PelkoHostInjectionValveChangeMode", 189);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    // Without a pod the initialisation reaches drive angle 0, and its move to the bypass is refused.
    EXPECT_EQ(sampler.Ask("~VALVE:INIT"), "RA 00000 ~VALVE:INIT");
    EXPECT_NE(sampler.NextEvent("EE 33001"), "");
    EXPECT_NE(sampler.NextEvent("EE 33007"), "");
    // The valve's error aborts the sampler; once the abort has ended its jobs run again.
    ASSERT_TRUE(AbortsDone(sampler, 1));
    EXPECT_TRUE(WaitUntil([&] { return sampler.Ask("VALVE:TYPE?") == "RA 00000 VALVE:TYPE \"\""; }));
    sampler.ExpectAnswers({
        {"VALVE:MAINPASS", "RE 33001 VALVE:MAINPASS"},
        {"~VALVE:TYPE \"4710-2292\"", "RA 00000 ~VALVE:TYPE \"4710-2292\""},
        {"~VALVE:INIT", "RA 00000 ~VALVE:INIT"},
        // Answered at the end of the initialisation, at the bypass of the preparative group.
        {"VALVE:POS?", "RA 00000 VALVE:POS 2"},
        {"~VALVE:POSGROUP 1", "RA 00000 ~VALVE:POSGROUP 1"},
        {"VALVE:MAINPASS", "RA 00000 VALVE:MAINPASS"},
        {"~VALVE:POSGROUP?", "RA 00000 ~VALVE:POSGROUP 1"},
        {"VALVE:POS?", "RA 00000 VALVE:POS 1"},
        {"~VALVE:CHANGE 1", "RA 00000 ~VALVE:CHANGE 1"},
        {"~VALVE:CHANGE?", "RA 00000 ~VALVE:CHANGE 1"},
        {"~VALVE:CHANGE 1", "RE 33004 ~VALVE:CHANGE 1"},
        {"VALVE:BYPASS", "RA 00000 VALVE:BYPASS"},
    });
    // Every later step depends on these answers.
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_NE(sampler.NextEvent("EE 33008"), "");
    EXPECT_NE(sampler.NextEvent("EE 33007"), "");
    // The second error aborts nothing more (the record keeps its one abort); the refused move left the
    // valve where it was.
    EXPECT_TRUE(WaitUntil([&] { return sampler.Ask("VALVE:POS?") == "RA 00000 VALVE:POS 1"; }));
    sampler.ExpectAnswers({
        {"~VALVE:CHANGE 0", "RA 00000 ~VALVE:CHANGE 0"},
        {"VALVE:POS?", "RA 00000 VALVE:POS 2"},
        {"~VALVE:POSGROUP?", "RA 00000 ~VALVE:POSGROUP 2"},
        {"~VALVE:ANGLE?", "RA 00000 ~VALVE:ANGLE -70.0"},
        // A new adjust angle at a known position drives to that position again (the rotor turns in steps
        // of 0.1125 degrees).
        {"~VALVE:ADJUST 0.5", "RA 00000 ~VALVE:ADJUST 0.5"},
        {"VALVE:POS?", "RA 00000 VALVE:POS 2"},
    });
    const std::string again = sampler.Ask("~VALVE:DIAG?");
    EXPECT_EQ(again.rfind("RA 00000 ~VALVE:DIAG \"move to 'PREPARATIVE:BYPASS',-69.8625,-70,-69.9125,", 0), 0u) << again;
    // The safe group change went through the preparative block to the analytical main pass; the forced
    // one at the end of the mode went straight to the preparative bypass. The buffer lists the newest
    // line first.
    const std::string moves = sampler.DiagBuffer("InjValveMoves");
    const size_t bypass = moves.find("move to 'PREPARATIVE:BYPASS',65.025,-70,");
    const size_t mainPass = moves.find("move to 'ANALYTICAL:MAINPASS',0,65,", bypass);
    const size_t block = moves.find("move to 'PREPARATIVE:BLOCK',-69.8625,0,", mainPass);
    EXPECT_NE(block, std::string::npos) << moves;
    EXPECT_NE(mainPass, std::string::npos) << moves;
    EXPECT_NE(bypass, std::string::npos) << moves;
}
