#include "CmdLineParams.h"
#include "CoreManagementCanSlaveSignals.h"
#include "CoreManagementControlSignals.h"
#include "CoreTestSupport.h"
#include "DynamicCoreManager.h"
#include "StaticCoreManager.h"
#include "FanService.h"
#include "FileSystem.h"
#include "FileSystemForcedLines.h"
#include "FracColMainMaker.h"
#include "HostPostIndicator.h"
#include "InitBaseSignal.h"
#include "ModuleMaster.h"
#include "MultiCoreManagement.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionService.h"
#include "PanicRecorder.h"
#include "SamplerMainMaker.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "StaticCoreMainMaker.h"
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
bool ProcessRuns(const char* name)
{
    int32_t pid = 0;
    return OSUtil::Hunt(name, 0, &pid, nullptr);
}

std::atomic<int32_t> startedIndicatorValue{-1};
void recordIndicator(HostIndicator indicator, int32_t value)
{
    if (indicator == HostIndicator::STARTED)
        startedIndicatorValue = value;
}

// A process of a core that logs each phase it sees as "<name> <phase>" or "<name> D<phase>". In the
// phase heldPhase it keeps the signal instead of passing it on, like a process that never answers.
class PhaseRecorder : public AppProcess
{
public:
    explicit PhaseRecorder(const std::string& name) : AppProcess(name.c_str(), 20, 8000, 0), label(name) {}

    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
    void DefaultInitHandler(InitSignal* signal) override
    {
        // The kept signal is not read at all: its core goes on with it after the phase time-out.
        if (label == heldBy && ++initPhasesSeen == heldPhase)
            return;
        CoreLog::Add(label + " " + std::to_string(signal->getPhase()));
        AppProcess::DefaultInitHandler(signal);
    }
    void DefaultDeInitHandler(DeInitSignal* signal) override
    {
        CoreLog::Add(label + " D" + std::to_string(signal->getPhase()));
        AppProcess::DefaultDeInitHandler(signal);
    }

    static std::string heldBy;
    static int heldPhase;

private:
    std::string label;
    int initPhasesSeen = 0;
};
std::string PhaseRecorder::heldBy;
int PhaseRecorder::heldPhase = 0;

// The static core of the tests: a test core with the version information a static core has.
class VersionedTestCore : public TestCore
{
public:
    explicit VersionedTestCore(const std::string& name) : TestCore(name, "static " + name)
    {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
    }
    ~VersionedTestCore() override { VersionInfo::Deinit(); }
};

// A core management whose FLASH clean-up the test can run at once.
class TestCoreManagement : public HostCoreManagement
{
public:
    using CoreManagement::CleanLocalFolders;
};

CoreFactory* makeNoFactory()
{
    return nullptr;
}

class VersionedCoreMaker final : public StaticCoreMainMaker
{
public:
    CoreBase* create(const std::string& name) override { return new VersionedTestCore(name); }
};

// Module services that log what the static main asks of them and make recording core mains.
class RecordingModuleServices final : public ObjectDefinitionService, public FanService
{
public:
    AppProcess* createFactory() override
    {
        auto* process = new PhaseRecorder("ObjectDefinitionFactory");
        process->Start();
        return process;
    }
    void start() override { CoreLog::Add("object definitions"); }
    void addPlateDefinition(const std::string& plate) override { CoreLog::Add("plate " + plate); }
    void sendFanSetting(int fan, int value) override
    {
        CoreLog::Add("fan " + std::to_string(fan) + " " + std::to_string(value));
    }

private:
    class FracColMaker final : public FracColMainMaker
    {
    public:
        AppProcess* create() override { return new PhaseRecorder("FracColMain"); }
    };
    class SamplerMaker final : public SamplerMainMaker
    {
    public:
        AppProcess* create() override { return new PhaseRecorder("SamplerMain"); }
    };

