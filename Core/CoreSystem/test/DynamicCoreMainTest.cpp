/*
 * Runs the real dynamic core objects under a core manager and checks which parts they create, in
 * which order, and when the parts go again. Processes, groups, command tables, bus node and
 * buffers are replaced by logging fakes, so the shared CoreLog shows the work of the core alone.
 * StartCore launches a core of a given type and runs INIT phase 1, and PartsLog returns the
 * entries since the last call without those of the test factory and main process. A second fixture
 * builds DynamicCoreMain objects directly in a block. Both fixtures mark a program start first,
 * because being the first core is remembered beyond the life of a core.
 */
#include "AppProcess.h"
#include "Assertion.h"
#include "BusNode.h"
#include "BusNodeMaker.h"
#include "CoreManagerFixture.h"
#include "CorePartFakes.h"
#include "DeInitSignal.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "DynamicCoreBase.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMain.h"
#include "DynamicCoreMainMaker.h"
#include "DynamicCoreManager.h"
#include "DynamicCoreObjects.h"
#include "DynamicCoreParts.h"
#include "FileSystem.h"
#include "InitSignal.h"
#include "InstructionLogs.h"
#include "OSUtilBlock.h"
#include "ServiceSlot.h"
#include "StaticCoreBase.h"
#include "FileSystemTestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Every process of the creation orders, as the log names it.
const char* const PROCESS_NAMES[] = {
    "CanSlaveProxy", "CanSlaveTraceProcess", "CanSlaveSimulator", "Parser", "InCuProcess", "DynamicMiscBase",
    "LoadCuProcess", "EvCuProcess", "DiagProcess", "MoCuProcess", "TraceCuProcess", "FiCuProcess", "QTNProcess",
    "ParameterHandler", "TimeTable", "RemoteClientAdminProcess", "DQNProcess", "ListCuProcess", "MethodDataHandler",
    "InstrSetProcess", "ResultDataSignalProcess", "DiCuProcess", "LEDHandler", "DynamicMiscMain"};
// The order here is just that of installing the makers; the order in which a core creates the
// groups is spelled out in MainParts.
const char* const GROUP_NAMES[] = {"EventController", "SystemStm",    "CosyGroup",    "RunCoordinationGroup",
                                   "RemoteHandler",   "RawDataGroup", "NVRAMHandler", "FanHandler"};

// The tag handler's and the FPGA driver's command tables, logged when they are registered.
bool LogTagHandlerCommands()
{
    CoreLog::Add("TagHandler commands");
    return true;
}

bool LogFpgaDriverCommands()
{
    CoreLog::Add("FPGADriver commands");
    return true;
}

// A bus node that only logs. Its fixed pid 4711 lets a test recognise it in the set-up handed to a
// part.
class TestBusNode final : public BusNode
{
public:
    int32_t GetPid() const override { return 4711; }
    // The log tells how the core started its node: hosted for types 5 and 6, normal for 3, 4, 7
    // and 8.
    bool Start(bool hosted) override
    {
        CoreLog::Add(hosted ? "node hosted" : "node normal");
        return true;
    }
    void SendStart() override { CoreLog::Add("node start"); }
    void DeclareDeviceAttribute(uint16_t bits) override { CoreLog::Add("attribute " + std::to_string(bits)); }
};

// Buffers that log what is entered as "<name>: <entry>", and their end as "~<name>".
class TestRecorder final : public DiagRecorder
{
public:
    explicit TestRecorder(std::string name) : name(std::move(name)) {}
    ~TestRecorder() override { CoreLog::Add("~" + name); }
    void enter(const std::string& entry) override { CoreLog::Add(name + ": " + entry); }

private:
    std::string name;
};

// Logs a buffer's creation arguments in one line, so the core's choice of header and sizes can be
// compared as text.
class TestRecorderMaker final : public DiagRecorderMaker
{
public:
    std::unique_ptr<DiagRecorder> create(const std::string& name, const std::string& header, int storage, int size1,
                                         int size2, int size3) override
    {
        // The header is logged as the unexpanded format string in quotes, followed by storage and
        // the three sizes, as in: buffer PRS "%s %s %s" 0 50 0 4.
        CoreLog::Add("buffer " + name + " \"" + header + "\" " + std::to_string(storage) + " " +
                     std::to_string(size1) + " " + std::to_string(size2) + " " + std::to_string(size3));
        return std::make_unique<TestRecorder>(name);
    }
};

