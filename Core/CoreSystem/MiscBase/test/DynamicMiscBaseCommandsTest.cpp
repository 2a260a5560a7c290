#include "AppProcess.h"
#include "Clock.h"
#include "CanSlaveAppSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicMiscBase.h"
#include "EventSignal.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "FwUpdateSig.h"
#include "GPFunctionSignal.h"
#include "GPInfoSignal.h"
#include "HostingCounters.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "ManualTimers.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct Exchange
{
    const char* line;
    const char* answer;
};

// The texts a recording stand-in took: a GPInfoSignal's text, a slave message as "group/command:bytes",
// a registration as "reg <group>".
class TextLog
{
public:
    void operator()(SigBase* signal)
    {
        std::string text;
        if (auto* function = signalCast<GPFunctionSignal>(signal))
            text = "f" + std::to_string(function->getFunction()) + " " + std::to_string(function->getValue());
        else if (auto* info = signalCast<GPInfoSignal>(signal))
            text = info->getText();
        else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            uint8_t bytes[CanSlaveAppDataSig::MAX_DATA_LENGTH];
            const uint8_t length = message->copyData(bytes, sizeof bytes);
            text = std::to_string(message->getGroup()) + "/" + std::to_string(message->getCommand()) + ":";
            for (uint8_t i = 0; i < length; ++i)
                text += (i > 0 ? " " : "") + std::to_string(bytes[i]);
        }
        else if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
            text = "reg " + std::to_string(registration->getGroup());
        signal->free();
        std::lock_guard<std::mutex> guard(mutex);
        texts.push_back(text);
        ++total;
    }
    // Texts taken in all.
    std::atomic<size_t> total{0};
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> taken;
        taken.swap(texts);
        return taken;
    }

private:
    std::mutex mutex;
    std::vector<std::string> texts;
};

class Limits final : public HostingLimits
{
public:
    uint8_t getMaxHostedCores() const override { return limit; }
    uint8_t getHostedCoreCount() const override { return 1; }
    void setMaxHostedCores(uint8_t value) override { limit = value; }
    void resetMaxHostedCores() override { limit = 3; }

    std::atomic<uint8_t> limit{3};
};

// One dynamic core's misc base in a block of its own, with a root folder, a Parser and manual timers. The test's thread
// plays "Tavok", the controller and "StaticMiscBase"; recording stand-ins play "StaticMiscMain",
// "MoccaMessageHandler" and "CanSlaveProxy".
class DynamicMiscBaseCommandsTest : public ::testing::Test
{
protected:
    static constexpr int32_t TAVOK_PID = 0x10000730;

    DynamicMiscBaseCommandsTest()
    {
        staticMiscMainProcess.onSignal = std::ref(staticMiscMainLog);
        proxyProcess.onSignal = std::ref(proxyLog);
        moccaProcess.onSignal = std::ref(moccaLog);
    }
    void TearDown() override { EndCore(); }