    FracColMaker fracColMaker;
    SamplerMaker samplerMaker;
    const ServiceSlot<ObjectDefinitionService>::ScopedInstall objectDefinitionsInstall{this};
    const ServiceSlot<FanService>::ScopedInstall fanInstall{this};
    const ServiceSlot<FracColMainMaker>::ScopedInstall fracColInstall{&fracColMaker};
    const ServiceSlot<SamplerMainMaker>::ScopedInstall samplerInstall{&samplerMaker};
};

// A root folder, command line and hooks of its own: test cores, recording module services, panics
// recorded, no telnet server.
class CoreManagementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("CoreManagementTest_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        SetFileSystemRoot((root.string() + "/").c_str());
        SetCommandLine("");
        SetHostIndicatorReceiver(&recordIndicator);
        startedIndicatorValue = -1;
        installSimulatedHost("P5112K", &TestFactory::make);
        installSimulatedHost("P5113K", &makeNoFactory);
        PhaseRecorder::heldBy.clear();
        baselineProcesses = OSUtil::GetProcessCount();
        baselineBlocks = OSUtil::GetBlockList();
    }
    void TearDown() override
    {
        installSimulatedHost("P5112K", nullptr);
        installSimulatedHost("P5113K", nullptr);
        SetHostIndicatorReceiver(nullptr);
        SetCmdLineParams("");
        std::filesystem::remove_all(root);
    }

    static void SetCommandLine(const std::string& options)
    {
        SetCmdLineParams(("CoreManagementTest /NOCAP " + options).c_str());
    }

    // Every process, block and core object made by the firmware has gone.
    void ExpectNothingLeft() const
    {
        EXPECT_EQ(baselineProcesses, OSUtil::GetProcessCount());
        EXPECT_EQ(baselineBlocks, OSUtil::GetBlockList());
        EXPECT_EQ(0, TestCore::alive.load());
        EXPECT_EQ(0, TestFactory::alive.load());
        for (const char* name : {"CoreManagement", "RegProcess", "StaticCoreManager", "P5162K_LocalManager",
                                 "P5163K_LocalManager", "FracColMain", "SamplerMain", "ObjectDefinitionFactory"})
            EXPECT_FALSE(ProcessRuns(name)) << name;
    }

    // The log entries that begin with one of the prefixes, in order.
    static std::vector<std::string> EntriesStartingWith(const std::vector<std::string>& log,
                                                        const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            for (const std::string& prefix : prefixes)
                if (entry.compare(0, prefix.size(), prefix) == 0)
                    found.push_back(entry);
        return found;
    }

    std::filesystem::path root;
    int baselineProcesses = 0;
    std::vector<int32_t> baselineBlocks;
    TestCoreHooks coreHooks;
    // Installed after the test core makers, so that the static core is the versioned one.
    VersionedCoreMaker versionedCoreMaker;
    const ServiceSlot<StaticCoreMainMaker>::ScopedInstall versionedCoreInstall{&versionedCoreMaker};
    RecordingModuleServices moduleServices;
    PanicRecorder panics;
};

// Sends the query to the core management from a process of its own and answers what came back. The
// loop handles its signals in order, so every request sent before has been dealt with.
bool AskHosting(CoreManagement& coreManagement, const std::string& type, const std::string& revision)
{
    bool hostable = false;
    RunAsProcess([&] {
        OSUtil::Send(new CanSlaveHostingQuerySignal(1, type, revision), coreManagement.GetPid());
        const SignalHandle<CanSlaveHostingQuerySignal> answer = ReceiveSignal<CanSlaveHostingQuerySignal>(5000);
        hostable = answer != nullptr && answer->isHostable();
    });
    return hostable;
}

void AddOrRemove(CoreManagement& coreManagement, bool add, const std::string& type, const std::string& serial)
{
    OSUtil::Send(new AddRemoveCoreSignal(add, type, serial), coreManagement.GetPid());
    AskHosting(coreManagement, type, "");
}
}  // namespace

