#include "DiagKinds.h"
#include "MiscMainTestSupport.h"

#include "AbortSignal.h"
#include "CuEventSignal.h"
#include "TavokEventRegSig.h"

#include <algorithm>

namespace
{
// "REMC" goes to the parameter handler on every core, for the event controller.
constexpr const char* REMOTE_CONFIG_REGISTRATION =
    "REMC <inout:remote_config>, owner EventController, actual -, tokens 18400/18401, home REMC -1";

struct Exchange
{
    const char* line;
    const char* answer;
};

class DynamicMiscMainTest : public MiscMainTest
{
protected:
    void ExpectAnswers(const std::vector<Exchange>& exchanges)
    {
        for (const Exchange& exchange : exchanges)
        {
            SCOPED_TRACE(exchange.line);
            EXPECT_EQ(exchange.answer, Ask(exchange.line));
        }
    }
    // Sets the block's conditions as the event controller does after a trigger.
    void SetConditions(std::initializer_list<size_t> set)
    {
        InBlock([&] {
            Conditions conditions;
            for (size_t condition : set)
                conditions.set(condition);
            UserConds::instance().update(conditions);
        });
    }
};

TEST_F(DynamicMiscMainTest, TheCommandsOfTheModuleCoreAnswerAsTheirTableSays)
{
    StartCore(4);
    ExpectAnswers({
        {"INPR?", "RA 0 INPR -600"},
        {"INPR 5", "RA 0 INPR 5"},
        {"INPR?", "RA 0 INPR 5"},
        {"INPR 0", "RA 0 INPR 0"},
        {"INPR?", "RA 0 INPR -600"},
        {"INPR 7", "RA 0 INPR 7"},
        {"INPR -3", "RA 0 INPR -3"},
        {"INPR?", "RA 0 INPR -600"},
        {"RUPR 12", "RA 0 RUPR 12"},
        {"RUPR?", "RA 0 RUPR 12"},
        {"POPR?", "RA 0 POPR -620"},
        {"ACT:CRDY?", "RA 0 ACT:CRDY 1"},
        {"ACT:~RDY?", "RA 0 ACT:~RDY \"ready\""},
        {"~rdy?", "RA 0 ~rdy \"ready\""},
        {"ACT:LRDY?", "RA 0 ACT:LRDY 0,0,0,0"},
        {"ACT:NRDY?", "RA 0 ACT:NRDY 0"},
        {"~TESTMODE?", "RA 0 ~TESTMODE 0,0"},
        {"~ERP 1", "RA 0 ~ERP 1"},
        {"~ERP 0", "RA 0 ~ERP 0"},
        {"~ERR 5", "RA 0 ~ERR 5"},
        {"~EV \"V\",123,4", "RA 0 ~EV \"V\",123,4"},
        {"ACT:BTMP?", "RA 0 ACT:BTMP 24.7"},
        {"DIAG:MTNC \"pump changed\"", "RA 0 DIAG:MTNC \"pump changed\""},
        {"~WEBS:ENABLE 1", "RA 0 ~WEBS:ENABLE 1"},
        {"ACT:WCTR?", "RA 0 ACT:WCTR 0.00"},
        {"~TESTPAR1 5", "RE 503 ~TESTPAR1 5"},
    });
    EXPECT_EQ((std::vector<std::string>{"T87", "T88", "E95:5", "T1", "V123:4"}), outputs.Take());
    EXPECT_EQ((std::vector<std::string>{"pump changed"}), Entries("MTNC"));
}

TEST_F(DynamicMiscMainTest, CommandsThatACoreTypeDoesNotHaveAnswer506)
{
    struct Case
    {
        int32_t coreType;
        std::vector<Exchange> exchanges;
    };
    const Case cases[] = {
        {6, {{"~TESTMODE 1", "RE 506 ~TESTMODE 1"}, {"~TESTMODE?", "RA 0 ~TESTMODE 0,0"}, {"ACT:BTMP?", "RE 503 ACT:BTMP?"}}},
        {8, {{"~ITYP \"P5162K\"", "RE 506 ~ITYP \"P5162K\""}, {"~TESTMODE?", "RE 506 ~TESTMODE "}, {"DIAG:MTNC \"x\"", "RE 503 DIAG:MTNC \"x\""}}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.coreType);
        StartCore(each.coreType);
        ExpectAnswers(each.exchanges);
        EndCore();
    }
}

TEST_F(DynamicMiscMainTest, NotReadyConditionsAreListedByNameAndByWord)
{
    StartCore(4);
    SetConditions({40});
    ExpectAnswers({
        {"ACT:LRDY?", "RA 0 ACT:LRDY 0,0,0,1"},
        {"ACT:~RDY?", "RA 0 ACT:~RDY \"LeakNotReady\""},
        {"ACT:NRDY?", "RA 0 ACT:NRDY 1"},
    });
    SetConditions({40, 41});
    ExpectAnswers({
        {"~SRY?", "RA 0 ~SRY \"LeakNotReady,DoorOpen\""},
        {"ACT:SRDY?", "RA 0 ACT:SRDY 3"},
        {"ACT:LRDY?", "RA 0 ACT:LRDY 0,0,0,3"},
    });
}

TEST_F(DynamicMiscMainTest, EachControllerDeclaresItsOwnReadiness)
{
    StartCore(4);
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", CONTROLLER));
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", OTHER_CONTROLLER));
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", OTHER_CONTROLLER));
    EXPECT_EQ("RA 0 ACT:CRDY 0", Ask("ACT:CRDY?"));
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY 1", CONTROLLER));
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY?", CONTROLLER));
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY?", OTHER_CONTROLLER));
    EXPECT_EQ("RA 0 ACT:CRDY 0", Ask("ACT:CRDY?"));
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY 1", OTHER_CONTROLLER));
    EXPECT_EQ("RA 0 ACT:CRDY 1", Ask("ACT:CRDY?"));

    // A controller whose last unit closes is ready again.
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", OTHER_CONTROLLER));
    ToMiscMain(new CuEventSignal(OTHER_CONTROLLER));
    EXPECT_EQ("RA 0 ACT:CRDY 1", Ask("ACT:CRDY?"));
}

TEST_F(DynamicMiscMainTest, StatusNamesTheFiveValuesAndShowsNoDefOutsideATable)
{
    StartCore(4);
    eventController->statusAnswers = {{0, 3, 0, 1, 0}, {4, 2, 1, 0, 1}, {5, -1, 2, 7, 100000}};
    EXPECT_EQ("RA 0 STAT \"PRERUN, NoDef, NO_ERROR, NOT_READY, NO_TEST\"", Ask("STAT?"));
    EXPECT_EQ("RA 0 STAT \"LEAK, PENDING, ERROR, READY, TEST\"", Ask("STAT?"));
    EXPECT_EQ("RA 0 STAT \"NoDef, NoDef, NoDef, NoDef, NoDef\"", Ask("STAT?"));
}

TEST_F(DynamicMiscMainTest, TwoStatusQueriesBeforeTheFirstAnswerAreAnsweredInOrder)
{
    StartCore(4);
    eventController->statusAnswers = {{1, 1, 0, 0, 0}, {2, 0, 1, 1, 1}};
    eventController->holding = true;
    Send("STAT?");
    Send("STAT?");
    EXPECT_TRUE(WaitUntil([&] { return eventController->requests == 2; }));
    OSUtil::Send(new ProbeSig(), eventController->GetPid());
    EXPECT_EQ("STAT \"RUN, ANALYSIS, NO_ERROR, READY, NO_TEST\"", NextAnswer());
    EXPECT_EQ("STAT \"POSTRUN, NO_ANALYSIS, ERROR, NOT_READY, TEST\"", NextAnswer());
}

TEST_F(DynamicMiscMainTest, TheFilterQueryListsFilterNamesOrReady)
{
    StartCore(4);
    const Exchange cases[] = {
        {"FilterReset,FilterLeak", "RA 0 ~srdy \"Reset,Leak\""},
        {"FilterIdle", "RA 0 ~srdy \"Idle\""},
        {"", "RA 0 ~srdy \"ready\""},
    };
    for (const Exchange& each : cases)
    {
        SCOPED_TRACE(each.line);
        eventController->machineStates = each.line;
        EXPECT_EQ(each.answer, Ask("~srdy?"));
    }
}

TEST_F(DynamicMiscMainTest, AFilterQueryWithoutAnswerIsRefusedAfterItsTimeOutAndStallsNothing)
{
    StartCore(4);
    eventController->holding = true;
    Send("~srdy?");
    EXPECT_TRUE(WaitUntil([&] { return eventController->requests == 1; }));
    EXPECT_EQ("RA 0 ACT:CRDY 1", Ask("ACT:CRDY?")) << "other commands go on while the query waits";
    const std::vector<ManualTimers::Timer> set = timers.Timers();
    ASSERT_FALSE(set.empty());
    const ManualTimers::Timer& timeout = set.back();
    EXPECT_EQ(DynamicMiscMain::FILTER_QUERY_TIMEOUT_MS, timeout.timeMs);
    EXPECT_EQ(1, timeout.repetition);
    OSUtil::Send(new TimeOverSignal(timeout.cookie, timeout.handle, timeout.timeMs, 1), miscMain->GetPid());
    SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(0, answer->isAccepted());
    EXPECT_EQ(502, answer->getReplyCode());
    // The late answer finds no query and is dropped.
    OSUtil::Send(new ProbeSig(), eventController->GetPid());
    EXPECT_EQ("RA 0 ACT:CRDY 1", Ask("ACT:CRDY?"));
}

TEST_F(DynamicMiscMainTest, TestModeComesFromTheFileOnModuleCoresAndFromTheSerialOnSlaveHosts)
{
    struct Case
    {
        int32_t coreType;
        const char* serial;
        bool file;
        bool testMode;
    };
    const Case cases[] = {
        {4, "DE12345678", true, true},  {4, "ZZZZ345678", false, false}, {7, "DE12345678", true, true},
        {6, "ZZZZ345678", false, true}, {6, "DE12345678", true, false},  {8, "ZZZZ345678", false, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.coreType) + " " + each.serial + (each.file ? " with file" : ""));
        StartCore(each.coreType, each.serial, each.file);
        EXPECT_EQ(each.testMode, miscMain->isTestMode());
        std::vector<std::string> registered{REMOTE_CONFIG_REGISTRATION};
        if (each.testMode)
        {
            registered.push_back("~TESTPAR1 <inout:Int_0_255>, owner DynamicMiscMain, actual DynamicMiscMain, "
                                 "tokens 14500/14501/14502, time-table-able, home ~TESTPAR1 42");
            EXPECT_EQ("RA 0 ACT:~TESTPAR1 42", Ask("ACT:~TESTPAR1?")) << "the home value";
            EXPECT_EQ("RA 0 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
            EXPECT_EQ("RA 0 ACT:~TESTPAR1 7", Ask("ACT:~TESTPAR1?"));
        }
        else
            EXPECT_EQ("RE 503 ~TESTPAR1 7", Ask("~TESTPAR1 7"));
        EXPECT_EQ(registered, parameterHandler->Registered());
        EndCore();
    }
}

TEST_F(DynamicMiscMainTest, TestModeSwitchesTheFileForTheNextStart)
{
    StartCore(4);
    EXPECT_EQ("RA 0 ~TESTMODE 1", Ask("~TESTMODE 1"));
    EXPECT_EQ("RA 0 ~TESTMODE 0,1", Ask("~TESTMODE?"));
    EndCore();
    StartCore(4);
    EXPECT_EQ("RA 0 ~TESTMODE 1,1", Ask("~TESTMODE?"));
    EXPECT_EQ("RA 0 ~TESTMODE 0", Ask("~TESTMODE 0"));
    EXPECT_EQ("RA 0 ~TESTMODE 1,0", Ask("~TESTMODE?"));
}

TEST_F(DynamicMiscMainTest, TheProtocolLogsGoToTheBuffersOfTheCallingBlock)
{
    StartCore(4);
    InBlock([] {
        DynamicMiscMain::logLine("COM0", "connected, cid 1");
        DynamicMiscMain::logLine("COM4", "heartbeat, no controller");
        DynamicMiscMain::logLine("COM5", "not a log");
        DynamicMiscMain::logLine("COM", "not a log");
        DynamicMiscMain::logLine("COM00", "not a log");
    });
    // A thread of another block has no misc main.
    const int32_t otherBlock = OSUtil::CreateBlock("MiscMainOtherBlock", 0, "", true);
    {
        FunctionProcess other("MiscMainOtherRunner", [] { DynamicMiscMain::logLine("COM2", "other block"); }, otherBlock);
        EXPECT_TRUE(WaitUntil([&] { return other.Finished(); }));
    }
    OSUtil::KillBlock(otherBlock);
    EXPECT_EQ((std::vector<std::string>{"Tavok Controllers", "connected, cid 1"}), Entries("COM0"));
    EXPECT_EQ((std::vector<std::string>{"Tavok Modules"}), Entries("COM1"));
    EXPECT_EQ((std::vector<std::string>{"Tavok Sockets"}), Entries("COM2"));
    EXPECT_EQ((std::vector<std::string>{"Tavok Config Changes"}), Entries("COM3"));
    EXPECT_EQ((std::vector<std::string>{"Tavok Errors", "heartbeat, no controller"}), Entries("COM4"));
}

TEST_F(DynamicMiscMainTest, TheProtocolKnowsTheMiscMainAsSubscriberOfItsEvents)
{
    StartCore(4);
    SignalHandle<TavokEventRegSig> subscription = ReceiveSignal<TavokEventRegSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, subscription);
    EXPECT_EQ(miscMain->GetPid(), subscription->getPid());
}