    void StartCore(int32_t coreType)
    {
        block = OSUtil::CreateBlock("MiscBaseTestBlock", 0, "MiscBaseCore", true);
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        const int32_t testPid = OSUtil::GetCurrentPid();
        InBlock([&] {
            core = std::make_unique<CoreConfiguration>("MiscBaseTestCore");
            core->SetType(coreType);
            core->setFamilyFunction([](const std::string&, bool, bool) { return std::string("Pelko"); });
            core->setTypeCheckFunction([](const std::string& model) { return model == "P5162K" || model == "P5163K"; });
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetType("P5162K");
            VersionInfo::SetSerialNumber("DE12312345");
            VersionInfo::SetRevision("B.01.02");
            VersionInfo::SetBuildNo("123456");
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("Tavok", TAVOK_PID);
            initSignal->setPid("StaticMiscBase", testPid);
            initSignal->setPid("StaticMiscMain", staticMiscMain.pid);
            initSignal->setPid("MoccaMessageHandler", mocca.pid);
            initSignal->setPid("CanSlaveProxy", proxy.pid);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            miscBase = std::make_unique<DynamicMiscBase>(coreType);
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            miscBase->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
        // The answer of a command that every core type has.
        ASSERT_EQ("RA 0 BLDN \"[3456]\"", Ask("BLDN?"));
    }
    void StopCore()
    {
        InBlock([&] {
            auto* deinit = new DeInitSignal(block, 0);
            deinit->copyPids(initSignal);
            runDeInitPhases(deinit);
            deinit->free();
        });
    }
    void EndCore()
    {
        if (block == 0)
            return;
        miscBase.reset();
        parser.reset();
        InBlock([&] {
            VersionInfo::Deinit();
            initSignal->free();
        });
        core.reset();
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
        block = 0;
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("MiscBaseTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    // "RA"/"RE", the reply code and the reply text of the instruction.
    std::string Ask(const std::string& line)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(3);
        OSUtil::Send(instruction, parser->GetPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
        if (answer == nullptr)
            return "no answer";
        return std::string(answer->isAccepted() != 0 ? "RA " : "RE ") + std::to_string(answer->getReplyCode()) + " " +
               answer->getReplyText();
    }
    void ExpectAnswers(const std::vector<Exchange>& exchanges)
    {
        for (const Exchange& exchange : exchanges)
        {
            SCOPED_TRACE(exchange.line);
            EXPECT_EQ(exchange.answer, Ask(exchange.line));
        }
    }
    // Gives the misc base a signal and waits until it has handled everything sent before.
    void ToMiscBase(SigBase* signal)
    {
        OSUtil::Send(signal, miscBase->GetPid());
        (void)Ask("BLDN?");
    }
    // The times that reached "StaticMiscBase" so far.
    static std::vector<int32_t> StaticTimes()
    {
        std::vector<int32_t> times;
        while (SignalHandle<GPFunctionSignal> sent = ReceiveSignal<GPFunctionSignal>(0))
        {
            EXPECT_EQ(DynamicMiscBase::FUNCTION_STATIC_TIME, sent->getFunction());
            times.push_back(sent->getValue());
        }
        return times;
    }
    // The stand-in's texts not yet taken, once it has had count of them in all.
    static std::vector<std::string> Texts(TextLog& log, size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return log.total >= count; }));
        return log.Take();
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    ManualTimers timers;
    Limits limits;
    ServiceSlot<HostingCounters>::ScopedInstall countersInstalled{&limits};
    ServiceSlot<HostingLimits>::ScopedInstall limitsInstalled{&limits};
    TextLog staticMiscMainLog;
    TextLog proxyLog;
    TextLog moccaLog;
    RecordingProcess staticMiscMainProcess;
    RecordingProcess proxyProcess;
    RecordingProcess moccaProcess;
    ScopedProcess staticMiscMain{staticMiscMainProcess, "MiscBaseTestStaticMiscMain"};
    ScopedProcess proxy{proxyProcess, "MiscBaseTestProxy"};
    ScopedProcess mocca{moccaProcess, "MiscBaseTestMocca"};
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<DynamicMiscBase> miscBase;
};

TEST_F(DynamicMiscBaseCommandsTest, IdentityQueriesAnswerFromTheVersionInformation)
{
    StartCore(4);
    ExpectAnswers({
        {"IDN?", "RA 0 IDN \"MORVANE TECHNOLOGIES,P5162K,DE12312345,B.01.02\""},
        {"REV?", "RA 0 REV \"B.01.02\""},
        {"REVB?", "RA 0 REVB \"B.01.02 [3456]\""},
        {"BLDN?", "RA 0 BLDN \"[3456]\""},
        {"SER?", "RA 0 SER \"DE12312345\""},
        {"TYPE?", "RA 0 TYPE \"P5162K\""},
        {"~CTYP?", "RA 0 ~CTYP \"local module\""},
        {"MOMO?", "RA 0 MOMO 0"},
        {"BOOT:STAT?", "RA 0 BOOT:STAT \"N.A.\""},
        {"COM:CONF?", "RA 0 COM:CONF \"none, none, none, none, none\""},
        {"COM:CONF? 2", "RA 0 COM:CONF 2,\"\""},
        {"LAN:MAC?", "RA 0 LAN:MAC \"000000000000\""},
        {"LAN:NEXT? 0", "RE 300 LAN:NEXT 0"},
        {"NAME \"a nickname of more than thirty chars\"", "RE 502 NAME \"a nickname of more than thirty chars\""},
        {"SER \"x\"", "RE 502 SER \"x\""},
        {"~SBI \"extra\"", "RA 0 ~SBI \"extra\""},
        {"~SBI?", "RA 0 ~SBI \"extra\""},
    });
}

TEST_F(DynamicMiscBaseCommandsTest, ACommandOfAnotherCoreTypeAnswers506)
{
    struct Case
    {
        int32_t coreType;
        std::vector<Exchange> exchanges;
    };
    const Case cases[] = {
        {3, {{"~HOST \"P5107K:DEAAB12345\"", "RE 506 ~HOST \"P5107K:DEAAB12345\""}, {"~CTYP?", "RA 0 ~CTYP \"resident\""}}},
        {5, {{"NAME?", "RE 506 NAME "}, {"LAN:IP?", "RE 506 LAN:IP "}, {"HREV?", "RA 0 HREV \"\""}}},
        {7, {{"BOOT:RSET", "RE 506 BOOT:RSET "}, {"HBLDN?", "RA 0 HBLDN \"[0000]\""}}},
        {8, {{"GBFS?", "RE 506 GBFS "}, {"HBLDN?", "RE 506 HBLDN "}, {"~CTYP?", "RA 0 ~CTYP \"OEM slave\""}}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.coreType);
        StartCore(each.coreType);
        ExpectAnswers(each.exchanges);
        EndCore();
    }
}

TEST_F(DynamicMiscBaseCommandsTest, DateAnswersTheYearFirstAndASetTimeGoesEverywhere)
{
    StartCore(4);
    const std::string answer = Ask("DATE?");
    const time_t now = std::time(nullptr);
    struct tm local = {};
    (void)localtime_r(&now, &local);
    const std::string start = "RA 0 DATE " + std::to_string(local.tm_year + 1900) + ",";
    EXPECT_EQ(start, answer.substr(0, start.size())) << answer;

    EXPECT_EQ("RA 0 TIME 1700000000", Ask("TIME 1700000000"));
    EXPECT_EQ((std::vector<int32_t>{1700000000}), StaticTimes());
    EXPECT_EQ((std::vector<std::string>{"f3 1700000000"}), Texts(moccaLog, 1));

    // A date is local time without daylight saving; read back through the same conversion it is the same.
    EXPECT_EQ("RA 0 DATE 2026,3,4,5,6,7", Ask("DATE 2026,3,4,5,6,7"));
    const std::vector<int32_t> times = StaticTimes();
    ASSERT_EQ(1u, times.size());
    const int64_t utc = 1772600767;  // 2026-03-04 05:06:07 UTC
    EXPECT_EQ(utc, times[0] + Clock::HostZoneOffsetSeconds());
}

TEST_F(DynamicMiscBaseCommandsTest, HostNeedsAModuleIdAndRemovesTheCoreAfterItsDelay)
{
    StartCore(7);
    const size_t timersBefore = timers.Timers().size();
    ExpectAnswers({
        {"~HOST \"P5107K:DEAAB1234\"", "RE 502 ~HOST \"P5107K:DEAAB1234\""},
        {"~HOST \"P5107:KDEAAB12345\"", "RE 502 ~HOST \"P5107:KDEAAB12345\""},
        {"~HOST \"P5107K:DEAAB12345\",-1", "RA 0 ~HOST \"P5107K:DEAAB12345\",-1"},
    });
    EXPECT_EQ(timersBefore, timers.Timers().size());
    ExpectAnswers({
        {"~HOST \"P5107K:DEAAB12345\",0", "RA 0 ~HOST \"P5107K:DEAAB12345\",0"},
        {"~HOST \"P5107K:DEAAB12345\"", "RA 0 ~HOST \"P5107K:DEAAB12345\""},
        {"~HOST \"P5107K:DEAAB12345\",4", "RA 0 ~HOST \"P5107K:DEAAB12345\",4"},
    });
    std::vector<uint32_t> waits;
    std::vector<ManualTimers::Timer> started = timers.Timers();
    started.erase(started.begin(), started.begin() + static_cast<long>(timersBefore));
    for (const ManualTimers::Timer& timer : started)
    {
        EXPECT_EQ(1, timer.repetition);
        EXPECT_FALSE(timer.killed);
        waits.push_back(timer.timeMs);
    }
    // Each starts a timer of its own; the core's end stops them all.
    EXPECT_EQ((std::vector<uint32_t>{500, 2000, 4000}), waits);
    StopCore();
    const std::vector<ManualTimers::Timer> after = timers.Timers();
    for (size_t i = timersBefore; i < after.size(); ++i)
        EXPECT_TRUE(after[i].killed);
}

TEST_F(DynamicMiscBaseCommandsTest, HostingReportsAChangedLimitToStaticMiscMain)
{
    StartCore(4);
    ExpectAnswers({
        {"~HOSTING?", "RA 0 ~HOSTING 3"},
        {"~HOSTING 5", "RA 0 ~HOSTING 5"},
        {"~HOSTING 5", "RA 0 ~HOSTING 5"},
        {"~HOSTING", "RA 0 ~HOSTING "},
        {"~HOSTING?", "RA 0 ~HOSTING 3"},
    });
    EXPECT_EQ((std::vector<std::string>{"cfg max slaves: 3 -> 5", "cfg max slaves: 5 -> 3"}),
              Texts(staticMiscMainLog, 2));
}

TEST_F(DynamicMiscBaseCommandsTest, AHostedSlaveCoreIsReportedAndGetsItsTimesOneAfterEachAnswer)
{
    StartCore(6);
    EXPECT_EQ((std::vector<std::string>{"add P5162K:DE12312345 used: 1/3"}),
              Texts(staticMiscMainLog, 1));
    EXPECT_EQ((std::vector<std::string>{"reg 0"}), Texts(proxyLog, 1));
    (void)StaticTimes();

    // Queued before the connection: the start's time, then two set ones.
    EXPECT_EQ("RA 0 TIME 16909060", Ask("TIME 16909060"));
    EXPECT_EQ("RA 0 TIME 5", Ask("TIME 5"));
    EXPECT_EQ(1u, proxyLog.total);
    ToMiscBase(new CanSlaveAppConSig());
    ToMiscBase(new CanSlaveAppConSig());
    ASSERT_TRUE(WaitUntil([&] { return proxyLog.total == 2; }));
    EXPECT_EQ("0/0:", proxyLog.Take()[0].substr(0, 4));
    ToMiscBase(new CanSlaveAppDataSig());
    EXPECT_EQ((std::vector<std::string>{"0/0:1 2 3 4"}), Texts(proxyLog, 3));
    ToMiscBase(new CanSlaveAppDataSig());
    EXPECT_EQ((std::vector<std::string>{"0/0:0 0 0 5"}), Texts(proxyLog, 4));
    // The answer to the last one empties the queue; a further answer acknowledges nothing.
    ToMiscBase(new CanSlaveAppDataSig());
    ToMiscBase(new CanSlaveAppDataSig());
    EXPECT_EQ("RA 0 TIME 6", Ask("TIME 6"));
    EXPECT_EQ((std::vector<std::string>{"0/0:0 0 0 6"}), Texts(proxyLog, 5));

    StopCore();
    EXPECT_EQ((std::vector<std::string>{"rem P5162K:DE12312345 used: 1/3"}),
              Texts(staticMiscMainLog, 2));
}

TEST_F(DynamicMiscBaseCommandsTest, BootCommandsStartTheSlavesFirmwareAfterTheirDelay)
{
    struct Case
    {
        int32_t coreType;
        const char* line;
        const char* answer;
        uint32_t waitMs;
        const char* message;
    };
    const Case cases[] = {
        {5, "BOOT:RSET", "RA 0 BOOT:RSET 2", 2000, "4/0:"},
        {6, "BOOT:RSET 3", "RA 0 BOOT:RSET 3", 3000, "4/1:"},
        {5, "BOOT:XFER 1", "RA 0 BOOT:XFER 1,1", 1000, "4/1:"},
        {6, "BOOT:XFER 1,0", "RA 0 BOOT:XFER 1,1", 1000, "4/0:"},
    };
    size_t received = 0;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.line);
        StartCore(each.coreType);
        // The proxy's registration.
        EXPECT_EQ((std::vector<std::string>{"reg 0"}), Texts(proxyLog, ++received));
        EXPECT_EQ(each.answer, Ask(each.line));
        ASSERT_EQ(each.waitMs, timers.Timers().back().timeMs);
        const ManualTimers::Timer timer = timers.Timers().back();
        ToMiscBase(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1));
        // Straight to the proxy, not behind the unanswered time in the queue.
        EXPECT_EQ((std::vector<std::string>{each.message}), Texts(proxyLog, ++received));
        EndCore();
    }
}

