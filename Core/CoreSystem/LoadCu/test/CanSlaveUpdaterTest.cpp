#include "CanSlaveAppSig.h"
#include "CanSlaveUpdater.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "FwUpdateSig.h"
#include "FwUpdateSuperuserSig.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationSlaveSimple.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Texts taken by a stand-in, from its own thread; the test's thread takes them.
class TextLog
{
public:
    void Add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        texts.push_back(text);
    }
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

std::string Hex(const uint8_t* bytes, uint8_t length)
{
    std::string text;
    char digits[4];
    for (uint8_t i = 0; i < length; ++i)
    {
        (void)std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

// The slave behind the proxy: it answers every group-7 message with the status set for its command
// (none when the status is negative) and logs it as "erase <address>" or "write <address> <bytes>".
class SlaveStandIn
{
public:
    SlaveStandIn()
    {
        process.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t bytes[CanSlaveAppDataSig::MAX_DATA_LENGTH];
                const uint8_t length = message->copyData(bytes, sizeof bytes);
                const uint8_t command = message->getCommand();
                const std::string address = Hex(bytes, std::min<uint8_t>(length, 4));
                log.Add(command == CanSlaveUpdater::COMMAND_ERASE
                            ? "erase " + address
                            : "write " + address + " " + Hex(bytes + 4, static_cast<uint8_t>(length - 4)));
                const int status = command == CanSlaveUpdater::COMMAND_ERASE ? eraseStatus.load() : writeStatus.load();
                if (status >= 0)
                    OSUtil::Send(new CanSlaveAppDataSig(CanSlaveUpdater::GROUP, command,
                                                        new uint8_t[1]{static_cast<uint8_t>(status)}, 1),
                                 signal->getSender());
            }
            else if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
                log.Add("reg " + std::to_string(registration->getGroup()));
            else if (auto* probe = signalCast<ProbeSig>(signal))
                probed = probe->value;
            signal->free();
        };
    }
    // What the slave logged, once it has handled everything sent to it before.
    std::vector<std::string> Logged()
    {
        const int32_t probe = ++probes;
        OSUtil::Send(new ProbeSig(probe), scoped.pid);
        EXPECT_TRUE(WaitUntil([&] { return probed == probe; }));
        return log.Take();
    }

    std::atomic<int> eraseStatus{0};
    std::atomic<int> writeStatus{0};
    std::atomic<int32_t> probed{0};
    int32_t probes = 0;
    TextLog log;
    RecordingProcess process;
    ScopedProcess scoped{process, "UpdaterTestProxy"};
};