// Creating the node leaves no entry, so its first trace in the log is the start.
class TestBusNodeMaker final : public BusNodeMaker
{
public:
    std::unique_ptr<BusNode> create() override { return std::make_unique<TestBusNode>(); }
};

// Installs the real dynamic core objects and a logging maker for every part; puts back what the
// parts held at the end.
class DynamicCoreMainTest : public CoreManagerTest
{
protected:
    // The members are built before this body runs, so the file root and all fake makers are in
    // place when the platform starts. Marking the program start makes the next core count as the
    // first again, whatever earlier tests have launched.
    DynamicCoreMainTest() : CoreManagerTest("DynCoreTest")
    {
        StaticCoreBase::startPlatform();
        DynamicCoreBase::markProgramStart();
    }
    // Runs before the members are destroyed, so the platform stops while the file root and the
    // installed makers still stand.
    ~DynamicCoreMainTest() override
    {
        StaticCoreBase::stopPlatform();
    }

    // Launches a core of the type (hosted for 5 to 8) and runs its INIT phase 1.
    void StartCore(int32_t coreType)
    {
        // Must come before the launch, as TestFactory reads the type when it is constructed.
        TestFactory::coreTypeToMake = coreType;
        if (coreType >= 5)
            Launch(createHostedCoreManager("P5107K_DE12345678Manager", block, &TestFactory::make, "P5107K",
                                           "DE12345678"));
        else
            Launch(createDynamicCoreManager("P5162K_LocalManager", block, &TestFactory::make, "P5162K"));
        // Drops what the launch has logged, such as "preInit", so that the log begins with phase
        // 1.
        CoreLog::Take();
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(Init(1));
    }

    // The parts' log entries of the last steps, without those of the test factory and main process.
    static Log PartsLog()
    {
        // Comparing rfind(prefix, 0) with 0 tests for a beginning, so "main 1" and "main D1" are
        // both dropped. "destroyMain" and "~factory" are kept on purpose, as the order of the
        // groups' end is checked against them.
        Log parts;
        for (const std::string& entry : CoreLog::Take())
            if (entry != "createMain" && entry != "postInit" && entry != "preDeinit" && entry.rfind("main ", 0) != 0 && entry.rfind("StaticProcess", 0) != 0 &&
                entry.rfind("TestMain", 0) != 0)
                parts.push_back(entry);
        return parts;
    }

    // The order of the members matters: each maker is declared before the install that points to
    // it, so the slot gets its former content back before the maker is destroyed.
    FileSystemTestRoot root{true};
    TestBusNodeMaker busNodeMaker;
    const ServiceSlot<BusNodeMaker>::ScopedInstall busNodeInstall{&busNodeMaker};
    TestRecorderMaker recorderMaker;
    const ServiceSlot<DiagRecorderMaker>::ScopedInstall recorderInstall{&recorderMaker};
    // From here on the slots hold the real makers, so a launch builds a DynamicCoreBase or
    // DynamicCoreMain instead of a TestCore.
    const ServiceSlot<DynamicCoreBaseMaker>::ScopedInstall baseInstall{&dynamicCoreBaseMaker()};
    const ServiceSlot<DynamicCoreMainMaker>::ScopedInstall mainInstall{&dynamicCoreMainMaker()};
    // Each inner pair of braces is a begin and end range, which fills the vectors with the whole
    // tables above.
    const FakeParts parts{{std::begin(PROCESS_NAMES), std::end(PROCESS_NAMES)},
                          {std::begin(GROUP_NAMES), std::end(GROUP_NAMES)}};
    const ScopedCommands tagCommands{"TagHandler", &LogTagHandlerCommands};
    const ScopedCommands fpgaCommands{"FPGADriver", &LogFpgaDriverCommands};
};