TEST_F(DynamicMiscBaseCommandsTest, ModuleModeFollowsThePlaceAmongTheCores)
{
    {
        StartCore(4);
        DynamicMiscBase second(3);
        EXPECT_EQ("RA 0 MOMO 1", Ask("MOMO?"));
        EndCore();
    }
    {
        DynamicMiscBase first(4);
        StartCore(3);
        EXPECT_EQ("RA 0 MOMO 2", Ask("MOMO?"));
        EndCore();
    }
    StartCore(6);
    EXPECT_EQ("RA 0 MOMO 3", Ask("MOMO?"));
    EndCore();
    StartCore(7);
    EXPECT_EQ("RA 0 MOMO 4", Ask("MOMO?"));
}

TEST_F(DynamicMiscBaseCommandsTest, LoadStateAnswers506UntilAnUpdaterReported)
{
    StartCore(4);
    EXPECT_EQ("RE 506 LOAD:STAT ", Ask("LOAD:STAT?"));
    ToMiscBase(new FwUpdateSig(3, 7));
    EXPECT_EQ("RA 0 LOAD:STAT 3,7", Ask("LOAD:STAT?"));
    ToMiscBase(new FwUpdateSig(0, 0));
    EXPECT_EQ("RA 0 LOAD:STAT 0,0", Ask("LOAD:STAT?"));
}
}  // namespace
