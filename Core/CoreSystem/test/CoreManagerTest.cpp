/*
 * Drives whole core managers through their life and checks the exact order of what their cores,
 * factories and processes do. A test launches a static, dynamic or hosted manager, sends INIT and
 * DEINIT requests and compares the shared CoreLog, which Take empties, with the expected entries.
 * The log helpers build those entries for a range of phases, so a test spells out only what
 * differs. Other tests cover wrong core types, missing makers, managers deleted early and the
 * trace names of blocks. The expected order is core before processes in INIT and processes before
 * core in DEINIT.
 */
#include "CoreConfiguration.h"
#include "CoreManagementInitSignals.h"
#include "CoreManager.h"
#include "CoreManagerFixture.h"
#include "CoreTestSupport.h"
#include "DynamicCoreManager.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalType.h"
#include "StaticCoreManager.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// The log of INIT phases first to last of a core without a pre-filled directory.
Log InitPhasesLog(const std::string& coreName, uint32_t first, uint32_t last)
{
    // Phase 1 has two more entries, as only there does the main process look names up. For "X"
    // with 1 to 2 the log is "init 1 X", "main 1", "StaticProcess 0", "TestMain own", "init 2 X",
    // "main 2"; the 0 is the lookup of a name that is in no directory.
    Log log;
    for (uint32_t phase = first; phase <= last; ++phase)
    {
        log.push_back("init " + std::to_string(phase) + " " + coreName);
        log.push_back("main " + std::to_string(phase));
        if (phase == 1)
        {
            log.push_back("StaticProcess 0");
            log.push_back("TestMain own");
        }
    }
    return log;
}

// The log of DEINIT phases first to last: in each phase the main process comes before the core,
// the reverse of INIT, and the core finds the abort checks switched off.
Log DeinitPhasesLog(uint32_t first, uint32_t last)
{
    Log log;
    for (uint32_t phase = first; phase <= last; ++phase)
    {
        log.push_back("main D" + std::to_string(phase));
        log.push_back("deinit " + std::to_string(phase) + " checks off");
    }
    return log;
}

// Puts the parts one after the other, so that one-off steps such as "createMain" or "postInit" can
// stand around the phase lists. An empty part adds nothing.
Log Join(std::initializer_list<Log> parts)
{
    Log joined;
    for (const Log& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}
}  // namespace

TEST(CoreManagerNames, CoreNameIsTheManagerNameCutBeforeManager)
{
    // The cut is at the first "Manager", not the last: "AManagerBManager" gives "A". A name
    // without the word stays whole, and "Manager" alone leaves an empty core name.
    const struct
    {
        const char* managerName;
        const char* coreName;
    } cases[] = {
        {"StaticCoreManager", "StaticCore"},
        {"P5160K_LocalManager", "P5160K_Local"},
        {"P5107K_DE12345678Manager", "P5107K_DE12345678"},
        {"PlainName", "PlainName"},
        {"AManagerBManager", "A"},
        {"Manager", ""},
    };
    for (const auto& each : cases)
    {
        // The manager is never launched here, so block 0 and a null factory are enough to ask for
        // the name.
        DynamicCoreManager manager(each.managerName, 0, nullptr, "P5160K", "");
        EXPECT_EQ(each.coreName, manager.getCoreName()) << each.managerName;
    }
}