TEST_F(CoreManagementTest, StartRunsEveryPhaseOfEveryCoreInOrderAndStopLeavesNothing)
{
    SetCommandLine("/TYPE P5160K");
    {
        HostCoreManagement coreManagement;
        coreManagement.Start();
        EXPECT_TRUE(coreManagement.IsInitComplete());
        EXPECT_EQ(1, startedIndicatorValue.load());
        EXPECT_TRUE(ProcessRuns("RegProcess"));
        EXPECT_TRUE(ProcessRuns("CoreManagement"));
        EXPECT_FALSE(ProcessRuns("TelnetServer"));
        EXPECT_EQ("P5160K", VersionInfo::GetOwnType());
        const std::vector<std::string> startLog = CoreLog::Take();

        std::vector<std::string> expectedCores;
        std::vector<std::string> expectedMains;
        for (int phase = 1; phase <= 6; ++phase)
        {
            for (const char* core : {"StaticCore", "P5162K_Local", "P5163K_Local"})
                expectedCores.push_back("init " + std::to_string(phase) + " " + core);
            for (const char* process : {"ObjectDefinitionFactory", "FracColMain", "SamplerMain"})
                expectedMains.push_back(std::string(process) + " " + std::to_string(phase));
        }
        EXPECT_EQ(expectedCores, EntriesStartingWith(startLog, {"init "}));
        std::vector<std::string> mains = EntriesStartingWith(startLog, {"ObjectDefinitionFactory ", "FracColMain ", "SamplerMain "});
        // The processes of one core see a phase one after the other; the cores follow each other.
        EXPECT_EQ(expectedMains, mains);
        const std::vector<std::string> staticSteps = EntriesStartingWith(startLog, {"object", "plate", "fan"});
        EXPECT_EQ((std::vector<std::string>{"object definitions", "plate *96Morvane*", "plate *384Morvane*",
                                            "plate *54VialPlate*", "plate *40VialPlate*", "plate *15VialPlate*",
                                            "fan 0 80"}),
                  staticSteps);

        coreManagement.Stop();
        EXPECT_FALSE(coreManagement.IsStarted());
        const std::vector<std::string> stopLog = CoreLog::Take();
        std::vector<std::string> expectedDeinit;
        for (int phase = 1; phase <= 6; ++phase)
            for (const char* process : {"FracColMain", "SamplerMain", "ObjectDefinitionFactory"})
                expectedDeinit.push_back(std::string(process) + " D" + std::to_string(phase));
        EXPECT_EQ(expectedDeinit, EntriesStartingWith(stopLog, {"ObjectDefinitionFactory D", "FracColMain D", "SamplerMain D"}));
        EXPECT_EQ(3, std::count(stopLog.begin(), stopLog.end(), "~core"));
    }
    ExpectNothingLeft();
    for (const auto& report : panics.Reports())
        ADD_FAILURE() << report.file << ":" << report.line << " " << report.text;
}

TEST_F(CoreManagementTest, SecondStartAndStartAfterStopDoNothing)
{
    HostCoreManagement coreManagement;
    coreManagement.Start();
    const int processes = OSUtil::GetProcessCount();
    CoreLog::Take();
    coreManagement.Start();
    EXPECT_EQ(processes, OSUtil::GetProcessCount());
    EXPECT_TRUE(CoreLog::Take().empty());
    coreManagement.Stop();
    coreManagement.Start();
    EXPECT_FALSE(coreManagement.IsStarted());
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, StopWithoutStartTouchesNothing)
{
    {
        HostCoreManagement coreManagement;
        coreManagement.Stop();
        EXPECT_FALSE(coreManagement.IsStarted());
    }
    EXPECT_EQ(-1, startedIndicatorValue.load());
    EXPECT_TRUE(panics.Texts().empty());
    ExpectNothingLeft();
}