// The updater in a hosted slave core's block whose resident firmware runs (type "P5107K", target
// "XY1"); the test's thread feeds the image, a stand-in takes the reports as "state,error".
class CanSlaveUpdaterTest : public ::testing::Test
{
protected:
    CanSlaveUpdaterTest()
    {
        reports.onSignal = [this](SigBase* signal) {
            if (auto* report = signalCast<FwUpdateSig>(signal))
                reportLog.Add(std::to_string(report->GetState()) + "," + std::to_string(report->GetError()));
            signal->free();
        };
        block = OSUtil::CreateBlock("UpdaterTestBlock", 0, "UpdaterCore", true);
    }
    ~CanSlaveUpdaterTest() override
    {
        updater.reset();
        InBlock([&] {
            delete VersionInfo::RemoveImplementation();
            if (initSignal != nullptr)
                initSignal->free();
        });
        OSUtil::KillBlock(block);
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    // Makes the updater and runs its INIT phases up to lastPhase.
    void Start(int32_t lastPhase = 6, uint32_t answerWaitMs = CanSlaveUpdater::ANSWER_WAIT_MS)
    {
        InBlock([&] {
            slaveVersion = new VersionInfoImplementationSlaveSimple(true, "P5107K", "DEAAB12345");
            VersionInfo::AddImplementation(slaveVersion, 6);
            VersionInfo::SetBoardInfo("TARGET=XY1");
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("CanSlaveProxy", slave.scoped.pid);
            AppProcess::SetInitSignal(initSignal);
            updater = std::make_unique<CanSlaveUpdater>(reportsScoped.pid, answerWaitMs);
            AppProcess::SetInitSignal(nullptr);
            updater->Start();
            for (int32_t phase = 1; phase <= lastPhase; ++phase)
                runInitPhase(phase, initSignal);
        });
        EXPECT_EQ((std::vector<std::string>{"reg 7"}), slave.Logged());
        EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports());
    }
    void RunPhase(int32_t phase)
    {
        InBlock([&] { runInitPhase(phase, initSignal); });
    }
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("UpdaterTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    // Hands the image to the updater in pieces of the given sizes (the rest as one last piece), each
    // once the one before came back.
    void Feed(const std::string& image, const std::vector<size_t>& pieces = {})
    {
        size_t at = 0;
        size_t index = 0;
        while (at < image.size())
        {
            const size_t size = index < pieces.size() ? pieces[index++] : image.size() - at;
            OSUtil::Send(new FwUpdateDataSig(reinterpret_cast<const uint8_t*>(image.data()) + at,
                                             static_cast<uint16_t>(std::min(size, image.size() - at))),
                         updater->GetPid());
            ASSERT_NE(nullptr, ReceiveSignal<FwUpdateDataSig>(WAIT_UNTIL_BOUND_MS));
            at += size;
        }
    }
    // The reports so far, once everything sent to the updater before is handled: they went out before
    // the piece came back, so they reach the stand-in before a probe sent after.
    std::vector<std::string> Reports()
    {
        OSUtil::Send(new FwUpdateDataSig(nullptr, 0), updater->GetPid());
        EXPECT_NE(nullptr, ReceiveSignal<FwUpdateDataSig>(WAIT_UNTIL_BOUND_MS));
        const int32_t probe = ++probes;
        OSUtil::Send(new ProbeSig(probe), reportsScoped.pid);
        EXPECT_TRUE(WaitUntil([&] {
            for (const ReceivedSignal& each : reports.Received())
                if (each.classId == ProbeSig::CLASS_ID && each.value == probe)
                    return true;
            return false;
        }));
        return reportLog.Take();
    }

    static std::string Bytes(size_t count, uint8_t first = 0)
    {
        std::string bytes;
        for (size_t i = 0; i < count; ++i)
            bytes += static_cast<char>(first + i);
        return bytes;
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    SlaveStandIn slave;
    TextLog reportLog;
    RecordingProcess reports;
    ScopedProcess reportsScoped{reports, "UpdaterTestReports"};
    int32_t probes = 0;
    int32_t block = 0;
    InitSignal* initSignal = nullptr;
    VersionInfoImplementationSlaveSimple* slaveVersion = nullptr;
    std::unique_ptr<CanSlaveUpdater> updater;
};

const std::string MAIN_HEADER = "#MAIN,TYPE=P5107K,START=1000,LEN=14,REV=B.02.00,BLDN=0042,ERASE,WRITE,SIGNATURE#";

TEST_F(CanSlaveUpdaterTest, AnImageIsErasedAndWrittenInGroupsWhereverItsPiecesSplit)
{
    Start();
    const std::string image = MAIN_HEADER + Bytes(20) + "#END#";
    const std::vector<std::vector<size_t>> splits = {
        {},
        std::vector<size_t>(image.size(), 1),
        {MAIN_HEADER.size() + 3, 5},
        {10, MAIN_HEADER.size() - 10 + 12, 1},
        {MAIN_HEADER.size() - 1, 1, 19},
    };
    for (const std::vector<size_t>& split : splits)
    {
        SCOPED_TRACE(split.size());
        Feed(image, split);
        EXPECT_EQ((std::vector<std::string>{"erase 00001000", "write 00001000 0001020304050607",
                                            "write 00001008 08090A0B0C0D0E0F", "write 00001010 10111213FFFFFFFF"}),
                  slave.Logged());
        EXPECT_EQ((std::vector<std::string>{"1,0", "2,0", "0,0"}), Reports());
    }
    // The main firmware is present again with the version of the image.
    EXPECT_TRUE(slaveVersion->IsMainAvailable());
    InBlock([] {
        EXPECT_EQ("B.02.00", VersionInfo::GetOtherRevision());
        EXPECT_EQ("0042", VersionInfo::GetOtherBuildNo());
    });
}

TEST_F(CanSlaveUpdaterTest, AnEraseCoversEverySectorTheSectionTouches)
{
    Start();
    Feed("#BOOT,TARGET=XY1,START=3FF,LEN=402,REV=A,BLDN=1,ERASE#");
    EXPECT_EQ((std::vector<std::string>{"erase 00000000", "erase 00000400", "erase 00000800"}), slave.Logged());
    // A section without payload: what follows up to the next "#" is skipped.
    Feed("skipped bytes");
    EXPECT_TRUE(slave.Logged().empty());
    EXPECT_EQ((std::vector<std::string>{"1,0"}), Reports());
}

TEST_F(CanSlaveUpdaterTest, ARefusedSectionReportsItsErrorAndTheRestWaitsForAReset)
{
    struct Case
    {
        const char* header;
        const char* report;
    };
    const Case cases[] = {
        {"#MAIN,START=0,LEN=8,REV=A,BLDN=1,WRITE#", "4,1"},
        {"#RESIDENT,TARGET=XY1,START=0,LEN=8,REV=A,BLDN=1,WRITE#", "4,5"},
        {"#MAIN,TARGET=AB2,TYPE=P5107K,START=0,LEN=8,REV=A,BLDN=1,WRITE#", "4,7"},
        {"#MAIN,TYPE=P5999K,START=0,LEN=8,REV=A,BLDN=1,WRITE#", "4,7"},
        {"#MAIN,TYPE=P5107K,START=0,REV=A,BLDN=1,WRITE#", "4,1"},
        {"#MAIN,TYPE=P5107K,START=0,LEN=8,REV=A,BLDN=1#", "4,1"},
        {"#BOOT,START=0,LEN=8,REV=A,BLDN=1,WRITE#", "4,1"},
    };
    Start();
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.header);
        Feed(std::string(each.header) + Bytes(8) + MAIN_HEADER);
        EXPECT_TRUE(slave.Logged().empty());
        EXPECT_EQ((std::vector<std::string>{each.report}), Reports());
        OSUtil::Send(new FwUpdateResetSig(), updater->GetPid());
        EXPECT_EQ((std::vector<std::string>{"0,0"}), Reports());
    }
    // With the superuser level 1 the target and type are not checked.
    OSUtil::Send(new FwUpdateSuperuserSig(1), updater->GetPid());
    Feed("#MAIN,START=8,LEN=8,REV=A,BLDN=1,WRITE#" + Bytes(8));
    EXPECT_EQ((std::vector<std::string>{"write 00000008 0001020304050607"}), slave.Logged());
    EXPECT_EQ((std::vector<std::string>{"2,0"}), Reports());
}