TEST_F(DynamicMiscMainTest, AbortEventsAndPhasesEnterTheirCodes)
{
    StartCore(4);
    ToMiscMain(new EventSignal('I', 40, 0, 0, false));
    ToMiscMain(new EventSignal('I', 52, 0, 0, false));
    ToMiscMain(new AbortDone());
    EXPECT_EQ((std::vector<std::string>{"120", "121", "123", "122"}), Entries("ABRT"));
    EXPECT_EQ((std::vector<std::string>{"T92"}), outputs.Take());
}

TEST_F(DynamicMiscMainTest, EventTwoPutsTheProgramsBackToTheirSelectors)
{
    StartCore(4);
    ExpectAnswers({{"INPR 5", "RA 0 INPR 5"}, {"RUPR 6", "RA 0 RUPR 6"}, {"POPR 8", "RA 0 POPR 8"}});
    ToMiscMain(new EventSignal('I', 2, 0, 0, false));
    ExpectAnswers({{"INPR?", "RA 0 INPR -600"}, {"RUPR?", "RA 0 RUPR -610"}, {"POPR?", "RA 0 POPR -620"}});
}

TEST_F(DynamicMiscMainTest, ThreeHundredSecondsGiveThreeHundredShortAndOneLongTemperatureEntry)
{
    StartCore(4);
    Seconds(299);
    EXPECT_EQ(299u, Entries("BTMS").size());
    EXPECT_EQ(0u, Entries("BTML").size());
    Seconds(1);
    EXPECT_EQ(300u, Entries("BTMS").size());
    EXPECT_EQ((std::vector<std::string>{"247"}), Entries("BTML"));
    EXPECT_EQ("247", Entries("BTMS").back());
    ASSERT_NE(nullptr, miscMain->getOperatingTime());
    EXPECT_EQ(300, diag->counter("TONT").total) << "one second counted per tick";
}

