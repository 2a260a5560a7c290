/*
 * Builds static cores in an OSUtil block and checks what they install, start, log and take down
 * again. Some tests launch a core manager, wait until it is ready, request INIT phases and then
 * DEINIT phase 6, and wait for its thread to end before the manager is deleted; others build a
 * StaticCoreMain directly inside the block. Fakes and logged hardware pieces write to the shared
 * CoreLog, whose entries are compared in order, so a test empties it between the steps it wants to
 * tell apart.
 */
#include "Assertion.h"
#include "CmdLineParams.h"
#include "CoreFactory.h"
#include "CorePartFakes.h"
#include "CoreManagementInitSignals.h"
#include "I2CDriver.h"
#include "MBARDriver.h"
#include "StaticCoreBase.h"
#include "StaticCoreMain.h"
#include "StaticCoreManager.h"
#include "StaticCoreTestSupport.h"
#include "StaticHardwareMaker.h"
#include "StderrMessages.h"
#include "TelnetServer.h"
#include "TimerServer.h"
#include "TraceShell.h"
#include "VersionInfo.h"
#include "OSUtilHunt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace
{
using Directory = CoreManagementInitBaseSignal::Directory;

CoreFactory* MakeFactory()
{
    return new CoreFactory(StaticCoreMain::CORE_TYPE);
}

// The static core as the core management runs it: its own block, its manager, the phase requests.
class StaticCoreTest : public ::testing::Test
{
protected:
    StaticCoreTest() : block(OSUtil::CreateBlock("StaticCoreBlock", 0, "StaticCore", true))
    {
        // Set before a core is built, as building one may start the telnet server.
        StaticCoreBase::SetTelnetPort(0);
    }
    // The manager goes before the block its core runs in. Deleting a null pointer does nothing, so
    // tests that never launched, or that deleted the manager and cleared the pointer, can end here
    // too. The command line outlives the fixture and is emptied for the next test.
    ~StaticCoreTest() override
    {
        delete manager;
        OSUtil::KillBlock(block);
        SetCmdLineParams("");
    }

    // Overwrites the manager pointer without deleting the old object, so a test has to do that
    // before it launches again. The wait is needed because launch() returns before the core is
    // ready for phase requests.
    void Launch()
    {
        manager = createStaticCoreManager("StaticCoreManager", block, &MakeFactory, "PxxzzK");
        manager->launch();
        ASSERT_TRUE(WaitUntil([&] { return manager->isReady(); }));
    }
    // The pid of the named process in the core's block; 0 when none.
    int32_t PidInCore(const char* name)
    {
        int32_t pid = 0;
        RunInBlock(block, [&] {
            // Hunt can find a process of the same name in another block, so the pid counts only if
            // its block is this one. The lambda writes to a local variable, which relies on
            // RunInBlock returning after it has run.
            if (!OSUtil::Hunt(name, 0, &pid, nullptr) || OSUtil::GetBlockOfPid(pid) != block)
                pid = 0;
        });
        return pid;
    }
    bool ThreadEnded()
    {
        // An ended process is recognised by the name OSUtil gives for a pid it no longer knows.
        // The manager object must still exist here, since it supplies the pid.
        return WaitUntil([&] { return OSUtil::GetProcessName(manager->getPid()) == "NoProcessName"; });
    }

    // Declared before the block and therefore built before it and destroyed after the destructor
    // has deleted the manager: server, recorder and hooks are in place for as long as a core can
    // run.
    TraceServerFixture server;
    PanicRecorder panics;
    StaticCoreTestHooks hooks;
    int32_t block;
    CoreManager* manager = nullptr;
};
}  // namespace

