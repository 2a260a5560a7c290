#include "CanSlaveAppSig.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "RFTagDriverProxy.h"
#include "RFTagDriverProxyRegSig.h"
#include "RFTagDriverSimul.h"
#include "RFTagJobSig.h"
#include "RFTagMessage.h"
#include "ScriptedSlave.h"
#include "SignalHandle.h"
#include "TagBytes.h"
#include "TraceFunction.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TraceProbeTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The simulated reader and the proxy, with the reader playing the slave board of the block "RFSlaveBlk"
// (directory "RFSlaveDir").
class RFTagDriverTest : public ::testing::Test
{
protected:
    RFTagDriverTest()
    {
        driver.Start();
        proxy.Start();
    }
    ~RFTagDriverTest() override { OSUtil::KillBlock(block); }

    RFTagJobSig* Job(int32_t job, const std::string& name, int32_t address = 0, int32_t length = 0, uint8_t* data = nullptr)
    {
        auto* signal = new RFTagJobSig(block, name);
        signal->setJob(job);
        signal->setProtocolIndex(0);
        signal->setAntenna(0);
        signal->setAddress(address);
        signal->setLength(length);
        signal->setData(data);
        return signal;
    }
    // The job's answer from the process pid: its result, and the job in answer when asked for.
    int32_t Run(RFTagJobSig* job, int32_t pid, RFTagJobSig* answer = nullptr)
    {
        int32_t result = -1;
        FunctionProcess asker("RFTagHandlerStandIn", [&] {
            SigBase* sent = job;
            ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(sent, pid, nullptr, 20000));
            auto* back = signalCast<RFTagJobSig>(sent);
            result = back->getResult();
            if (answer != nullptr)
            {
                answer->setId(back->getId());
                answer->setPresent(back->getPresent());
                answer->setProtocolIndex(back->getProtocolIndex());
            }
            sent->free();
        }, block);
        EXPECT_TRUE(WaitUntil([&] { return asker.Finished(); }));
        return result;
    }
    // The reader's answer to a slave message, sent from a process of the test.
    Bytes Ask(uint8_t command, const Bytes& request)
    {
        Bytes reply;
        FunctionProcess asker("RFTagProxyStandIn", [&] {
            auto* data = new uint8_t[request.size()];
            std::copy(request.begin(), request.end(), data);
            SignalHandle<CanSlaveAppDataSig> answer(CanSlaveAppDataSig::sendAndWaitReply(
                new CanSlaveAppDataSig(RFTagMessage::GROUP, command, data, static_cast<uint8_t>(request.size())),
                driver.GetPid(), 5000));
            if (answer == nullptr)
                return;
            EXPECT_EQ(command, answer->getCommand());
            reply.resize(answer->getDataLength());
            (void)answer->copyData(reply.data(), answer->getDataLength());
        });
        EXPECT_TRUE(WaitUntil([&] { return asker.Finished(); }));
        return reply;
    }
    void RegisterBlock(int32_t command)
    {
        FunctionProcess registrar("RFTagRegistrar", [&] {
            OSUtil::Send(new RFTagDriverProxyRegSig(block, driver.GetPid(), command), proxy.GetPid());
        });
        EXPECT_TRUE(WaitUntil([&] { return registrar.Finished(); }));
    }
    static std::string HostFile(const std::string& name)
    {
        return FileSystem::FullPath(FileSystem::RAM, "RFSlaveDir_" + name + ".rftag");
    }
    static Bytes File(const std::string& name)
    {
        std::ifstream in(HostFile(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("RFSlaveBlk", 0, "RFSlaveDir", true);
    RFTagDriverSimul driver;
    RFTagDriverProxy proxy;
};
}  // namespace

TEST_F(RFTagDriverTest, TheReaderKeepsTheTransponderInItsFileAndRefusesWhatTheFileDoesNotHold)
{
    uint8_t buffer[96] = {};
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_READ, "Col", 0, 16, buffer), driver.GetPid())) << "before the first ACT";
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_WRITE, "Col", 0, 16, buffer), driver.GetPid()));
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_ACT, "Col"), driver.GetPid()));
    EXPECT_EQ(Bytes(96, 0x55), File("Col"));
    uint8_t block5[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_WRITE, "Col", 5, 16, block5), driver.GetPid()));
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_READ, "Col", 5, 16, buffer), driver.GetPid()));
    EXPECT_TRUE(std::equal(block5, block5 + 16, buffer));
    // Beyond the file's end: traced, and the job fails.
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_WRITE, "Col", 6, 16, block5), driver.GetPid()));
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_READ, "Col", 1, 96, buffer), driver.GetPid()));
    EXPECT_EQ(96u, File("Col").size());
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_ACT, "Col"), driver.GetPid()));
    EXPECT_EQ(1, File("Col")[80]) << "an ACT leaves an existing file as it is";
    RFTagJobSig poll(block, "Col");
    auto* job = Job(RFTagJobSig::JOB_POLL, "Col");
    job->setId(0xA1B2C3);
    EXPECT_EQ(0, Run(job, driver.GetPid(), &poll));
    EXPECT_EQ(1, poll.getPresent());
    EXPECT_EQ(0xA1B2C3u, poll.getId());
    EXPECT_EQ(615, Run(Job(RFTagJobSig::JOB_WAIT, "Col"), driver.GetPid()));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(RFTagMessageTest, TheLongFormCarriesADataAreaOf96BytesAtMost)
{
    RFTagJobSig job(0, "Col");
    Bytes data(200);
    for (size_t at = 0; at < data.size(); ++at)
        data[at] = static_cast<uint8_t>(at + 1);
    const struct
    {
        size_t count;
        size_t area;
        size_t length;
    } cases[] = {
        {0, 0, 27}, {16, 16, 43}, {20, 16, 43}, {96, 96, 123}, {200, 97, 123}, {200, SIZE_MAX, 123},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " bytes in an area of " + std::to_string(c.area));
        const Bytes message = RFTagMessage::EncodeLong(job, static_cast<uint16_t>(c.count), data.data(), c.count, c.area);
        ASSERT_EQ(c.length, message.size());
        EXPECT_EQ("Col", std::string(reinterpret_cast<const char*>(message.data())));
        EXPECT_TRUE(std::equal(message.begin() + RFTagMessage::LONG_LENGTH, message.end(), data.begin()));
    }
}