TEST_F(CoreManagementTest, ModelNumberChoosesTheDynamicCores)
{
    struct Case
    {
        const char* options;
        const char* ownType;
        std::vector<std::string> cores;
        const char* serial;
    };
    const Case cases[] = {
        {"/TYPE P5160K", "P5160K", {"P5162K", "P5163K"}, nullptr},
        {"/TYPE P5162K", "P5162K", {"P5162K"}, nullptr},
        {"/TYPE P5161K", "P5160K", {"P5162K", "P5163K"}, "QXRTM50003"},
        // No "/TYPE": the stored type, "P5103K" at first, is known before the cores are chosen.
        {"", "P5160K", {"P5162K", "P5163K"}, "QXRTM50003"},
    };
    for (const Case& each : cases)
    {
        SetCommandLine(each.options);
        HostCoreManagement coreManagement;
        coreManagement.Start();
        EXPECT_EQ(each.ownType, VersionInfo::GetOwnType()) << each.options;
        if (each.serial != nullptr)
        {
            EXPECT_EQ(each.serial, VersionInfo::GetSerialNumber()) << each.options;
        }
        std::vector<std::string> made;
        for (const std::string& entry : CoreLog::Take())
            if (entry.compare(0, 10, "core main ") == 0)
                made.push_back(entry);
        std::vector<std::string> expected;
        for (const std::string& model : each.cores)
            expected.push_back("core main " + model + "_Local 4 " + model + " (none)");
        EXPECT_EQ(expected, made) << each.options;
        EXPECT_TRUE(isFracColModel("P5162K-R"));
        EXPECT_TRUE(isFracColModel("P5104K"));
        EXPECT_FALSE(isSamplerModel("P5162K"));
        coreManagement.Stop();
    }
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, HostedCoresAreAddedWithinTheLimitAndRemoved)
{
    SetCommandLine("/TYPE P5162K");
    HostCoreManagement coreManagement;
    coreManagement.Start();
    CoreLog::Take();
    AddOrRemove(coreManagement, true, "P5112K", "DE12312345");
    EXPECT_EQ(1, coreManagement.getHostedCoreCount());
    const std::vector<std::string> log = CoreLog::Take();
    EXPECT_EQ((std::vector<std::string>{"main 1", "main 2", "main 3", "main 4", "main 5", "main 6"}),
              EntriesStartingWith(log, {"main "}));
    EXPECT_TRUE(ProcessRuns("P5112K_DE12312345Manager"));

    // Refused before anything counts: an unknown type, ids that are no type or serial (a path).
    AddOrRemove(coreManagement, true, "P5199K", "DE12312346");
    AddOrRemove(coreManagement, true, "P5112K", "../../x");
    AddOrRemove(coreManagement, true, "../../", "DE12312346");
    EXPECT_EQ(1, coreManagement.getHostedCoreCount());
    EXPECT_EQ(std::vector<std::string>{"Unknown core"}, panics.Texts());
    EXPECT_FALSE(std::filesystem::exists(root / "x"));

    AddOrRemove(coreManagement, true, "P5112K", "DE12312346");
    AddOrRemove(coreManagement, true, "P5112K", "DE12312347");
    AddOrRemove(coreManagement, true, "P5112K", "DE12312348");  // beyond the limit of 3
    EXPECT_EQ(3, coreManagement.getHostedCoreCount());
    // What the processes that announce slaves see of it.
    const HostingCounters* counters = ServiceSlot<HostingCounters>::Get();
    ASSERT_EQ(static_cast<const HostingCounters*>(&coreManagement), counters);
    EXPECT_EQ(3, counters->getHostedCoreCount());
    EXPECT_EQ(3, counters->getMaxHostedCores());
    EXPECT_FALSE(ProcessRuns("P5112K_DE12312348Manager"));

    AddOrRemove(coreManagement, false, "P5112K", "DE12312346");
    EXPECT_EQ(2, coreManagement.getHostedCoreCount());
    EXPECT_FALSE(ProcessRuns("P5112K_DE12312346Manager"));
    EXPECT_TRUE(CoreLog::Contains("main D6"));
    AddOrRemove(coreManagement, false, "P5112K", "DE12312346");
    EXPECT_EQ((std::vector<std::string>{"Unknown core", "Unknown core"}), panics.Texts());

    coreManagement.Stop();
    EXPECT_EQ(0, coreManagement.getHostedCoreCount());
    ExpectNothingLeft();
}