// Strings expected lists together in the given order, so that a core type is described by the
// blocks it is made of.
Log Join(std::initializer_list<Log> parts)
{
    Log joined;
    for (const Log& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Types 3, 4, 7 and 8 begin with the node alone.
const Log BASE_START = {"node normal"};
// Types 5 and 6 start the node as hosted and then add the three slave processes, before any base
// process.
const Log SLAVE_START = {"node hosted", "CanSlaveProxy", "CanSlaveTraceProcess", "CanSlaveSimulator"};
// Common to all core types. The device attributes are declared before the first of these processes
// is made.
const Log BASE_PROCESSES = {"attribute 8", "attribute 256", "attribute 2", "Parser", "InCuProcess",
                            "DynamicMiscBase"};

// The core main's phase-1 parts; moduleLike adds the instrument settings, first the peak-handling
// process, fan the fan handler.
Log MainParts(bool moduleLike, bool first, bool fan)
{
    // The system state machines are sent to the controller; the core keeps nothing of them.
    Log parts = {"EvCuProcess", "EventController", "DiagProcess", "DiagProcess entered", "SystemStm", "~SystemStm", "MoCuProcess",
                 "TraceCuProcess", "FiCuProcess", "QTNProcess", "CosyGroup", "ParameterHandler", "TimeTable",
                 "RunCoordinationGroup", "attribute 32", "RemoteHandler", "RemoteClientAdminProcess"};
    // Sits between the remote client process and attribute 16, so a core that is not the first has
    // a gap here and not at the end.
    if (first)
        parts.push_back("DQNProcess");
    // These follow whether or not the peak-handling process was made; the instrument settings,
    // where wanted, come directly after MethodDataHandler.
    parts.insert(parts.end(), {"attribute 16", "ListCuProcess", "MethodDataHandler"});
    if (moduleLike)
        parts.push_back("InstrSetProcess");
    parts.insert(parts.end(), {"ResultDataSignalProcess", "DiCuProcess", "RawDataGroup", "NVRAMHandler",
                               "LEDHandler", "DynamicMiscMain"});
    // The fan handler is the last part of phase 1; among the tested types only 6 has it.
    if (fan)
        parts.push_back("FanHandler");
    return parts;
}

// One row of the creation table: a core type and all that PartsLog must return after INIT phase 1,
// in order.
struct CreationCase
{
    int32_t coreType;
    Log phase1;
};

class DynamicCoreCreationOrderTest : public DynamicCoreMainTest, public ::testing::WithParamInterface<CreationCase>
{
};

TEST_P(DynamicCoreCreationOrderTest, EachCoreTypeCreatesItsPartsInOrder)
{
    StartCore(GetParam().coreType);
    EXPECT_EQ(GetParam().phase1, PartsLog());
    // Runs phases 2 to 6. The base cores, types 3 and 5, only let their node start. A core main
    // first registers its commands and opens the PRS buffer with a title entry, so the node starts
    // after the commands are known.
    ASSERT_TRUE(Init(6));
    if (GetParam().coreType == 3 || GetParam().coreType == 5)
        EXPECT_EQ(Log{"node start"}, PartsLog());
    else
        EXPECT_EQ((Log{"TagHandler commands", "FPGADriver commands", "NVRAMHandler commands", "buffer PRS \"%s %s %s\" 0 50 0 4", "PRS: Possible Remote Services",
                       "node start"}),
                  PartsLog());
    ASSERT_TRUE(Deinit(6));
    EXPECT_TRUE(ThreadEnded());
}

// The rows differ in four points. Types 7 and 8 have no load unit, 5 and 6 start as slaves, 4 and
// 7 have the instrument settings, and 6 has the fan handler. All core mains expect the
// peak-handling process, since the fixture marks a new program start for every row.
INSTANTIATE_TEST_SUITE_P(
    CoreTypes, DynamicCoreCreationOrderTest,
    ::testing::Values(CreationCase{3, Join({BASE_START, BASE_PROCESSES, {"LoadCuProcess"}})},
                      CreationCase{4, Join({BASE_START, BASE_PROCESSES, {"LoadCuProcess"},
                                            MainParts(true, true, false)})},
                      CreationCase{5, Join({SLAVE_START, BASE_PROCESSES, {"LoadCuProcess"}})},
                      CreationCase{6, Join({SLAVE_START, BASE_PROCESSES, {"LoadCuProcess"},
                                            MainParts(false, true, true)})},
                      CreationCase{7, Join({BASE_START, BASE_PROCESSES, MainParts(true, true, false)})},
                      CreationCase{8, Join({BASE_START, BASE_PROCESSES, MainParts(false, true, false)})}));

TEST_F(DynamicCoreMainTest, OnlyTheFirstCoreMainGetsThePeakHandlingProcessAndOnlyTheFirstLocalCoreTheLoadUnit)
{
    // The first core goes through its whole life, so that the second shows the claims lasting
    // beyond the end of the core that made them.
    StartCore(4);
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
    ASSERT_TRUE(ThreadEnded());
    delete manager;
    manager = nullptr;

    StartCore(4);
    // Compared with the table's row for type 4, both "LoadCuProcess" and "DQNProcess" are missing,
    // because no new program start is marked between the two cores.
    EXPECT_EQ(Join({BASE_START, BASE_PROCESSES, MainParts(true, false, false)}), PartsLog());
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
}

TEST_F(DynamicCoreMainTest, TheConfigurationFlagAddsDeviceAttribute1024AfterAttribute32)
{
    TestFactory::asksAttribute1024 = true;
    StartCore(4);
    // The factory has passed the flag to the core's configuration in preInit, and phase 1 is over,
    // so the switch can go back at once.
    TestFactory::asksAttribute1024 = false;
    const Log log = PartsLog();
    const auto attribute32 = std::find(log.begin(), log.end(), "attribute 32");
    ASSERT_NE(log.end(), attribute32);
    // Makes sure that an entry follows before the next line reads it.
    ASSERT_NE(log.end(), attribute32 + 1);
    EXPECT_EQ("attribute 1024", *(attribute32 + 1));
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
}

TEST_F(DynamicCoreMainTest, GroupsGoAtTheEndInTheirOrderAndTheFanHandlerAtDeinitSix)
{
    // Type 6 is the one with a fan handler.
    StartCore(6);
    CoreLog::Take();
    ASSERT_TRUE(Init(6));
    CoreLog::Take();
    ASSERT_TRUE(Deinit(5));
    // Phase 5 closes just the buffer; the groups all live on into phase 6.
    EXPECT_EQ(Log{"~PRS"}, PartsLog());
    ASSERT_TRUE(Deinit(6));
    // The fan handler goes within phase 6, before the factory's destroyMain, and the other groups
    // after it. Their order is not the reverse of creation: EventController is made first and yet
    // goes next to last. SystemStm is absent because it already ended in phase 1.
    EXPECT_EQ((Log{"~FanHandler", "destroyMain", "~CosyGroup", "~RawDataGroup", "~RemoteHandler",
                   "~RunCoordinationGroup", "~EventController", "~NVRAMHandler", "~factory"}),
              PartsLog());
}

TEST_F(DynamicCoreMainTest, RemoteServicesGoIntoTheBlocksPrsBufferUntilDeinitFive)
{
    StartCore(7);
    ASSERT_TRUE(Init(6));
    // Clears the INIT entries, among them the title line of the PRS buffer, so that only the
    // changes below are compared.
    CoreLog::Take();
    RunAsProcess(
        [] {
            // The buffer belongs to the caller's block, so the calls are made from a process
            // inside it. The last argument chooses the entry: true writes "add", false writes
            // "rem".
            DynamicCoreMain::remoteServiceChanged("P5162K", "DE00000001", true);
            DynamicCoreMain::remoteServiceChanged("P5162K", "DE00000001", false);
        },
        block);
    // Another block has no buffer: nothing is entered.
    RunAsProcess([] { DynamicCoreMain::remoteServiceChanged("P5163K", "DE00000002", true); });
    EXPECT_EQ((Log{"PRS: add P5162K DE00000001", "PRS: rem P5162K DE00000001"}), PartsLog());
    // The buffer outlives phase 4 and goes with phase 5, which pins the phase exactly.
    ASSERT_TRUE(Deinit(4));
    EXPECT_EQ(Log{}, PartsLog());
    ASSERT_TRUE(Deinit(5));
    EXPECT_EQ(Log{"~PRS"}, PartsLog());
    // After the buffer has gone a change is dropped without an entry, although the core's block
    // still exists.
    RunAsProcess([] { DynamicCoreMain::remoteServiceChanged("P5162K", "DE00000001", true); }, block);
    EXPECT_EQ(Log{}, PartsLog());
    ASSERT_TRUE(Deinit(6));
}

TEST_F(DynamicCoreMainTest, AMissingPartIsLeftOutAndTheOthersFollowInOrder)
{
    // A null maker stands for a part that is not there. FakeParts puts back what the slots held
    // before it, so nothing has to be restored here.
    DynamicCoreParts::InstallProcess("InCuProcess", nullptr);
    DynamicCoreParts::InstallGroup("CosyGroup", nullptr);
    StartCore(8);
    const Log log = PartsLog();
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "InCuProcess"));
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "CosyGroup"));
    // DynamicMiscMain is the last part of type 8, so finding it shows that creation ran on past
    // both gaps to the end.
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "DynamicMiscMain"));
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
}