TEST_F(StaticCoreTest, BuiltCoreRunsItsServicesAndPhaseOneStartsItsProcesses)
{
    SetCmdLineParams("PelkoHost /type p5162k /serial de12345678");
    // Cleared first, so that finding NewHandler afterwards proves that the core installed it.
    std::set_new_handler(nullptr);
    Launch();

    // What the core's construction installed and started.
    EXPECT_FALSE(isDefaultAssertionHandler());
    EXPECT_EQ(&StaticCoreBase::NewHandler, std::get_new_handler());
    ASSERT_NE(nullptr, TimerServer::getInstance());
    EXPECT_NE(0, PidInCore("TimerServer"));
    EXPECT_NE(0, PidInCore("TBI"));
    EXPECT_NE(0, PidInCore("TelnetServer"));
    EXPECT_NE(nullptr, MBARDriver::Instance());
    EXPECT_NE(nullptr, I2CDriver::GetInstance());
    // Given in lower case on the command line, expected back in upper case.
    EXPECT_EQ("P5162K", VersionInfo::GetType(block));
    EXPECT_EQ("DE12345678", VersionInfo::GetSerialNumber(block));
    EXPECT_TRUE(panics.Texts().empty());

    Directory directory;
    ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 1, &directory));
    const int32_t misc = PidInCore("StaticMiscBase");
    ASSERT_NE(0, misc);
    EXPECT_EQ(misc, StaticCoreBase::GetMiscPid());
    EXPECT_NE(0, PidInCore("AliveLow"));
    EXPECT_NE(0, PidInCore("AliveHigh"));
    // The misc base and the administration take part in the phases, the alive processes do not.
    EXPECT_EQ(misc, directory["StaticMiscBase"]);
    EXPECT_EQ(PidInCore("CanSlaveAdmin"), directory["CanSlaveAdmin"]);
    EXPECT_EQ(0u, directory.count("AliveLow"));
    EXPECT_EQ(0u, directory.count("AliveHigh"));
    EXPECT_EQ(FakeVeltoMain::ROUTER_PID, directory["VeltoNetwork"]);
    ASSERT_NE(nullptr, FakeVeltoMain::last);
    EXPECT_TRUE(FakeVeltoMain::last->initialised);
    EXPECT_EQ(directory["CanSlaveAdmin"], FakeVeltoMain::last->slaveAdminPid);
    EXPECT_EQ(std::vector<std::string>{"P5162K   DE12345678"}, StaticCoreTestHooks::IdTexts());

    ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 6));
    EXPECT_EQ((std::vector<std::string>{"DCHG %u, %u 2 10 1 23", "ASRT %s 2 10 1 120"}),
              StaticCoreTestHooks::Descriptions());

    // Release firmware reports a failed assertion to the misc base; a debug version writes the file.
    RunInBlock(block, [] { ASSERT(false); });
    const std::string list = server.root.Host("FLASH/System/AssertionList.txt");
    const std::string file = server.root.Host(StaticCoreBase::ASSERTION_FILE);
    // The handler differs by kind of build, so just one of the two files is waited for. The list
    // needs the wait because another process, the misc base, writes it.
    if (VersionInfo::IsDebugVersion())
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(file); }));
    else
        EXPECT_TRUE(WaitUntil([&] { return FileLines(list).size() == 1; }));

    ASSERT_TRUE(RequestPhase<CoreManagementDeInitSignal>(*manager, 6));
    // The shutdown goes on in the manager's own thread, so the checks below count only after that
    // has ended.
    EXPECT_TRUE(ThreadEnded());
    EXPECT_EQ(nullptr, TimerServer::getInstance());
    EXPECT_EQ(nullptr, FakeVeltoMain::last);
    EXPECT_EQ(-1, StaticCoreBase::GetMiscPid());
    for (const char* name : {"TimerServer", "TBI", "TelnetServer", "StaticMiscBase", "AliveLow", "AliveHigh", "CanSlaveAdmin"})
        EXPECT_EQ(0, PidInCore(name)) << name;
    EXPECT_FALSE(VersionInfo::IsKnownBlock(block));
    // Has to stand before the I2CDriver::GetInstance() call below, which itself raises a panic
    // when there is no instance and so fills the recorder.
    EXPECT_TRUE(panics.Texts().empty());
    // The I2C driver went in DEINIT phase 6.
    EXPECT_EQ(nullptr, I2CDriver::GetInstance());
    EXPECT_EQ(std::vector<std::string>{"no instance of I2CDriver"}, panics.Texts());
}

// The static core's service parts, as the log names them, from the log entries of the last steps.
std::vector<std::string> ServiceLog()
{
    const std::vector<std::string> services = {"DiagProcess", "StaticMiscMain", "FanHandler", "TagHandler",
                                               "EETagHandler", "RFTagHandler", "NVRAMHandler"};
    std::vector<std::string> log;
    for (const std::string& entry : CoreLog::Take())
    {
        // With position 0, rfind looks at the first character alone. "~FanHandler" is looked up as
        // "FanHandler" but logged with its mark, so that creation and end can be told apart.
        const std::string name = entry.rfind('~', 0) == 0 ? entry.substr(1) : entry;
        if (std::find(services.begin(), services.end(), name) != services.end())
            log.push_back(entry);
    }
    return log;
}