TEST_F(CoreManagementTest, HostedCoreIdsFromOutsideAreCheckedBeforeTheyNameACore)
{
    SetCommandLine("/TYPE P5162K");
    HostCoreManagement coreManagement;
    coreManagement.Start();
    // Ids whose core name ("type_serial") would be 21 characters or more, or would name a folder.
    const struct
    {
        const char* type;
        const char* serial;
    } cases[] = {
        {"P5112K", "DE123123456"},
        {"P5112K", "DE1231234567890123"},
        {"P5112K-RESIDENT", "DE12312345"},
        {"P5112K-R", "DE12312345/.."},
        {"P5112K", "DE123/1234"},
    };
    for (const auto& each : cases)
    {
        FileSystemForcedLines forced;
        AddOrRemove(coreManagement, true, each.type, each.serial);
        coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_CAME, each.type, each.serial);
        AskHosting(coreManagement, "P5112K", "");
        const std::string refused = "CoreManagement::AddHostedCore(): invalid slave id " + std::string(each.type) + ":" +
                                    each.serial + ", no core created";
        const std::vector<std::string> lines = forced.Get();
        // A client of a type that is not hostable here is not even tried.
        const int tries = std::string(each.type) == "P5112K" ? 2 : 1;
        EXPECT_EQ(tries, std::count(lines.begin(), lines.end(), refused)) << refused;
        EXPECT_EQ(0, coreManagement.getHostedCoreCount()) << refused;
        // A client that got no core takes no hosting slot.
        EXPECT_EQ(3, coreManagement.getFreeHostingSlots()) << refused;
    }
    coreManagement.Stop();
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, RemoteInterfaceClientsAddAndRemoveTheirCore)
{
    SetCommandLine("/TYPE P5162K");
    HostCoreManagement coreManagement;
    coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_CAME, "P5112K", "DE12312345");  // before Start: nothing
    coreManagement.Start();
    coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_CAME, "P5107K", "DE12312345");  // type not hostable here
    coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_WENT, "P5112K", "DE12312399");  // no such core
    coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_CAME, "P5112K", "DE12312345");
    AskHosting(coreManagement, "P5112K", "");
    EXPECT_EQ(1, coreManagement.getHostedCoreCount());
    EXPECT_EQ(2, coreManagement.getFreeHostingSlots());
    coreManagement.ClientInfo(DQNClientInfoKind::DEVICE_WENT, "P5112K", "DE12312345");
    AskHosting(coreManagement, "P5112K", "");
    EXPECT_EQ(0, coreManagement.getHostedCoreCount());
    EXPECT_EQ(3, coreManagement.getFreeHostingSlots());
    coreManagement.setHostingMode(7);
    EXPECT_EQ(2, coreManagement.getHostingMode());
    coreManagement.setMaxHostedCores(1);
    EXPECT_EQ(1, coreManagement.getMaxHostedCores());
    coreManagement.resetMaxHostedCores();
    EXPECT_EQ(3, coreManagement.getMaxHostedCores());
    coreManagement.Stop();
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, HostingQueriesFollowTheRegisteredRevisionRanges)
{
    installSimulatedHost("PxxxxK-R", &TestFactory::make);
    installSimulatedHost("P5107K", &TestFactory::make);
    SetCommandLine("/TYPE P5162K");
    HostCoreManagement coreManagement;
    EXPECT_FALSE(coreManagement.QueryHosting("P5112K", ""));
    EXPECT_EQ(std::vector<std::string>{"Registration phase not yet complete"}, panics.Texts());
    coreManagement.Start();
    struct Case
    {
        const char* type;
        const char* revision;
        bool hostable;
    };
    const Case cases[] = {
        {"P5112K", "", true},                  // empty revision
        {"P5112K", "009.77-001.88", true},     // differs only outside the compared characters
        {"P5112K", "008.01-001.01", false},    // first revision differs
        {"P5112K", "009.01-002.01", false},    // last revision differs
        {"P5104K-R", "001.01-001.01", true},   // every resident type is "Resi"
        {"P5199K-R", "002.01-001.01", false},
        {"P5107K", "009.01-001.02", true},
        {"P5199K", "", false},                 // not registered
        {"P5162K", "123", true},               // own dynamic core: empty range
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.hostable, AskHosting(coreManagement, each.type, each.revision)) << each.type << " " << each.revision;
    coreManagement.registerHost("P5108K", "", &TestFactory::make, false);
    coreManagement.registerCore("P5199K", &TestFactory::make);
    coreManagement.Stop();
    installSimulatedHost("PxxxxK-R", nullptr);
    installSimulatedHost("P5107K", nullptr);
    EXPECT_EQ((std::vector<std::string>{"Registration phase not yet complete", "Registration phase already over",
                                        "Registration phase already over"}),
              panics.Texts());
    ExpectNothingLeft();
}