TEST_F(CoreManagerTest, StaticCoreRunsEveryPhaseOfASingleRequestAndHandsOnItsProcesses)
{
    // With a pre-init answer of true the core's onPreInit follows the factory's preInit, as the
    // log below shows; the tests that leave the answer at false see "preInit" alone.
    TestFactory::preInitAnswer = true;
    Launch(createStaticCoreManager("StaticCoreManager", block, &TestFactory::make, "PxxzzK"));
    EXPECT_EQ("StaticCoreManager", OSUtil::GetProcessName(manager->getPid()));
    EXPECT_EQ(block, OSUtil::GetBlockOfPid(manager->getPid()));
    EXPECT_EQ(block, manager->getBlock());
    EXPECT_EQ((Log{"core static StaticCore", "preInit", "onPreInit"}), CoreLog::Take());

    // The name TestMain is already taken by pid 77. The core's own process of that name must not
    // overwrite it, while a lookup inside the core still finds its own process, logged as
    // "TestMain own".
    Directory directory{{"Other", 5}, {"TestMain", 77}};
    ASSERT_TRUE(Init(6, &directory));
    EXPECT_EQ(Join({{"createMain"}, InitPhasesLog("StaticCore", 1, 6), {"postInit"}}), CoreLog::Take());
    // The static core's names go to the core management; names it had already keep their pid.
    EXPECT_EQ((Directory{{"Other", 5}, {"TestMain", 77}}), directory);
    // The reference is counted up on the manager's thread, so the test waits for the count instead
    // of reading it once.
    EXPECT_TRUE(WaitUntil([] { return TestCoreHooks::platformReferences == 1; }));

    // One request for phase 6 runs all six DEINIT phases. The main process is destroyed after the
    // last phase, then the core goes, and the factory last because destroyMain is still called on
    // it.
    ASSERT_TRUE(Deinit(6));
    // Core, factory and the phase signals are gone before the answer.
    EXPECT_EQ(Join({{"preDeinit"}, DeinitPhasesLog(1, 6), {"destroyMain", "~core", "~factory"}}), CoreLog::Take());
    EXPECT_EQ(0, TestCore::alive);
    EXPECT_EQ(0, TestFactory::alive);
    EXPECT_TRUE(ThreadEnded());
    EXPECT_EQ(0, TestCoreHooks::platformReferences);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagerTest, StaticCoreEntersItsProcessesInTheDirectoryAfterPhaseOne)
{
    Launch(createStaticCoreManager("StaticCoreManager", block, &TestFactory::make, "PxxzzK"));
    Directory directory;
    // The directory starts empty, so an entry for TestMain can only come from phase 1.
    ASSERT_TRUE(Init(1, &directory));
    // This has to be an ASSERT: the lookups below use operator[], which would quietly insert a pid
    // of 0 for a missing name.
    ASSERT_EQ(1u, directory.count("TestMain"));
    EXPECT_EQ("TestMain", OSUtil::GetProcessName(directory["TestMain"]));
    EXPECT_EQ(block, OSUtil::GetBlockOfPid(directory["TestMain"]));
}

TEST_F(CoreManagerTest, EachRequestRunsThePhasesUpToItsOwnThatHaveNotRunYet)
{
    // No core type is set, so the factory uses its reset value 4, which makes a core main. A local
    // core has no serial number, logged as "(none)".
    Launch(createDynamicCoreManager("P5162K_LocalManager", block, &TestFactory::make, "P5162K"));
    EXPECT_EQ((Log{"core main P5162K_Local 4 P5162K (none)", "preInit"}), CoreLog::Take());

    // The dynamic core's processes find the static core's processes by name; their own names win.
    Directory directory{{"StaticProcess", 1234}, {"TestMain", 4242}};
    ASSERT_TRUE(Init(1, &directory));
    // InitPhasesLog does not fit here, since it expects "StaticProcess 0". The lookup finds 1234
    // from the directory, whereas TestMain resolves to the core's own process in spite of the 4242
    // entered for it.
    EXPECT_EQ((Log{"createMain", "init 1 P5162K_Local", "main 1", "StaticProcess 1234", "TestMain own"}), CoreLog::Take());
    ASSERT_TRUE(Init(3));
    EXPECT_EQ(InitPhasesLog("P5162K_Local", 2, 3), CoreLog::Take());
    // A phase not above the last one runs nothing and is answered.
    ASSERT_TRUE(Init(2));
    ASSERT_TRUE(Init(3));
    EXPECT_EQ(Log{}, CoreLog::Take());
    // Phases 4 to 6 are left after the request for 3. The factory's postInit comes once, after
    // phase 6, and not at the end of each request.
    ASSERT_TRUE(Init(6));
    EXPECT_EQ(Join({InitPhasesLog("P5162K_Local", 4, 6), {"postInit"}}), CoreLog::Take());

    // DEINIT keeps count in the same way: the request for 2 runs phases 1 and 2, the later one for
    // 1 runs nothing, and the one for 6 runs 3 to 6. preDeinit belongs to the first request only.
    ASSERT_TRUE(Deinit(2));
    EXPECT_EQ(Join({{"preDeinit"}, DeinitPhasesLog(1, 2)}), CoreLog::Take());
    ASSERT_TRUE(Deinit(1));
    EXPECT_EQ(Log{}, CoreLog::Take());
    ASSERT_TRUE(Deinit(6));
    EXPECT_EQ(Join({DeinitPhasesLog(3, 6), {"destroyMain", "~core", "~factory"}}), CoreLog::Take());
    EXPECT_TRUE(ThreadEnded());
    // Only the static core manager holds a platform reference.
    EXPECT_EQ(0, TestCoreHooks::platformReferences);
}