// The part "DiagProcess" as a process that never enters the block in the diagnosis table, for the
// life of the object: the test enters it, or ends the core while it waits.
class SilentDiagnosis final : public DynamicProcessMaker
{
public:
    // Replaces the maker that FakeParts installed and gives it back at the end, so the two restore
    // in nested order.
    SilentDiagnosis() : previous(DynamicCoreParts::InstallProcess("DiagProcess", this)) {}
    ~SilentDiagnosis() { DynamicCoreParts::InstallProcess("DiagProcess", previous); }
    SilentDiagnosis(const SilentDiagnosis&) = delete;
    SilentDiagnosis& operator=(const SilentDiagnosis&) = delete;
    // A plain PartProcess logs its name but makes no entry in the diagnosis pid table, unlike
    // DiagPartProcess.
    AppProcess* create(const DynamicCoreSetup&) override { return new PartProcess("DiagProcess"); }

private:
    DynamicProcessMaker* previous;
};

TEST_F(DynamicCoreMainTest, PhaseOneHoldsUntilTheDiagnosisProcessHasEnteredTheBlockAndThenGoesOnInOrder)
{
    const SilentDiagnosis silent;
    // Launched by hand, because StartCore would wait for the answer to phase 1, which cannot come
    // before the table has its entry.
    TestFactory::coreTypeToMake = 4;
    Launch(createDynamicCoreManager("P5162K_LocalManager", block, &TestFactory::make, "P5162K"));
    CoreLog::Take();
    // The request runs on a second thread, as Init returns only with the answer and the test has
    // to act in between.
    std::future<bool> phaseOne = std::async(std::launch::async, [this] { return Init(1); });
    // Once the process has been made, the core has reached the point where it waits. SystemStm is
    // the next part in the order, so its absence shows that the core has not gone on.
    ASSERT_TRUE(WaitUntil([] { return CoreLog::Contains("DiagProcess"); }));
    EXPECT_FALSE(CoreLog::Contains("SystemStm"));
    // Does by hand what DiagPartProcess does when its thread starts; with the block entered, the
    // core leaves its wait.
    DiagPidTable::setDiagPid(block, 4711);
    EXPECT_TRUE(phaseOne.get());
    // Takes the made-up pid out again, as no process of this test would do it.
    DiagPidTable::setDiagPid(block, -1);
    Log expected = Join({BASE_START, BASE_PROCESSES, {"LoadCuProcess"}, MainParts(true, true, false)});
    // The silent process never logs this entry; the rest of the order must be that of an ordinary
    // type 4 core.
    expected.erase(std::find(expected.begin(), expected.end(), "DiagProcess entered"));
    EXPECT_EQ(expected, PartsLog());
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
}