TEST_F(CoreManagementTest, SecondFunctionForOneResidentTypePanics)
{
    HostingRegistry registry;
    registry.add("P5101K-R", "", &TestFactory::make, false);
    registry.add("P5102K-R", "", &TestFactory::make, false);
    EXPECT_EQ(std::vector<std::string>{"2nd function for this type"}, panics.Texts());
    EXPECT_EQ("Resi", HostingRegistry::normaliseType("P5102K-R"));
    EXPECT_EQ("P5102K-X", HostingRegistry::normaliseType("P5102K-X"));
}

TEST_F(CoreManagementTest, CleanUpKeepsTheFoldersOfRunningCores)
{
    SetCommandLine("/TYPE P5160K");
    TestCoreManagement coreManagement;
    coreManagement.Start();
    AddOrRemove(coreManagement, true, "P5112K", "DE12312345");
    const std::filesystem::path flash = root / "FLASH";
    for (const char* folder : {"P5162K_Local", "P5163K_Local", "P5164K_Local", "P5112K_DE12312345"})
    {
        std::filesystem::create_directories(flash / folder);
        std::ofstream(flash / folder / "settings.txt") << "kept";
    }
    std::ofstream(flash / "P5165K_Local_file") << "a file";
    coreManagement.CleanLocalFolders();
    EXPECT_TRUE(std::filesystem::exists(flash / "P5162K_Local" / "settings.txt"));
    EXPECT_TRUE(std::filesystem::exists(flash / "P5163K_Local" / "settings.txt"));
    EXPECT_TRUE(std::filesystem::exists(flash / "P5112K_DE12312345" / "settings.txt"));
    EXPECT_TRUE(std::filesystem::exists(flash / "P5165K_Local_file"));
    EXPECT_FALSE(std::filesystem::exists(flash / "P5164K_Local"));
    coreManagement.Stop();
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, TheCleanUpRunsOnceTheLoopHasMadeItsPassesAlsoWhenSignalsMakeThem)
{
    SetCommandLine("/TYPE P5160K");
    HostCoreManagement coreManagement;
    coreManagement.Start();
    const std::filesystem::path unused = root / "FLASH" / "P5164K_Local";
    std::filesystem::create_directories(unused);
    // Each answered query ends a pass; time-outs may add passes of their own.
    for (uint32_t pass = 0; pass < CoreManagement::CLEAN_UP_PASS; ++pass)
        AskHosting(coreManagement, "P5112K", "");
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(unused); }));
    // Later passes clean up nothing more (the first query ends the pass of the clean-up).
    AskHosting(coreManagement, "P5112K", "");
    std::filesystem::create_directories(unused);
    AskHosting(coreManagement, "P5112K", "");
    EXPECT_TRUE(std::filesystem::exists(unused));
    coreManagement.Stop();
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, AHostedCoreWithoutAFactoryStillAnswersItsPhases)
{
    SetCommandLine("/TYPE P5160K");
    HostCoreManagement coreManagement;
    coreManagement.Start();
    EXPECT_TRUE(coreManagement.IsInitComplete());
    AddOrRemove(coreManagement, true, "P5113K", "DE12312345");
    EXPECT_EQ(1, coreManagement.getHostedCoreCount());
    EXPECT_EQ(std::vector<std::string>{"unexpected core type"}, panics.Texts());
    coreManagement.Stop();
    ExpectNothingLeft();
}