TEST_F(CanSlaveUpdaterTest, ASectionBeforeTheSlaveIsActiveIsRefused)
{
    Start(4);
    Feed(MAIN_HEADER + Bytes(20));
    EXPECT_EQ((std::vector<std::string>{"4,10"}), Reports());
    RunPhase(5);
    OSUtil::Send(new FwUpdateResetSig(), updater->GetPid());
    Feed(MAIN_HEADER + Bytes(20));
    EXPECT_EQ((std::vector<std::string>{"0,0", "1,0", "2,0", "0,0"}), Reports());
}

TEST_F(CanSlaveUpdaterTest, AFailedWriteOrEraseEndsTheImageAndLeavesTheFirmwareAbsent)
{
    Start();
    slave.writeStatus = 3;
    Feed(MAIN_HEADER + Bytes(20) + MAIN_HEADER);
    EXPECT_EQ((std::vector<std::string>{"erase 00001000", "write 00001000 0001020304050607"}), slave.Logged());
    EXPECT_EQ((std::vector<std::string>{"1,0", "2,0", "4,4"}), Reports());
    EXPECT_FALSE(slaveVersion->IsMainAvailable());

    OSUtil::Send(new FwUpdateResetSig(), updater->GetPid());
    slave.eraseStatus = 1;
    Feed(MAIN_HEADER + Bytes(20));
    EXPECT_EQ((std::vector<std::string>{"erase 00001000"}), slave.Logged());
    EXPECT_EQ((std::vector<std::string>{"0,0", "1,0", "4,3"}), Reports());
}

TEST_F(CanSlaveUpdaterTest, ASlaveThatDoesNotAnswerFailsTheErase)
{
    Start(6, 20);
    slave.eraseStatus = -1;
    Feed(MAIN_HEADER + Bytes(20));
    EXPECT_EQ((std::vector<std::string>{"erase 00001000"}), slave.Logged());
    EXPECT_EQ((std::vector<std::string>{"1,0", "4,3"}), Reports());
    // Its late answer, and one with an unknown command, are dropped.
    OSUtil::Send(new CanSlaveAppDataSig(CanSlaveUpdater::GROUP, 0, new uint8_t[1]{0}, 1), updater->GetPid());
    OSUtil::Send(new CanSlaveAppDataSig(CanSlaveUpdater::GROUP, 9, new uint8_t[1]{0}, 1), updater->GetPid());
    EXPECT_TRUE(Reports().empty());
}
}  // namespace