TEST_F(DynamicCoreMainTest, EndingTheCoreWhileItWaitsForTheDiagnosisProcessEndsItsThread)
{
    const SilentDiagnosis silent;
    TestFactory::coreTypeToMake = 4;
    Launch(createDynamicCoreManager("P5162K_LocalManager", block, &TestFactory::make, "P5162K"));
    // The request is sent without waiting for its answer, since the core is ended before phase 1
    // can finish.
    RunAsProcess([this] {
        auto* request = new CoreManagementInitSignal;
        request->setPhase(1);
        OSUtil::Send(request, manager->getPid());
    });
    ASSERT_TRUE(WaitUntil([] { return CoreLog::Contains("DiagProcess"); }));
    // Ending the manager's process must succeed although its thread is in the middle of the wait,
    // and the core must not create the next part on the way out.
    EXPECT_TRUE(OSUtil::KillProcess(manager->getPid(), 5000));
    EXPECT_FALSE(CoreLog::Contains("SystemStm"));
}

TEST_F(DynamicCoreMainTest, TheCoreFolderOnTheRamDriveGoesAtDeinitSix)
{
    StartCore(4);
    ASSERT_TRUE(Init(6));
    std::string path;
    // Runs in the core's block, so the folder "sub" is made below the core's own folder on the RAM
    // drive. The full path is kept for the checks from outside.
    RunAsProcess([&] {
        FileSystem::mkdir(FileSystem::RAM, "sub");
        path = FileSystem::FullPath(FileSystem::RAM, FileSystem::MapCorePath(FileSystem::RAM, "sub"));
    }, block);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Phase 5 must leave the files alone, so that later steps can still use them.
    ASSERT_TRUE(Deinit(5));
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(Deinit(6));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The parent is the core's own folder, which goes together with its content; the RAM drive
    // itself stays.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
    EXPECT_TRUE(std::filesystem::exists(root.Folder() + "/RAM"));
}
}  // namespace