TEST_F(StaticCoreTest, PhaseOneCreatesTheServicesInOrderAndLeavesOutThoseWithoutAMaker)
{
    struct Case
    {
        std::vector<std::string> processes;
        std::vector<std::string> groups;
        // The order of creation is not processes followed by groups: in the first case FanHandler
        // comes between StaticMiscMain and TagHandler.
        std::vector<std::string> created;
    };
    const std::vector<Case> cases = {
        {{"DiagProcess", "StaticMiscMain", "TagHandler", "EETagHandler", "RFTagHandler"},
         {"FanHandler", "NVRAMHandler"},
         {"DiagProcess", "StaticMiscMain", "FanHandler", "TagHandler", "EETagHandler", "RFTagHandler",
          "NVRAMHandler"}},
        {{"StaticMiscMain", "RFTagHandler"}, {"NVRAMHandler"}, {"StaticMiscMain", "RFTagHandler", "NVRAMHandler"}},
        {{"DiagProcess"}, {}, {"DiagProcess"}},
    };
    for (const Case& testCase : cases)
    {
        // Lasts for the whole round: made before the core is launched and destroyed after its
        // manager has been deleted.
        const FakeParts parts(testCase.processes, testCase.groups);
        Launch();
        CoreLog::Take();
        ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 1));
        EXPECT_EQ(testCase.created, ServiceLog());
        for (const std::string& name : testCase.processes)
            EXPECT_NE(0, PidInCore(name.c_str())) << name;
        // The misc main, when there is one, switches the bus power.
        const int32_t misc = PidInCore("StaticMiscMain");
        ASSERT_NE(nullptr, FakeVeltoMain::last);
        // PidInCore() gives 0 without a misc main, but the fake then holds -1, as in the last case
        // with DiagProcess alone.
        EXPECT_EQ(misc != 0 ? misc : -1, FakeVeltoMain::last->powerPid);
        ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 6));
        ASSERT_TRUE(RequestPhase<CoreManagementDeInitSignal>(*manager, 6));
        EXPECT_TRUE(ThreadEnded());
        delete manager;
        manager = nullptr;
        // The fan handler goes in DEINIT phase 6, the NVRAM handler with the core.
        std::vector<std::string> ended;
        // Only the groups log an end, in the order of their list: the first case expects
        // "~FanHandler" and "~NVRAMHandler", the last one an empty log.
        for (const std::string& group : testCase.groups)
            ended.push_back("~" + group);
        EXPECT_EQ(ended, ServiceLog());
        for (const std::string& name : testCase.processes)
            EXPECT_EQ(0, PidInCore(name.c_str())) << name;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// Hardware pieces that log their making, start and end as "<name>", "start <name>", "~<name>".
class LoggedHardware final : public StaticHardwarePart
{
public:
    // The parameter hides the member of the same name and has been moved from, so the log entry
    // has to use this->name.
    explicit LoggedHardware(std::string name) : name(std::move(name)) { CoreLog::Add(this->name); }
    ~LoggedHardware() override { CoreLog::Add("~" + name); }
    int32_t start() override
    {
        CoreLog::Add("start " + name);
        return 1;
    }

private:
    std::string name;
};

class LoggedHardwareMaker final : public StaticHardwareMaker
{
public:
    std::unique_ptr<StaticHardwarePart> createSimulatedFpga() override
    {
        return std::make_unique<LoggedHardware>("default FPGA");
    }
    std::unique_ptr<StaticHardwarePart> createInterruptController() override
    {
        return std::make_unique<LoggedHardware>("interrupts");
    }
};

// A static core factory that installs its own simulated FPGA before the phases.
class FpgaInstallingFactory final : public CoreFactory
{
public:
    FpgaInstallingFactory() : CoreFactory(StaticCoreMain::CORE_TYPE) {}
    // The cast holds because the constructor fixes the core type to that of StaticCoreMain.
    // Ownership of the piece passes to the core.
    bool preInit(CoreBase* core) override
    {
        static_cast<StaticCoreMain*>(core)->setSimulFPGA(std::make_unique<LoggedHardware>("module FPGA"));
        return false;
    }
    static CoreFactory* make() { return new FpgaInstallingFactory; }
};