TEST_F(CoreManagerTest, CoreInitHandlersSeeTheirPhaseBeforeTheProcessesAndAbortChecksStayOn)
{
    Launch(createHostedCoreManager("P5107K_DE12345678Manager", block, &TestFactory::make, "P5107K", "DE12345678"));
    ASSERT_TRUE(Init(6));
    const Log log = CoreLog::Take();
    // Phase 4 is picked as a sample from the middle. The entry right after the core's own step
    // must be that of the main process, which shows that the core's init handler runs first.
    const auto coreFirst = std::find(log.begin(), log.end(), "init 4 P5107K_DE12345678");
    ASSERT_NE(log.end(), coreFirst);
    EXPECT_EQ("main 4", *(coreFirst + 1));
    // DEINIT: the processes first, the core last, abort checks off from the first DEINIT phase on.
    ASSERT_TRUE(Deinit(1));
    EXPECT_EQ((Log{"preDeinit", "main D1", "deinit 1 checks off"}), CoreLog::Take());
    // Runs the remaining phases 2 to 6, so that the core ends its processes in phase 6 and is
    // freed.
    ASSERT_TRUE(Deinit(6));
}

// Commands from outside reach a core only between the end of its start (every process through INIT
// phase 6) and its first DEINIT phase, whether it is started in steps or all at once.
TEST_F(CoreManagerTest, TheCoreTakesCommandsFromTheEndOfItsStartToItsFirstDeinitPhase)
{
    // Asks from a process in the core's block, because CoreConfiguration::Current() goes by the
    // caller. taken starts as true, so a body that never ran would fail the checks that expect
    // false.
    const auto serving = [&] {
        bool taken = true;
        RunAsProcess([&] { taken = CoreConfiguration::Current()->IsServing(); }, block);
        return taken;
    };
    // The first case starts in steps and is asked before each of its four requests; the second
    // starts all at once and is asked once before INIT 6.
    const struct
    {
        const char* managerName;
        std::vector<uint32_t> initRequests;
    } cases[] = {
        {"P5162K_LocalManager", {1, 3, 5, 6}},
        {"P5107K_DE12345678Manager", {6}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.managerName);
        Launch(createDynamicCoreManager(each.managerName, block, &TestFactory::make, "P5162K"));
        // Set to true beforehand, so that the false expected below must have been written by the
        // main process during INIT phase 6. While that phase still runs, the core must not take
        // commands yet.
        TestMainProcess::servingInLastPhase = true;
        for (const uint32_t phase : each.initRequests)
        {
            EXPECT_FALSE(serving()) << "before INIT " << phase;
            ASSERT_TRUE(Init(phase));
        }
        EXPECT_FALSE(TestMainProcess::servingInLastPhase.load());
        EXPECT_TRUE(serving());
        ASSERT_TRUE(Deinit(1));
        EXPECT_FALSE(serving());
        ASSERT_TRUE(Deinit(6));
        ASSERT_TRUE(ThreadEnded());
        // Each round needs a manager of its own. The member is cleared with the delete, so it
        // never holds a freed manager.
        delete manager;
        manager = nullptr;
    }
}

TEST_F(CoreManagerTest, CoreDeinitHandlerSeesItsPhaseAfterAnInsertedSubPhase)
{
    // The main process inserts 1003 while it handles phase 3 and is then called again with it. The
    // core gets no call of its own for 1003: its step for phase 3 waits until the sub-phase is
    // through and still reports 3.
    TestMainProcess::subPhaseAfterDeinit3 = 1003;
    Launch(createDynamicCoreManager("P5162K_LocalManager", block, &TestFactory::make, "P5162K"));
    ASSERT_TRUE(Init(6));
    CoreLog::Take();
    ASSERT_TRUE(Deinit(3));
    EXPECT_EQ((Log{"preDeinit", "main D1", "deinit 1 checks off", "main D2", "deinit 2 checks off", "main D3",
                   "main D1003", "deinit 3 checks off"}),
              CoreLog::Take());
    ASSERT_TRUE(Deinit(6));
}

