#include "VersionInfoImplementationSlaves.h"

#include "AppProcess.h"
#include "CanSlaveAppSig.h"
#include "CoreManagementCanSlaveSignals.h"
#include "InitSignal.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "OSUtilBlock.h"
#include "OSUtilHunt.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const SLAVE_TYPE = "P5101K";
const char* const SLAVE_SERIAL = "DE12312345";

// The CAN-slave administration as far as the slave's version information asks it.
class AdminStandIn : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* query = signalCast<CanSlaveInterfaceRevisionQuerySig>(signal))
        {
            query->setFwRevision(revision);
            query->setOptions("OPT");
            query->ReturnToSender();
            return;
        }
        SignalHandle<> dropped(signal);
    }

    // The revision the slave announced; set before the version information asks.
    std::string revision = "A.01.02";
};

// The slave's proxy: confirms the connection when asked to, answers reads from its table (the first
// readsAnswered of them), keeps the data of every write and host id and leaves writes unanswered.
class ProxyStandIn : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        SignalHandle<> held(signal);
        if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
        {
            if (connects)
                OSUtil::Send(new CanSlaveAppConSig, registration->getPid());
            return;
        }
        auto* message = signalCast<CanSlaveAppDataSig>(signal);
        if (message == nullptr || message->getGroup() != VersionInfoImplementationSlaves::GROUP)
            return;
        std::vector<uint8_t> data(message->getDataLength());
        message->copyData(data.data(), message->getDataLength());
        std::lock_guard<std::mutex> guard(lock);
        if (message->getCommand() == VersionInfoImplementationSlaves::READ_VALUE)
        {
            if (readsAnswered-- > 0)
                Answer(message->getSender(), VersionInfoImplementationSlaves::READ_VALUE, answers[data.at(0)]);
            return;
        }
        received.push_back({message->getCommand(), std::string(data.begin(), data.end())});
    }

    // Sends data as a message from the slave to pid, the proxy's pid as sender.
    void Answer(int32_t pid, uint8_t command, const std::string& data, uint32_t channel =
                                                                          CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL)
    {
        auto* bytes = new uint8_t[data.size()];
        std::memcpy(bytes, data.data(), data.size());
        auto* answer = new CanSlaveAppDataSig(VersionInfoImplementationSlaves::GROUP, command, bytes,
                                              static_cast<uint8_t>(data.size()));
        answer->channel = channel;
        OSUtil::SendAs(answer, pid, ownPid);
    }

    struct Received
    {
        uint8_t command;
        std::string data;
        bool operator==(const Received& other) const { return command == other.command && data == other.data; }
    };
    std::vector<Received> Writes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }

    std::atomic<bool> connects{true};
    int readsAnswered = 100;
    std::map<uint8_t, std::string> answers;
    int32_t ownPid = 0;

private:
    std::mutex lock;
    std::vector<Received> received;
};

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