// A host core that is taken down (its slave lost) keeps ticking its board temperature until the
// timer goes in DEINIT phase 2; its block's temperature stays registered until phase 6. Each phase is
// taken after the tick sent before it.
TEST_F(DynamicMiscMainTest, AHostCoreTakenDownTicksItsBoardTemperatureUntilItsTimerIsGone)
{
    hostTemperature = [] { return 31.5; };
    StartCore(6);
    DeInitSignal* deinitSignal = nullptr;
    InBlock([&] {
        deinitSignal = new DeInitSignal(block, 0);
        deinitSignal->copyPids(initSignal);
    });
    for (int32_t phase = 1; phase <= 6; ++phase)
    {
        SCOPED_TRACE(phase);
        OSUtil::Send(new TimeOverSignal(0, nullptr, 1000, 1), miscMain->GetPid());
        InBlock([&] { runDeInitPhase(phase, deinitSignal); });
        // Ticks before phase 1 and after it; none once the timer is killed.
        EXPECT_EQ(std::vector<std::string>(std::min(phase, 2), "315"), Entries("BTMS"));
    }
    deinitSignal->free();
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}

TEST_F(DynamicMiscMainTest, ASlaveHostCoreHasNoBoardTemperatureNorMaintenanceLog)
{
    StartCore(6);
    Seconds(3);
    EXPECT_EQ(nullptr, miscMain->getBuffer("BTMS"));
    EXPECT_EQ(nullptr, miscMain->getBuffer("MTNC"));
    ASSERT_NE(nullptr, miscMain->getOperatingTime());
    EXPECT_EQ(DIAG_RAM, diag->counter("TONT").kind);
}
}  // namespace