TEST_F(RFTagDriverTest, ASlaveMessageThatIsShortTooLongOrNamesNoPlainTagFailsAndTouchesNoFile)
{
    auto message = [&](const std::string& name, uint16_t length, size_t area = 0) {
        RFTagJobSig job(block, name);
        job.setProtocolIndex(0);
        return RFTagMessage::EncodeLong(job, length, nullptr, 0, area);
    };
    Bytes shortMessage = message("Col", 0);
    shortMessage.resize(20);
    Bytes otherBlock = message("Col", 0);
    TagBytes::PutBigEndian(&otherBlock[10], 0x7FFF0000, 4);
    const struct
    {
        const char* what;
        uint8_t command;
        Bytes request;
        size_t replyLength;
    } cases[] = {
        {"a short message", 3, shortMessage, 27},
        {"a write without its data area", 0, message("Col", 16), 27},
        {"a write above 16 bytes", 0, message("Col", 17, 16), 27},
        {"a read above 96 bytes", 1, message("Col", 97), 123},
        {"an activation with too much init data", 3, message("Col", 97, 96), 27},
        {"a name with a path", 3, message("../Col", 0), 27},
        {"a name with a slash", 3, message("a/b", 0), 27},
        {"an empty name", 3, message("", 0), 27},
        {"a block without information", 3, otherBlock, 27},
        {"an unknown command", 9, message("Col", 0), 27},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes reply = Ask(c.command, c.request);
        ASSERT_EQ(c.replyLength, reply.size());
        EXPECT_EQ(0, reply[26]);
    }
    EXPECT_TRUE(FileSystem::listDirectory(FileSystem::RAM, "", "*").empty());
    const Bytes poll = Ask(5, Bytes{0, 0, 0, 7, 1, 1, 0, 0});
    EXPECT_EQ((Bytes{0, 0, 0, 7, 1, 1, 8, 1}), poll) << "the simulated slave always finds the transponder";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RFTagDriverTest, TheProxyServesARegisteredBlockThroughTheSlaveUntilItsLastTagIsGone)
{
    uint8_t buffer[96] = {};
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_ACT, "Col"), proxy.GetPid())) << "no slave for the block";
    RegisterBlock(RFTagDriverProxyRegSig::COMMAND_REGISTER);
    RegisterBlock(RFTagDriverProxyRegSig::COMMAND_REGISTER);
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_ACT, "Col"), proxy.GetPid()));
    uint8_t data[16] = {9, 8, 7};
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_WRITE, "Col", 2, 16, data), proxy.GetPid()));
    std::fill(buffer, buffer + 96, 0xEE);
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_READ, "Col", 2, 3, buffer), proxy.GetPid()));
    EXPECT_EQ((Bytes{9, 8, 7, 0xEE}), Bytes(buffer, buffer + 4)) << "no more than was asked for";
    EXPECT_EQ(624, Run(Job(RFTagJobSig::JOB_READ, "Col", 6, 16, buffer), proxy.GetPid())) << "the slave's failure";
    RFTagJobSig found(block, "Col");
    auto* poll = Job(RFTagJobSig::JOB_POLL, "Col");
    poll->setId(0x42);
    EXPECT_EQ(0, Run(poll, proxy.GetPid(), &found));
    EXPECT_EQ(1, found.getPresent());
    EXPECT_EQ(0x42u, found.getId());
    RegisterBlock(RFTagDriverProxyRegSig::COMMAND_UNREGISTER);
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_DEACT, "Col"), proxy.GetPid())) << "the second tag keeps the block";
    RegisterBlock(RFTagDriverProxyRegSig::COMMAND_UNREGISTER);
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_DEACT, "Col"), proxy.GetPid()));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(RFTagSimulTypeTest, TheShellStoresATypeBelow3)
{
    EXPECT_EQ(3u, RFTagDriverSimul::SimulType());
    const struct
    {
        const char* line;
        int result;
        uint32_t stored;
    } cases[] = {{"RfTagSimulType(1)", TraceFunction::SUCCESS, 1},  {"RfTagSimulType(3)", TraceFunction::SUCCESS, 1},
                 {"RfTagSimulType(0)", TraceFunction::SUCCESS, 0},  {"RfTagSimulType(2)", TraceFunction::SUCCESS, 2},
                 {"RfTagSimulType()", TraceFunction::PARAMETER_ERROR, 2}, {"RfTagSimulType(x)", TraceFunction::PARAMETER_ERROR, 2}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, CallShell(c.line)) << c.line;
        EXPECT_EQ(c.stored, RFTagDriverSimul::SimulType()) << c.line;
    }
}