TEST_F(CoreManagerTest, CoreKindAndArgumentsFollowTheFactorysCoreType)
{
    // Types 3 and 5 come from the base maker, 4 and 6 to 8 from the main maker. Whether a serial
    // number is passed depends on the create function, not on the type: 8 is launched as a local
    // core here.
    const struct
    {
        int coreType;
        bool hosted;
        const char* made;
    } cases[] = {
        {3, false, "core base P5163K_Local 3 P5163K (none)"},
        {5, true, "core base P5108K_DE12345678 5 P5108K DE12345678"},
        {4, false, "core main P5163K_Local 4 P5163K (none)"},
        {6, true, "core main P5108K_DE12345678 6 P5108K DE12345678"},
        {7, true, "core main P5108K_DE12345678 7 P5108K DE12345678"},
        {8, false, "core main P5163K_Local 8 P5163K (none)"},
    };
    for (const auto& each : cases)
    {
        TestFactory::coreTypeToMake = each.coreType;
        auto* made = each.hosted
                         ? createHostedCoreManager("P5108K_DE12345678Manager", block, &TestFactory::make, "P5108K", "DE12345678")
                         : createDynamicCoreManager("P5163K_LocalManager", block, &TestFactory::make, "P5163K");
        // Only a manager made with a serial number counts as not local.
        EXPECT_EQ(each.hosted, !static_cast<DynamicCoreManager*>(made)->isLocal());
        Launch(made);
        EXPECT_EQ((Log{each.made, "preInit"}), CoreLog::Take()) << each.coreType;
        // Ended before any phase: what the thread built goes with the manager.
        delete manager;
        manager = nullptr;
        // No "destroyMain" appears, since no DEINIT phase has run; the core still goes before the
        // factory that served it.
        EXPECT_EQ((Log{"~core", "~factory"}), CoreLog::Take());
    }
    EXPECT_EQ(0, TestCore::alive);
    EXPECT_EQ(0, TestFactory::alive);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagerTest, UnexpectedCoreTypePanicsAndThePhasesAreStillAnswered)
{
    // The test above builds cores for 3 to 8, so 2 and 9 lie directly outside that range and 0
    // further below.
    for (int coreType : {2, 9, 0})
    {
        TestFactory::coreTypeToMake = coreType;
        // The number of panics so far, so that each round is judged by its own panic and not by
        // those of earlier rounds.
        const size_t before = panics.Texts().size();
        Launch(createDynamicCoreManager("P5163K_LocalManager", block, &TestFactory::make, "P5163K"));
        EXPECT_EQ(std::vector<std::string>{"unexpected core type"}, NewPanics(before)) << coreType;
        // Without a core the factory has nothing to work on; the core management is answered all the same.
        ASSERT_TRUE(Init(6));
        ASSERT_TRUE(Deinit(6));
        // The factory's end is the sole entry for the whole life of the manager: without a core
        // neither preInit nor createMain, postInit, preDeinit or destroyMain is called.
        EXPECT_EQ((Log{"~factory"}), CoreLog::Take());
        EXPECT_TRUE(ThreadEnded());
        delete manager;
        manager = nullptr;
    }
}

TEST_F(CoreManagerTest, MissingCoreMakersPanicAndACoreNotBuiltHoldsNoPlatformReference)
{
    const struct
    {
        int coreType;
        bool isStatic;
        const char* text;
    } cases[] = {
        {2, true, "StaticCoreMain not installed"},
        {3, false, "DynamicCoreBase not installed"},
        {6, false, "DynamicCoreMain not installed"},
    };
    for (const auto& each : cases)
    {
        // Each case takes one maker away; the slots of the others keep theirs.
        const ServiceSlot<StaticCoreMainMaker>::ScopedInstall staticMaker(
            each.isStatic ? nullptr : ServiceSlot<StaticCoreMainMaker>::Get());
        // Installing what the slot already holds changes nothing, so for type 6 only the main
        // maker is gone. The three installs end with the round and put the makers back before the
        // next case takes another one away.
        const ServiceSlot<DynamicCoreBaseMaker>::ScopedInstall baseMaker(
            each.coreType == 3 ? nullptr : ServiceSlot<DynamicCoreBaseMaker>::Get());
        const ServiceSlot<DynamicCoreMainMaker>::ScopedInstall mainMaker(
            each.coreType == 6 ? nullptr : ServiceSlot<DynamicCoreMainMaker>::Get());
        const size_t before = panics.Texts().size();
        TestFactory::coreTypeToMake = each.coreType;
        // The static case must go through the static manager, since that one asks for the
        // StaticCoreMain maker; both dynamic cases differ only in the core type.
        Launch(each.isStatic ? createStaticCoreManager("StaticCoreManager", block, &TestFactory::make, "PxxzzK")
                             : createDynamicCoreManager("P5163K_LocalManager", block, &TestFactory::make, "P5163K"));
        EXPECT_EQ(std::vector<std::string>{each.text}, NewPanics(before));
        ASSERT_TRUE(Init(6));
        // Answered by the run loop, so the thread start, where the static manager takes its platform
        // reference, is over: without a core there was no platform to hold.
        ASSERT_TRUE(Deinit(1));
        EXPECT_EQ(0, TestCoreHooks::platformReferences) << each.text;
        ASSERT_TRUE(Deinit(6));
        EXPECT_EQ((Log{"~factory"}), CoreLog::Take()) << each.text;
        EXPECT_TRUE(ThreadEnded());
        EXPECT_EQ(0, TestCoreHooks::platformReferences) << each.text;
        delete manager;
        manager = nullptr;
    }
}