TEST_F(StaticCoreTest, PhaseOneSetsUpTheHardwareOncePhaseFourStartsTheInterruptsAndTheyGoAfterTheProcesses)
{
    LoggedHardwareMaker hardware;
    const ServiceSlot<StaticHardwareMaker>::ScopedInstall install{&hardware};
    const std::vector<std::string> services = {"StaticMiscMain"};
    const FakeParts parts(services, {});
    struct Case
    {
        CoreFactory* (*factory)();
        std::string fpga;
    };
    for (const Case& testCase : {Case{&MakeFactory, "default FPGA"}, Case{&FpgaInstallingFactory::make, "module FPGA"}})
    {
        // Launch() is not used here because it is tied to MakeFactory.
        manager = createStaticCoreManager("StaticCoreManager", block, testCase.factory, "PxxzzK");
        manager->launch();
        ASSERT_TRUE(WaitUntil([&] { return manager->isReady(); }));
        const bool installed = testCase.fpga == "module FPGA";
        // A piece installed by the factory is already made when the manager reports ready, ahead
        // of phase 1; with the other factory nothing has been logged yet.
        EXPECT_EQ(installed ? std::vector<std::string>{"module FPGA"} : std::vector<std::string>{}, CoreLog::Take());
        ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 1));
        std::vector<std::string> expected;
        if (!installed)
            expected.push_back("default FPGA");
        // With the module's FPGA the list is "interrupts", "start module FPGA", "StaticMiscMain";
        // otherwise "default FPGA" comes first. The FPGA is thus running before the service
        // process is made, while the interrupt controller is made but not yet started.
        expected.insert(expected.end(), {"interrupts", "start " + testCase.fpga, "StaticMiscMain"});
        EXPECT_EQ(expected, CoreLog::Take());
        ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 3));
        EXPECT_EQ(std::vector<std::string>{}, CoreLog::Take());
        ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 6));
        EXPECT_EQ(std::vector<std::string>{"start interrupts"}, CoreLog::Take());
        ASSERT_TRUE(RequestPhase<CoreManagementDeInitSignal>(*manager, 6));
        EXPECT_TRUE(ThreadEnded());
        delete manager;
        manager = nullptr;
        EXPECT_EQ((std::vector<std::string>{"~" + testCase.fpga, "~interrupts"}), CoreLog::Take());
        EXPECT_EQ(0, PidInCore("StaticMiscMain"));
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// Kept outside the test because an assertion handler is a plain function and can carry no state of
// its own; the test sets it to 0 before use.
int fpgaAssertions = 0;

int CountFpgaAssertion(const char*, int)
{
    ++fpgaAssertions;
    return 1;
}

TEST_F(StaticCoreTest, SettingAnFpgaObjectTwiceIsAnAssertionAndTheSecondIsKept)
{
    SetCmdLineParams("prog /NOCAP");
    // Stand-ins for two drivers: the core keeps the pointer and never reaches through it.
    int driverStandIns[2] = {};
    auto* firstDriver = reinterpret_cast<FPGADriver*>(&driverStandIns[0]);
    auto* secondDriver = reinterpret_cast<FPGADriver*>(&driverStandIns[1]);
    fpgaAssertions = 0;
    // Installed before the core is built: a core leaves a handler alone that is not the default,
    // so the assertions are counted here.
    setAssertionHandler(&CountFpgaAssertion);
    RunInBlock(block, [&] {
        auto core = std::make_unique<StaticCoreMain>("StaticCore");
        EXPECT_EQ(nullptr, core->getFPGA());
        core->setFPGA(firstDriver);
        EXPECT_EQ(0, fpgaAssertions);
        core->setFPGA(secondDriver);
        EXPECT_EQ(1, fpgaAssertions);
        EXPECT_EQ(secondDriver, core->getFPGA());
        (void)core->setSimulFPGA(std::make_unique<LoggedHardware>("first FPGA"));
        // The argument is built before the call, which is why "second FPGA" is logged ahead of
        // "~first FPGA". Both setters share the counter, which goes from 1 to 2 here.
        StaticHardwarePart* second = core->setSimulFPGA(std::make_unique<LoggedHardware>("second FPGA"));
        EXPECT_EQ(2, fpgaAssertions);
        EXPECT_NE(nullptr, second);
    });
    setAssertionHandler(nullptr);
    // The driver is not the core's: only the simulated FPGAs end, the first when it was replaced.
    EXPECT_EQ((std::vector<std::string>{"first FPGA", "second FPGA", "~first FPGA", "~second FPGA"}),
              CoreLog::Take());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(StaticCoreTest, ShellCommandsAreRegisteredAndIdnAnswers)
{
    SetCmdLineParams("PelkoHost /NOCAP");
    Launch();
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("idn"));
    TraceShell::PrintCommands();
    const std::string text = console.Text();
    EXPECT_NE(std::string::npos, text.find("Kernora CoreSystem IDN\n")) << text;
    // The listing pads names on the left to 21 characters: 16 blanks before parse, 18 before idn.
    EXPECT_NE(std::string::npos, text.find("                parse parse <instr> - send instr to Parser\n")) << text;
    EXPECT_NE(std::string::npos, text.find("                  idn idn - get id-string\n")) << text;
    EXPECT_NE(std::string::npos, text.find("           lastpanic? lastpanic? - show panic/assertion history\n")) << text;
    ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 6));
    ASSERT_TRUE(RequestPhase<CoreManagementDeInitSignal>(*manager, 6));
    EXPECT_TRUE(ThreadEnded());
}