// A process that keeps the init signal stops the program with the panic that names it. The check runs
// in a program of its own that the panic really ends: the core manager no longer owns the signal the
// silent process holds, so nothing after the panic could go on soundly.
using CoreManagementDeathTest = CoreManagementTest;

namespace
{
std::filesystem::path deathTestRoot;

// The panic as the program takes it, with its text on standard error; the program's root goes with it.
int printAndEnd(const char* file, int line, const char* text)
{
    std::fprintf(stderr, "panic: %s\n", text);
    std::error_code ignored;
    std::filesystem::remove_all(deathTestRoot, ignored);
    return defaultPanicHandler(file, line, text);
}
}  // namespace

TEST_F(CoreManagementDeathTest, ASilentProcessEndsTheStartWithAPanicNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto startWithASilentProcess = [this] {
        SetCommandLine("/TYPE P5160K");
        // Long enough for every process that answers, also on a loaded machine.
        InitBaseSignal::setPhaseTimeout(2000);
        PhaseRecorder::heldBy = "SamplerMain";
        PhaseRecorder::heldPhase = 3;
        deathTestRoot = root;
        setPanicHandler(&printAndEnd);
        HostCoreManagement coreManagement;
        coreManagement.Start();
    };
    EXPECT_EXIT(startWithASilentProcess(), testing::ExitedWithCode(PANIC_EXIT_STATUS & 0xFF),
                "panic: InitSignal timeout\\. LastReceiver: SamplerMain");
}

TEST_F(CoreManagementTest, WithoutDynamicCoresThePhasesRunOnTheStaticCoreAlone)
{
    const ServiceSlot<DynamicCoreMainMaker>::ScopedInstall noDynamicCoreMain(nullptr);
    SetCommandLine("/TYPE P5160K");
    HostCoreManagement coreManagement;
    coreManagement.Start();
    std::vector<std::string> expected;
    for (int phase = 1; phase <= 6; ++phase)
        expected.push_back("init " + std::to_string(phase) + " StaticCore");
    EXPECT_EQ(expected, EntriesStartingWith(CoreLog::Take(), {"init ", "core main"}));
    coreManagement.Stop();
    expected.clear();
    for (int phase = 1; phase <= 6; ++phase)
        expected.push_back("deinit " + std::to_string(phase) + " checks off");
    EXPECT_EQ(expected, EntriesStartingWith(CoreLog::Take(), {"deinit "}));
    ExpectNothingLeft();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreManagementTest, AServiceLeftOutIsSkippedWithAForcedLineAndTheOthersStillRun)
{
    const std::vector<std::string> allSteps = {"object definitions", "plate *96Morvane*", "plate *384Morvane*",
                                               "plate *54VialPlate*", "plate *40VialPlate*",
                                               "plate *15VialPlate*", "fan 0 80"};
    const struct
    {
        bool objectDefinitions;
        bool fans;
        bool samplerMain;
        std::vector<std::string> skipped;
    } cases[] = {
        {true, true, true, {}},
        {false, true, true, {"object definition factory", "object definitions"}},
        {true, false, true, {"fan handler"}},
        {true, true, false, {"PelkoSamplerMain"}},
        {false, false, false, {"object definition factory", "object definitions", "fan handler", "PelkoSamplerMain"}},
    };
    for (const auto& each : cases)
    {
        const ServiceSlot<ObjectDefinitionService>::ScopedInstall objectDefinitions(
            each.objectDefinitions ? ServiceSlot<ObjectDefinitionService>::Get() : nullptr);
        const ServiceSlot<FanService>::ScopedInstall fans(each.fans ? ServiceSlot<FanService>::Get() : nullptr);
        const ServiceSlot<SamplerMainMaker>::ScopedInstall samplerMain(
            each.samplerMain ? ServiceSlot<SamplerMainMaker>::Get() : nullptr);
        SetCommandLine("/TYPE P5160K");
        FileSystemForcedLines forced;
        CoreLog::Take();
        HostCoreManagement coreManagement;
        coreManagement.Start();
        EXPECT_TRUE(coreManagement.IsInitComplete());
        const std::vector<std::string> log = CoreLog::Take();
        coreManagement.Stop();

        // The lines of the services under test, in any order (the cores run on threads of their own).
        std::vector<std::string> skipped;
        for (const std::string& line : forced.Get())
            for (const char* step :
                 {"object definition factory", "object definitions", "fan handler", "PelkoSamplerMain"})
                if (line == "ModuleServices: " + std::string(step) + " not available, skipped")
                    skipped.push_back(step);
        std::sort(skipped.begin(), skipped.end());
        std::vector<std::string> expectedSkipped = each.skipped;
        std::sort(expectedSkipped.begin(), expectedSkipped.end());
        EXPECT_EQ(expectedSkipped, skipped);

        // What a missing service would have done is not done; what the installed ones do still is.
        std::vector<std::string> expectedSteps;
        for (const std::string& step : allSteps)
            if (step.compare(0, 3, "fan") == 0 ? each.fans : each.objectDefinitions)
                expectedSteps.push_back(step);
        EXPECT_EQ(expectedSteps, EntriesStartingWith(log, {"object", "plate", "fan"}));
        EXPECT_EQ(each.samplerMain, !EntriesStartingWith(log, {"SamplerMain "}).empty());
        EXPECT_FALSE(EntriesStartingWith(log, {"FracColMain "}).empty());
        EXPECT_EQ(each.objectDefinitions, !EntriesStartingWith(log, {"ObjectDefinitionFactory "}).empty());
    }
    ExpectNothingLeft();
}