TEST_F(RFTagDriverTest, TheProxyTakesNoMoreOfAReadReplyThanItAskedForAndEndsAJobWithoutAnswerWith618)
{
    ScriptedSlave slave(RFTagMessage::GROUP, [](uint8_t command, const Bytes& request) -> std::optional<Bytes> {
        if (command == RFTagJobSig::JOB_DEACT)
            return std::nullopt;
        Bytes reply(command == RFTagJobSig::JOB_READ ? RFTagMessage::DATA_LENGTH : RFTagMessage::LONG_LENGTH, 0x77);
        std::copy_n(request.begin(), RFTagMessage::RESULT_OFFSET, reply.begin());
        reply[RFTagMessage::RESULT_OFFSET] = 1;
        TagBytes::PutBigEndian(&reply[RFTagMessage::LENGTH_OFFSET], 200, 2);  // more than it asked for or holds
        return reply;
    });
    FunctionProcess registrar("RFTagRegistrar", [&] {
        OSUtil::Send(new RFTagDriverProxyRegSig(block, slave.Pid(), RFTagDriverProxyRegSig::COMMAND_REGISTER), proxy.GetPid());
    });
    EXPECT_TRUE(WaitUntil([&] { return registrar.Finished(); }));
    uint8_t buffer[40] = {};
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_READ, "Col", 0, 32, buffer), proxy.GetPid()));
    EXPECT_EQ(Bytes(32, 0x77), Bytes(buffer, buffer + 32));
    EXPECT_EQ(Bytes(8, 0), Bytes(buffer + 32, buffer + 40));
    EXPECT_EQ(618, Run(Job(RFTagJobSig::JOB_DEACT, "Col"), proxy.GetPid())) << "no answer within 5000 ms";
    EXPECT_EQ(0, Run(Job(RFTagJobSig::JOB_WRITE, "Col", 0, 16, buffer), proxy.GetPid())) << "the proxy is free again";
    EXPECT_EQ(1, slave.Registrations());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(RFTagProxyTraceTest, AnAnswerOutsideAnExchangeIsTracedWithItsCommandAndDropped)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("RFProxyTraceBlk", 0, "", true);
    {
        TraceBlockOutput output(block, "RFProxyTraceBlk");
        output.Run([] { TraceServer::ExecuteCommand("set TagRfidProxy stream level 1"); });
        std::unique_ptr<RFTagDriverProxy> proxy;
        output.Run([&] {
            proxy = std::make_unique<RFTagDriverProxy>();
            proxy->Start();
        });
        const std::vector<std::string> lines = output.RunAndCollect([&] {
            OSUtil::Send(new CanSlaveAppDataSig(RFTagMessage::GROUP, 1, new uint8_t[27](), 27), proxy->GetPid());
            // Its answer comes after the late reply's work.
            SigBase* job = new RFTagJobSig(block, "Col");
            signalCast<RFTagJobSig>(job)->setJob(9);
            EXPECT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(job, proxy->GetPid(), nullptr, 5000));
            EXPECT_EQ(615, signalCast<RFTagJobSig>(job)->getResult());
            job->free();
        });
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                      return line.ends_with("TagRfidProxy, reply for timed-out job, cmd = 1");
                  }));
        output.Run([&] { proxy.reset(); });
    }
    OSUtil::KillBlock(block);
    EXPECT_TRUE(panics.Texts().empty());
}
