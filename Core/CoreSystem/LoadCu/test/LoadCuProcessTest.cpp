#include "CanSlaveAppSig.h"
#include "CanSlaveUpdater.h"
#include "CloseCuSig.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "FwUpdateSig.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LoadCuProcess.h"
#include "LoadUnitTestCore.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "VeltoBibop.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr int32_t TAVOK_PID = 0x10000741;
constexpr uint32_t SOCKET = 0x201;

// The bus device's boot link: every exchange answers, or none does.
class DeviceBibop : public VeltoBibop
{
public:
    DeviceBibop() : VeltoBibop(0) {}
    bool transferMessage(uint8_t command, const uint8_t*, uint32_t, uint8_t*, uint32_t* answerLength) override
    {
        commands.push_back(command);
        *answerLength = 0;
        return answers;
    }
    std::atomic<bool> answers{true};
    std::vector<uint8_t> commands;
};

// A core with a Parser, the LOAD unit, a stand-in "DynamicMiscBase" that takes the updater's reports as
// "state,error" and a stand-in "CanSlaveProxy"; the test's thread plays "Tavok" and the controller.
class LoadCuProcessTest : public ::testing::Test
{
protected:
    LoadCuProcessTest() : block(OSUtil::CreateBlock("LoadCuTestBlock", 0, "", true))
    {
        reports.onSignal = [this](SigBase* signal) {
            if (auto* report = signalCast<FwUpdateSig>(signal))
            {
                std::lock_guard<std::mutex> guard(lock);
                reportTexts.push_back(std::to_string(report->GetState()) + "," + std::to_string(report->GetError()));
            }
            signal->free();
        };
        reportsPid = OSUtil::CreateProcess(&reports, "DynamicMiscBase", 8000, 20, block, 0);
        OSUtil::StartProcess(reportsPid);
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
    }
    ~LoadCuProcessTest() override
    {
        unit.reset();
        parser.reset();
        InBlock([&] {
            VersionInfo::Deinit();
            init->free();
            core.reset();
        });
        (void)OSUtil::KillProcess(reportsPid);  // another process, no time limit: never false
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
        EXPECT_TRUE(panics.Texts().empty());
    }

    void Start(bool local)
    {
        InBlock([&] {
            core = std::make_unique<CoreConfiguration>("LoadCuTestCore");
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            StartLoadUnit(block, TAVOK_PID, proxy.pid, local, init, parser, unit);
        });
        EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports(1));
    }
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("LoadCuTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // The reports once count of them came since the last call.
    std::vector<std::string> Reports(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return reportTexts.size() >= count;
        }));
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> taken;
        taken.swap(reportTexts);
        return taken;
    }
    bool Open() { return OpenLoadUnit(*unit, SOCKET, 1024); }
    void SendBuffer(const std::string& text, int32_t mark) { SendLoadData(*unit, SOCKET, text.data(), text.size(), mark); }
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        InBlock([&] {
            auto* instruction = new InstructionSignal(line);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer != nullptr)
                result = std::string(answer->isAccepted() != 0 ? "RA " : "RE ") +
                         std::to_string(answer->getReplyCode()) + " " + answer->getReplyText();
        });
        return result;
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    int32_t block;
    RecordingProcess reports;
    int32_t reportsPid = 0;
    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "LoadCuTestProxy"};
    std::mutex lock;
    std::vector<std::string> reportTexts;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<LoadCuProcess> unit;
};

TEST_F(LoadCuProcessTest, AnOpenedConnectionResetsTheUpdaterAndEachBufferIsConfirmedInOrder)
{
    Start(false);
    ASSERT_TRUE(Open());
    EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports(1));
    // Bytes outside a section are parsed and skipped by the slave updater.
    SendBuffer("first", 1);
    SendBuffer("second", 2);
    SendBuffer("third", 3);
    for (int32_t mark = 1; mark <= 3; ++mark)
    {
        SignalHandle<TavokSig> confirmed = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
        ASSERT_NE(nullptr, confirmed);
        EXPECT_EQ(TavokSig::KIND_DONE, confirmed->getKind());
        EXPECT_EQ(mark, confirmed->getCid());
    }
    auto* close = new CloseCuSig();
    close->setSid(SOCKET);
    OSUtil::Send(close, unit->GetPid());
    // Nothing more reached the updater: a reset now is the next report.
    EXPECT_EQ("RA 0 LOAD:RSET", Ask("LOAD:RSET"));
    EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports(1));
}

TEST_F(LoadCuProcessTest, ABufferIsConfirmedOnlyOnceTheUpdaterHasParsedIt)
{
    // The slave behind the stand-in proxy leaves the erase unanswered until the test answers it: the
    // updater is held inside the buffer.
    std::atomic<int32_t> erasing{0};
    proxyProcess.onSignal = [&](SigBase* signal) {
        if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            if (message->getCommand() == CanSlaveUpdater::COMMAND_ERASE)
                erasing = signal->getSender();
        }
        signal->free();
    };
    Start(false);
    ASSERT_TRUE(Open());
    EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports(1));
    SendBuffer("#RESIDENT,SUPER,START=0,LEN=400,REV=A.01.00,BLDN=0001,ERASE#", 1);
    ASSERT_TRUE(WaitUntil([&] { return erasing != 0; }));
    EXPECT_EQ((std::vector<std::string>{"1,0"}), Reports(1));
    EXPECT_EQ(nullptr, ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT));

    OSUtil::Send(new CanSlaveAppDataSig(CanSlaveUpdater::GROUP, CanSlaveUpdater::COMMAND_ERASE, new uint8_t[1]{0}, 1),
                 erasing);
    SignalHandle<TavokSig> confirmed = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, confirmed);
    EXPECT_EQ(TavokSig::KIND_DONE, confirmed->getKind());
    EXPECT_EQ(1, confirmed->getCid());
}

TEST_F(LoadCuProcessTest, TheBusDeviceCommandsAreRefusedOnAHostedSlaveCore)
{
    Start(false);
    EXPECT_EQ("RE 506 LOAD:BXFR", Ask("LOAD:BXFR"));
    EXPECT_EQ("RE 506 LOAD:BBID ", Ask("LOAD:BBID?"));
    EXPECT_EQ("RE 506 LOAD:BREV ", Ask("LOAD:BREV?"));
    EXPECT_EQ("RA 0 LOAD:~SUPER 2", Ask("LOAD:~SUPER 2"));
}

TEST_F(LoadCuProcessTest, TheBusDeviceCommandsOfTheModuleAnswer751WhenTheDeviceFails)
{
    DeviceBibop device;
    Start(true);
    EXPECT_EQ("RA 0 LOAD:BXFR", Ask("LOAD:BXFR"));
    EXPECT_EQ((std::vector<uint8_t>{LoadCuProcess::BOOT_TRANSFER_COMMAND}), device.commands);
    device.answers = false;
    EXPECT_EQ("RE 751 LOAD:BXFR", Ask("LOAD:BXFR"));
    EXPECT_EQ("RE 751 LOAD:BBID ", Ask("LOAD:BBID?"));
    EXPECT_EQ("RE 751 LOAD:BREV ", Ask("LOAD:BREV?"));
    unit.reset();
}
}  // namespace