namespace
{
// A hosted core manager that answers its INIT phase 6 only after the core management stopped waiting
// (it has reported the missing answer), at most ten seconds later.
class LateCoreManager : public DynamicCoreManager
{
public:
    using DynamicCoreManager::DynamicCoreManager;
    void initPhase(int32_t phase, CoreManagementInitSignal* signal) override
    {
        const uint64_t start = OSUtil::GetMsTicks64();
        while (phase == 6 && panics->Texts().empty() && OSUtil::GetMsTicks64() - start < 10000)
            OSUtil::Delay(5);
        DynamicCoreManager::initPhase(phase, signal);
    }
    static inline const PanicRecorder* panics = nullptr;
    static CoreManager* make(const std::string& managerName, int32_t block, CoreFactoryFunction createFunction,
                             const std::string& type, const std::string& serial)
    {
        auto* manager = new LateCoreManager(managerName, block, createFunction, type, serial);
        manager->setHosted();
        return manager;
    }
};
}  // namespace

TEST_F(CoreManagementTest, CoreManagerThatDoesNotAnswerInTimeIsReportedAndTheLoopGoesOn)
{
    SetCommandLine("/TYPE P5162K");
    LateCoreManager::panics = &panics;
    CoreManagement coreManagement(&createStaticCoreManager, &createDynamicCoreManager, &LateCoreManager::make);
    coreManagement.Start();
    // Only the core management's wait for the hosted core's answer is short; the launch and the phases
    // inside the cores keep their time-outs, so only the late core manager is late (in whichever of its
    // phases the short wait ends, the report is the same and the core goes on).
    CoreManagement::setPhaseAnswerTimeout(50);
    AddOrRemove(coreManagement, true, "P5112K", "DE12312345");
    CoreManagement::setPhaseAnswerTimeout(0);
    EXPECT_EQ(std::vector<std::string>{"Unexpected signal"}, panics.Texts());
    EXPECT_EQ(1, coreManagement.getHostedCoreCount());
    // The core keeps working: it is removed again as usual.
    AddOrRemove(coreManagement, false, "P5112K", "DE12312345");
    EXPECT_EQ(0, coreManagement.getHostedCoreCount());
    coreManagement.Stop();
    ExpectNothingLeft();
    EXPECT_EQ(std::vector<std::string>{"Unexpected signal"}, panics.Texts());
}