TEST_F(CoreManagerTest, ManagerEndedWhileItsCoreRunsFreesTheCoreAndItsPlatformReference)
{
    Launch(createStaticCoreManager("StaticCoreManager", block, &TestFactory::make, "PxxzzK"));
    ASSERT_TRUE(Init(6));
    // Waits for the reference before the delete. Otherwise the 0 checked afterwards could also
    // mean that the reference had never been taken.
    EXPECT_TRUE(WaitUntil([] { return TestCoreHooks::platformReferences == 1; }));
    CoreLog::Take();
    // No DEINIT request has been sent, so deleting the manager alone has to free the core and the
    // factory and give the platform reference back.
    delete manager;
    manager = nullptr;
    EXPECT_EQ(0, TestCoreHooks::platformReferences);
    EXPECT_EQ(0, TestCore::alive);
    EXPECT_EQ(0, TestFactory::alive);
}

// Uses no fixture class: the test makes its own trace server, hooks and two blocks, as it needs a
// static and a hosted core side by side.
TEST(CoreManagerTrace, CoresRegisterTheirBlocksUnderTheirCoreNamesWhileTheyRun)
{
    TraceServerFixture server;
    TestCoreHooks hooks;
    const int32_t staticBlock = OSUtil::CreateBlock("StaticCoreBlock", 0, "StaticCore", true);
    const int32_t hostedBlock = OSUtil::CreateBlock("P5107K_DE12345678Block", 0, "P5107K_DE12345678", false);
    // Looks a block up in the trace server's list, where ids are text of eight upper-case
    // hexadecimal digits: block 26 is "0x0000001A". An empty string means that the block is not
    // registered.
    auto registered = [](int32_t block) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(block));
        for (const auto& [blockId, name] : TraceServer::ListBlocks())
            if (blockId == id)
                return name;
        return std::string();
    };
    CoreManager* staticManager = createStaticCoreManager("StaticCoreManager", staticBlock, &TestFactory::make, "PxxzzK");
    CoreManager* hostedManager =
        createHostedCoreManager("P5107K_DE12345678Manager", hostedBlock, &TestFactory::make, "P5107K", "DE12345678");
    staticManager->launch();
    hostedManager->launch();
    // Both manager threads must be up before the list is read, as the cores are registered from
    // there.
    ASSERT_TRUE(WaitUntil([&] { return staticManager->isReady() && hostedManager->isReady(); }));
    EXPECT_EQ("StaticCore", registered(staticBlock));
    EXPECT_EQ("P5107K_DE12345678", registered(hostedBlock));
    for (CoreManager* each : {hostedManager, staticManager})
    {
        RunAsProcess([&] {
            // Each manager is taken through its whole life by two requests for phase 6, first INIT
            // and then DEINIT. The casts give both signals one pointer type, which the list needs.
            for (SigBase* request : {static_cast<SigBase*>(new CoreManagementInitSignal),
                                     static_cast<SigBase*>(new CoreManagementDeInitSignal)})
            {
                static_cast<CoreManagementInitBaseSignal*>(request)->setPhase(6);
                OSUtil::Send(request, each->getPid());
                const int filter[] = {1, static_cast<int>(request->getType().getClassId())};
                SigBase* answer = OSUtil::Receive(filter, 5000);
                // The answer is the request object itself coming back, so the pointers must be
                // equal. The null check covers a missing answer; a received one is freed by this
                // process.
                EXPECT_EQ(request, answer);
                if (answer != nullptr)
                    answer->free();
            }
        });
    }
    // The names must be gone after DEINIT phase 6, while both managers and both blocks still
    // exist.
    EXPECT_EQ("", registered(staticBlock));
    EXPECT_EQ("", registered(hostedBlock));
    // The managers go before the blocks they were launched in.
    delete hostedManager;
    delete staticManager;
    OSUtil::KillBlock(staticBlock);
    OSUtil::KillBlock(hostedBlock);
}