TEST_F(StaticCoreTest, CommandLineSetsTypeAndSerialAndCanSuppressTheTelnetServer)
{
    // The type, the serial number and whether a telnet server runs after a core built with the line; the
    // version file of each core goes with it.
    auto build = [&](const char* line, std::string& type, std::string& serial, bool& telnet) {
        // Set before the core is built, because building it evaluates the line. The core ends with
        // the lambda, so the results are copied out through the references.
        SetCmdLineParams(line);
        RunInBlock(block, [&] {
            auto core = std::make_unique<StaticCoreMain>("StaticCore");
            type = VersionInfo::GetType(-1);
            serial = VersionInfo::GetSerialNumber(-1);
            telnet = core->getTelnetServer() != nullptr;
        });
        std::filesystem::remove(server.root.Host("FLASH/VersInfo.txt"));
    };
    std::string defaultType;
    std::string defaultSerial;
    bool telnet = false;
    // The defaults are measured with a line without options. The two ASSERT_NE checks make sure
    // that they differ from the values used below, or a case could pass without its option having
    // had an effect.
    build("prog", defaultType, defaultSerial, telnet);
    EXPECT_TRUE(telnet);
    ASSERT_NE("P5162K", defaultType);
    ASSERT_NE("DE12345678", defaultSerial);

    // Options work in upper and lower case. "/TYPE /SERIAL DE12345678" sets no type but still
    // reads the serial number, "bad" leaves the default type, and /NOCAP counts even inside
    // another argument, as in "x/NOCAPy".
    const struct
    {
        const char* line;
        const char* type;    // expected; empty: the default type stays
        const char* serial;  // expected; empty: the default serial number stays
        bool telnet;
    } cases[] = {
        {"prog /type p5162k /serial de12345678", "P5162K", "DE12345678", true},
        {"prog /TYPE P5162K /SERIAL", "P5162K", "", true},
        {"prog /SERIAL DE12345678 /TYPE", "", "DE12345678", true},
        {"prog /TYPE /SERIAL DE12345678", "", "DE12345678", true},
        {"prog /TYPE bad /nocap", "", "", false},
        {"prog /ROOTDIR x/NOCAPy", "", "", false},
    };
    for (const auto& each : cases)
    {
        std::string type;
        std::string serial;
        build(each.line, type, serial, telnet);
        EXPECT_EQ(each.type[0] != '\0' ? each.type : defaultType, type) << each.line;
        EXPECT_EQ(each.serial[0] != '\0' ? each.serial : defaultSerial, serial) << each.line;
        EXPECT_EQ(each.telnet, telnet) << each.line;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(StaticCoreTest, ASecondCoreOnlyCountsThePlatformAndHandlersInstalledBeforeStay)
{
    SetCmdLineParams("prog /NOCAP");
    // Starts from the default handler, so that the check below shows the first core replacing it.
    setAssertionHandler(nullptr);
    RunInBlock(block, [&] {
        auto first = std::make_unique<StaticCoreMain>("StaticCore");
        EXPECT_FALSE(isDefaultAssertionHandler());
        // A further reference starts nothing again: the default handler put back stays.
        setAssertionHandler(nullptr);
        StaticCoreBase::startPlatform();
        EXPECT_TRUE(isDefaultAssertionHandler());
        // Balances the startPlatform() call, so that the core's own reference is again the last
        // one when the lambda ends.
        StaticCoreBase::stopPlatform();
    });
    // The core has gone and with it the last reference; its assertion handler stays in place, and the
    // panic recorder, installed before the core, was never replaced.
    EXPECT_FALSE(isDefaultAssertionHandler());
    PANIC("still recorded");
    EXPECT_EQ(std::vector<std::string>{"still recorded"}, panics.Texts());
    // The handler outlives the core, so the default is put back for the tests that follow.
    setAssertionHandler(nullptr);
}

TEST(StaticCoreHandlers, NewHandlerPanicsAndLetsTheAllocationFail)
{
    PanicRecorder panics;
    // The recorder lets the panic return; NewHandler then throws, and operator new passes
    // std::bad_alloc on to its caller instead of trying again.
    EXPECT_THROW(StaticCoreBase::NewHandler(), std::bad_alloc);
    EXPECT_EQ(std::vector<std::string>{"NewHandler: out-of-memory"}, panics.Texts());
}