namespace
{
// A core main built directly in a block of its own, for what its construction does; assertions are
// counted.
class DynamicCoreMainObjectTest : public ::testing::Test
{
protected:
    // Each test gets a new block and a new program start, so the first object built in it counts
    // as the first dynamic core.
    DynamicCoreMainObjectTest() : block(OSUtil::CreateBlock("DynamicCoreMainObjectBlock", 0, "", true))
    {
        DynamicCoreBase::markProgramStart();
        // The counter is static and outlives a fixture, so it starts again from 0 for every test.
        assertions = 0;
        setAssertionHandler(&countAssertion);
    }
    ~DynamicCoreMainObjectTest() override
    {
        setAssertionHandler(nullptr);
        OSUtil::KillBlock(block);
    }

    // Static because the handler is installed as a plain function pointer, which cannot carry the
    // fixture along.
    static int countAssertion(const char*, int)
    {
        ++assertions;
        return 1;
    }

    // Atomic, as the handler counts in a process of the block while the test's thread reads the
    // result.
    static std::atomic<int> assertions;
    int32_t block;
};

std::atomic<int> DynamicCoreMainObjectTest::assertions{0};

TEST_F(DynamicCoreMainObjectTest, ASecondClaimOfTheCompactFlashIsAnAssertionAndStands)
{
    // The first object is gone when this body returns. The second claim still counts as a second
    // one, so the claim lasts longer than the object that made it.
    RunAsProcess(
        [&] {
            DynamicCoreMain first("First", 4, "P5162K", nullptr);
            first.useCompactFlash(false);
            EXPECT_EQ(0, assertions);
            EXPECT_TRUE(first.usesCompactFlash());
        },
        block);
    RunAsProcess(
        [&] {
            DynamicCoreMain second("Second", 4, "P5163K", nullptr);
            // Raises the one assertion counted at the end, but the claim takes effect all the
            // same: usesCompactFlash() is true afterwards.
            second.useCompactFlash(false);
            EXPECT_TRUE(second.usesCompactFlash());
            EXPECT_FALSE(second.isFirstDynamicCore());
        },
        block);
    EXPECT_EQ(1, assertions);
}

TEST_F(DynamicCoreMainObjectTest, AHostedSlaveCoreMayNotUseTheFlashDriveAndAnOemCoreKeepsItsRight)
{
    // The OEM core first: the slave core's change stays with the block.
    for (const int32_t coreType : {8, 6})
    {
        // Type 8 expects true, so there the value must really have been read from the block.
        bool allowFlash = false;
        RunAsProcess(
            [&] {
                // Building the core is enough to change the block's right: no launch and no phase
                // is needed.
                DynamicCoreMain core("Core", coreType, "P5107K", "DE12345678");
                allowFlash = OSUtil::GetBlockInfo(-1).allowFlash;
            },
            block);
        EXPECT_EQ(coreType == 8, allowFlash) << coreType;
    }
}

// A part that keeps the set-up it was made with.
class SetupRecordingMaker final : public DynamicProcessMaker
{
public:
    explicit SetupRecordingMaker(const char* part) : part(part) {}
    AppProcess* create(const DynamicCoreSetup& made) override
    {
        // Keeps a copy, since the test looks at the set-up after create has returned.
        setup = made;
        // Returns a working process, so that the core runs on as with any other part.
        return new PartProcess(part);
    }
    DynamicCoreSetup setup;

private:
    const char* part;
};

// The three logs of the static core's instruction logs, as their slot gives them.
class TestInstructionLogs final : public InstructionLogs
{
public:
    // The three methods give entries 0, 1 and 2, the order in which the test compares them with
    // the set-up's inputLogs.
    std::shared_ptr<DiagBuffer> instructions() override { return logs[0]; }
    std::shared_ptr<DiagBuffer> filteredInstructions() override { return logs[1]; }
    std::shared_ptr<DiagBuffer> rejections() override { return logs[2]; }
    std::shared_ptr<DiagBuffer> logs[3];
};

// The slave's proxy is made with the process of the core's bus node and the slave's identity.

TEST_F(DynamicCoreMainTest, TheSlavesProxyIsMadeWithTheBusNodeAndTheSlavesIdentity)
{
    SetupRecordingMaker proxyMaker("CanSlaveProxy");
    // Installed before the start, since the proxy is made in INIT phase 1; type 6 is chosen
    // because only slave cores have this part.
    DynamicProcessMaker* previous = DynamicCoreParts::InstallProcess("CanSlaveProxy", &proxyMaker);
    StartCore(6);
    // 4711 is the pid that TestBusNode reports, so the node existed before the proxy was made.
    EXPECT_EQ(4711, proxyMaker.setup.busNodePid);
    EXPECT_EQ("P5107K", proxyMaker.setup.model);
    EXPECT_EQ("DE12345678", proxyMaker.setup.serial);
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
    // The slot holds a bare pointer to a local object, so the former maker goes back before the
    // test returns.
    DynamicCoreParts::InstallProcess("CanSlaveProxy", previous);
}
TEST_F(DynamicCoreMainTest, TheInputUnitIsMadeWithTheStaticCoresInstructionLogs)
{
    // The core only passes the logs on: three distinct addresses, which nobody owns, stand for them.
    int32_t marks[3] = {};
    TestInstructionLogs logs;
    // Sharing an empty shared_ptr gives a pointer with an address but no owner, so nothing is ever
    // deleted. As the addresses differ, two logs passed on in the wrong order would show.
    for (int log = 0; log < 3; ++log)
        logs.logs[log] =
            std::shared_ptr<DiagBuffer>(std::shared_ptr<void>(), reinterpret_cast<DiagBuffer*>(&marks[log]));
    const ServiceSlot<InstructionLogs>::ScopedInstall install(&logs);
    SetupRecordingMaker inputUnitMaker("InCuProcess");
    DynamicProcessMaker* previous = DynamicCoreParts::InstallProcess("InCuProcess", &inputUnitMaker);
    // A base core is enough, as InCuProcess is among the base processes of all types.
    StartCore(3);
    for (int log = 0; log < 3; ++log)
        EXPECT_EQ(logs.logs[log], inputUnitMaker.setup.inputLogs[log]) << log;
    ASSERT_TRUE(Init(6));
    ASSERT_TRUE(Deinit(6));
    DynamicCoreParts::InstallProcess("InCuProcess", previous);
}
}  // namespace