// A hosted slave core's block with the stand-ins; the core's phases are run one by one.
class SlaveVersionTest : public ::testing::Test
{
protected:
    SlaveVersionTest()
        : block(OSUtil::CreateBlock("SlaveVersionBlock", 0, "", true)),
          admin(std::make_unique<BusProcess>(adminOwner, "CanSlaveAdmin")), proxy(proxyOwner, "CanSlaveProxy")
    {
        proxyOwner.ownPid = proxy.pid;
        VersionInfoImplementationSlaves::SetTimeouts(3000, 50, 3000);
    }
    ~SlaveVersionTest() override
    {
        if (signal != nullptr)
            InBlock([] { VersionInfoExtended::Destroy(); });
        VersionInfoImplementationSlaves::ResetTimeouts();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess process("SlaveVersionRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    // Makes the core's version information as its core object does, with the proxy in the directory.
    void Create(int32_t coreType)
    {
        InBlock([&] {
            signal.reset(new InitSignal(block, 1));
            AppProcess::SetInitSignal(signal.get());
            VersionInfoExtended::Create(coreType, std::string(SLAVE_TYPE) + "_" + SLAVE_SERIAL, SLAVE_TYPE,
                                        SLAVE_SERIAL);
            AppProcess::SetInitSignal(nullptr);
            signal->setPid("CanSlaveProxy", proxy.pid);
        });
    }
    void RunPhases(int32_t first, int32_t last)
    {
        InBlock([&] {
            InitSignal* running = signal.release();
            for (int32_t phase = first; phase <= last && running != nullptr; ++phase)
                InitBaseSignal::runPhaseOf(phase, running);
            signal.reset(running);
        });
    }
    VersionInfoImplementationSlaves& Slave()
    {
        VersionInfoImplementationSlaves* slave = nullptr;
        InBlock([&] { slave = static_cast<VersionInfoImplementationSlaves*>(VersionInfo::GetImplementation()); });
        return *slave;
    }
    // The process "VersionInfoSlave" has handled everything sent to it before: a command from the
    // proxy, dropped with its line, comes after it.
    void AfterEverythingSent(FileSystemForcedLines& lines)
    {
        int32_t pid = 0;
        InBlock([&] { ASSERT_TRUE(OSUtil::Hunt("VersionInfoSlave", 0, &pid, nullptr)); });
        proxyOwner.Answer(pid, 0, Bytes({0}), CanSlaveAppDataSig::HOST_TO_SLAVE_CHANNEL);
        EXPECT_TRUE(WaitUntil([&] {
            for (const std::string& line : lines.Get())
                if (line == "unexpected command")
                    return true;
            return false;
        }));
    }

    PanicRecorder panics;
    int32_t block;
    AdminStandIn adminOwner;
    ProxyStandIn proxyOwner;
    std::unique_ptr<BusProcess> admin;
    BusProcess proxy;
    SignalHandle<InitSignal> signal;
};
}  // namespace

TEST_F(SlaveVersionTest, ValuesComeFromTheSlaveAndChangesGoBackOneAtATime)
{
    proxyOwner.answers = {
        {0, Bytes({0, 'B', '.', '0', '1', '.', '0', '2', 0})},
        {1, Bytes({1, '0', '0', '4', '2'})},  // no zero byte: the data's end ends the text
        {9, Bytes({9, 1})},
        {12, Bytes({12}) + "TARGET=SLAVE,OPTION=X" + Bytes({0, 'x', 'y'})},
        {14, Bytes({14, 1})},
        {15, Bytes({15, 0})},
    };
    Create(6);
    EXPECT_EQ("A.01.02", Slave().getInterfaceRevision());
    EXPECT_EQ("OPT", Slave().getOptions());
    RunPhases(1, 3);
    InBlock([] { VersionInfo::GetRevision(); });
    EXPECT_EQ(std::vector<std::string>{"too early"}, panics.Texts());

    RunPhases(4, 6);
    EXPECT_TRUE(Slave().isConnected());
    EXPECT_TRUE(Slave().isLoaded());
    InBlock([] {
        EXPECT_EQ("B.01.02", VersionInfo::GetRevision());
        EXPECT_EQ("0042", VersionInfo::GetBuildNo());
        EXPECT_EQ("", VersionInfo::GetOtherRevision());  // answered empty
        EXPECT_TRUE(VersionInfo::GetColdStart());
        EXPECT_EQ("X", VersionInfo::GetOptions());
        EXPECT_EQ("P5101K", VersionInfo::GetType());
        EXPECT_EQ(SLAVE_SERIAL, VersionInfo::GetSerialNumber());
        // A slave of the main firmware takes its identity as the last one.
        EXPECT_EQ(SLAVE_SERIAL, VersionInfo::GetLastSerialNumber());
        EXPECT_EQ("P5101K", VersionInfo::GetLastType());
    });
    EXPECT_TRUE(Slave().IsMainAvailable());
    EXPECT_FALSE(Slave().IsResidentAvailable());

    FileSystemForcedLines lines;
    InBlock([] {
        VersionInfo::SetBuildDate("Mon 06/19/2017");
        VersionInfo::SetColdStart(false);
    });
    AfterEverythingSent(lines);
    const ProxyStandIn::Received first{0, Bytes({6}) + "Mon 06/19/2017" + Bytes({0})};
    const ProxyStandIn::Received second{0, Bytes({9, 0, 0})};
    ASSERT_TRUE(WaitUntil([&] { return !proxyOwner.Writes().empty(); }));
    EXPECT_EQ(std::vector<ProxyStandIn::Received>{first}, proxyOwner.Writes());
    int32_t pid = 0;
    InBlock([&] { ASSERT_TRUE(OSUtil::Hunt("VersionInfoSlave", 0, &pid, nullptr)); });
    proxyOwner.Answer(pid, 0, Bytes({6}));
    ASSERT_TRUE(WaitUntil([&] { return proxyOwner.Writes().size() == 2; }));
    EXPECT_EQ((std::vector<ProxyStandIn::Received>{first, second}), proxyOwner.Writes());

    // The host id goes straight to the proxy, most significant byte first.
    InBlock([] { VersionInfoExtended::SetHostID("P5101K", "QX12312345"); });
    ASSERT_TRUE(WaitUntil([&] { return proxyOwner.Writes().size() == 3; }));
    const uint32_t id = VersionInfo::MakeUniqueId("P5101K", "QX12312345");
    EXPECT_EQ(1101012345u, id);
    EXPECT_EQ((ProxyStandIn::Received{2, Bytes({static_cast<int>(id >> 24), static_cast<int>((id >> 16) & 0xff),
                                                static_cast<int>((id >> 8) & 0xff), static_cast<int>(id & 0xff)})}),
              proxyOwner.Writes().back());
    EXPECT_EQ(1u, panics.Texts().size());
}

TEST_F(SlaveVersionTest, ASlaveThatStopsAnsweringKeepsItsDefaultsFromThere)
{
    proxyOwner.answers = {{0, Bytes({0, 'B', '.', '0', '1', 0})}, {1, Bytes({1, '0', '0', '0', '7', 0})}};
    proxyOwner.readsAnswered = 2;
    VersionInfoImplementationSlaves::SetTimeouts(3000, 50, 50);
    Create(5);
    RunPhases(1, 6);
    EXPECT_TRUE(Slave().isLoaded());
    InBlock([] {
        // A resident slave: its running revision is the resident one, which kept its default.
        EXPECT_TRUE(VersionInfo::IsResident());
        EXPECT_EQ("U.00.00", VersionInfo::GetRevision());
        EXPECT_EQ("B.01", VersionInfo::GetOtherRevision());
        EXPECT_EQ("0007", VersionInfo::GetOtherBuildNo());
        EXPECT_EQ("TARGET=SLAVE", VersionInfo::GetBoardInfo());
        EXPECT_EQ("P5101K-R", VersionInfo::GetType());
        EXPECT_EQ("", VersionInfo::GetLastSerialNumber());
    });
    EXPECT_TRUE(panics.Texts().empty());
}

// The connection wait of INIT phase 4 is five receives, whatever the first of them brings: a notice
// queued since the registration does not cut it short.
TEST_F(SlaveVersionTest, TheConnectionWaitMakesItsFiveReceivesAfterAnEarlyNotice)
{
    constexpr int32_t CONNECT_WAIT_MS = 80;
    VersionInfoImplementationSlaves::SetTimeouts(3000, CONNECT_WAIT_MS, 3000);
    Create(6);
    RunPhases(1, 3);
    const auto begin = std::chrono::steady_clock::now();
    RunPhases(4, 4);
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(Slave().isConnected());
    EXPECT_TRUE(Slave().isLoaded());
    // The first receive takes the queued notice at once; the other four each wait their time out.
    EXPECT_GE(waited, std::chrono::milliseconds(4 * CONNECT_WAIT_MS));
    RunPhases(5, 6);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(SlaveVersionTest, WithoutConnectionNothingIsReadOrWritten)
{
    proxyOwner.connects = false;
    Create(6);
    RunPhases(1, 6);
    EXPECT_FALSE(Slave().isConnected());
    EXPECT_TRUE(Slave().isLoaded());
    FileSystemForcedLines lines;
    InBlock([] {
        EXPECT_EQ("U.00.00", VersionInfo::GetRevision());
        EXPECT_EQ("0000", VersionInfo::GetBuildNo());
        VersionInfo::SetBuildDate("dropped");
    });
    AfterEverythingSent(lines);
    EXPECT_TRUE(proxyOwner.Writes().empty());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(SlaveVersionTest, WithoutAdministrationTheRevisionStaysUnknown)
{
    admin.reset();
    Create(6);
    EXPECT_EQ(std::vector<std::string>{"CanSlaveAdmin not found"}, panics.Texts());
    EXPECT_EQ("", Slave().getInterfaceRevision());
    RunPhases(1, 6);
    EXPECT_TRUE(Slave().isLoaded());
}

// The revision the slave announced for its hosting is its core's version text, known from the
// implementation's making on; the core's revision is the text's second half.
TEST_F(SlaveVersionTest, TheAnnouncedRevisionIsTheCoreVersionText)
{
    const struct
    {
        const char* announced;
        const char* coreRevision;
    } cases[] = {{"009.01-001.02", "001.02"}, {"001.01-001.01", "001.01"}, {"009.01", ""}, {"", ""}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.announced);
        adminOwner.revision = each.announced;
        Create(6);
        InBlock([&] {
            EXPECT_EQ(each.announced, VersionInfo::GetCoreVersionString());
            EXPECT_EQ(each.coreRevision, VersionInfo::GetCoreRevision());
            VersionInfoExtended::Destroy();
        });
        signal.reset();
    }
    EXPECT_TRUE(panics.Texts().empty());
}
