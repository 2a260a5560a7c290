/*
 * Tests the proxy that turns EEPROM tag jobs into messages to a slave board. RunJob sends a job
 * from a process of its own, the proxy sends requests to the ScriptedSlave registered for the
 * block, and the slave's policy decides what comes back. The tests then compare the job's result
 * and buffer with the requests the slave recorded. A block has to be registered before its jobs
 * can succeed.
 */
#include "CanSlaveAppSig.h"
#include "EETagDriverProxy.h"
#include "EETagDriverProxyRegSig.h"
#include "EETagJobSig.h"
#include "EETagMessage.h"
#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
// The slave's answer to a request (command, bytes); none: no answer.
using Policy = std::function<std::optional<Bytes>(uint8_t, const Bytes&)>;

constexpr int32_t BLOCK = 41;

// A READ answer of 55 bytes whose data area holds the address's low byte plus the offset.
std::optional<Bytes> Serve(uint8_t command, const Bytes& request)
{
    uint8_t data[EETagMessage::DATA_BYTES];
    // With address 64 the bytes are 64, 65 and so on up to 95, so a test can tell from a value
    // which chunk it came from and at which offset.
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<uint8_t>(request[19] + i);
    return EETagMessage::Reply(request.data(), request.size(), 1, command == 1 ? data : nullptr);
}

// A slave board: it records the requests and registrations it gets and answers by its policy.
class ScriptedSlave
{
public:
    explicit ScriptedSlave(Policy policy)
        : policy(std::move(policy)), process("EETagSlave", [this] { Run(); })
    {
    }
    // Run sees the flag at its next turn, at most about 10 ms later when no signal arrives,
    // because its receive has a time limit.
    ~ScriptedSlave() { done = true; }

    int32_t Pid() const { return process.Pid(); }
    std::vector<Bytes> Requests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }
    int Registrations() const { return registrations; }

private:
    void Run()
    {
        while (!done)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, 10));
            if (signalCast<CanSlaveAppRegSig>(signal.get()) != nullptr)
                ++registrations;
            auto* request = signalCast<CanSlaveAppDataSig>(signal.get());
            if (request == nullptr)
                continue;
            Bytes bytes(request->getDataLength());
            (void)request->copyData(bytes.data(), request->getDataLength());
            {
                // The test's thread reads the list through Requests while this process adds to it.
                // The lock is released before the policy runs, so a slow policy does not hold up
                // the reader.
                std::lock_guard<std::mutex> guard(lock);
                requests.push_back(bytes);
            }
            if (const std::optional<Bytes> reply = policy(request->getCommand(), bytes))
                Answer(request->getCommand(), *reply, request->getSender());
        }
    }
    static void Answer(uint8_t command, const Bytes& reply, int32_t to)
    {
        // The array goes to the signal with its length, and nothing here frees it.
        auto* data = new uint8_t[reply.size()];
        std::copy(reply.begin(), reply.end(), data);
        OSUtil::Send(new CanSlaveAppDataSig(EETagMessage::GROUP, command, data, static_cast<uint8_t>(reply.size())), to);
    }

    Policy policy;
    std::mutex lock;
    std::vector<Bytes> requests;
    std::atomic<int> registrations{0};
    std::atomic<bool> done{false};
    // Declared last: the process starts when the members Run uses exist, and it is destroyed
    // before they are.
    FunctionProcess process;
};

class EETagDriverProxyTest : public ::testing::Test
{
protected:
    EETagDriverProxyTest() { proxy.Start(); }

    void RegisterBlock(int32_t slavePid, int32_t block = BLOCK)
    {
        OSUtil::Send(new EETagDriverProxyRegSig(block, slavePid, EETagDriverProxyRegSig::COMMAND_REGISTER),
                     proxy.GetPid());
    }
    // The result of one job of the tag "Tag" in the block, sent from a process of its own.
    int32_t RunJob(int32_t job, uint8_t* data = nullptr, int32_t length = 0, int32_t address = 0, int32_t block = BLOCK)
    {
        // Stays -1 when no answer comes, a value that none of the tests expects, so a lost job
        // cannot pass for a failed one.
        int32_t result = -1;
        FunctionProcess sender("EETagJobSender", [&] {
            auto* signal = new EETagJobSig(block, "Tag");
            signal->setJob(job);
            signal->setData(data);
            signal->setLength(length);
            signal->setAddress(address);
            signal->setEepromType(1);
            OSUtil::Send(signal, proxy.GetPid());
            // The wait is three times the proxy's own time limit, so that the proxy gives up on a
            // silent slave before the sender gives up on the proxy.
            SignalHandle<EETagJobSig> answer = ReceiveSignal<EETagJobSig>(3 * EETagDriverProxy::REPLY_TIMEOUT_MS);
            if (answer != nullptr)
                result = answer->getResult();
        });
        EXPECT_TRUE(WaitUntil([&] { return sender.Finished(); }));
        return result;
    }

    PanicRecorder panics;
    EETagDriverProxy proxy;
};

// The address and length fields of a request.
std::pair<int, int> Chunk(const Bytes& request) { return {request[18] << 8 | request[19], request[20] << 8 | request[21]}; }
}  // namespace

TEST_F(EETagDriverProxyTest, ReadsAndWritesGoInChunksOf32BytesToTheBlocksSlave)
{
    ScriptedSlave slave(Serve);
    RegisterBlock(slave.Pid());
    // The same block and slave once more; the count of registrations at the end of the test shows
    // that the slave heard of it once.
    RegisterBlock(slave.Pid());
    EXPECT_EQ(618, RunJob(2, nullptr, 0, 0, BLOCK + 1)) << "a block nobody registered";
    uint8_t buffer[70] = {};
    // 70 bytes from address 32 split into 32 at 32, 32 at 64 and the remaining 6 at 96. The
    // preceding job for the unknown block must not have reached this slave, or there would be a
    // fourth request.
    EXPECT_EQ(0, RunJob(1, buffer, 70, 32));
    std::vector<Bytes> requests = slave.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{32, 32}, {64, 32}, {96, 6}}),
              (std::vector<std::pair<int, int>>{Chunk(requests[0]), Chunk(requests[1]), Chunk(requests[2])}));
    // A read request is the 23 byte header alone; a write request below has the 32 byte data area
    // behind it and so 55 bytes.
    EXPECT_EQ(23u, requests[0].size());
    EXPECT_EQ(32 + 31, buffer[31]);
    EXPECT_EQ(64, buffer[32]);
    // The last chunk brings a full data area, of which the job takes 6 bytes: offset 5 from
    // address 96 gives 101.
    EXPECT_EQ(96 + 5, buffer[69]);

    uint8_t block[40] = {};
    block[33] = 0x99;
    EXPECT_EQ(0, RunJob(0, block, 40, 128));
    requests = slave.Requests();
    ASSERT_EQ(5u, requests.size());
    EXPECT_EQ(55u, requests[3].size());
    EXPECT_EQ((std::pair<int, int>{160, 8}), Chunk(requests[4]));
    // Byte 33 of the buffer is offset 1 of the second chunk, and the data area starts at byte 23
    // of the request.
    EXPECT_EQ(0x99, requests[4][23 + 1]);
    EXPECT_EQ(1, slave.Registrations()) << "a second registration of a block only counts";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(EETagDriverProxyTest, AFailedOrMalformedAnswerEndsTheJobWith618)
{
    const auto withLength = [](size_t length, uint8_t result) {
        return [=](uint8_t, const Bytes& request) -> std::optional<Bytes> {
            // The reply repeats the header of its request, so the proxy takes it as the answer,
            // and length or result alone make it fail. The resize pads with zeros: 23 bytes become
            // 55 with an empty data area.
            Bytes reply = EETagMessage::Reply(request.data(), request.size(), result, nullptr);
            reply.resize(length);
            return reply;
        };
    };
    const struct
    {
        const char* what;
        // Job 0 is a write, 1 a read, 2 a deactivation and 3 an activation. A good answer has 55
        // bytes for a read and 23 for the others, with result 1.
        int32_t job;
        Policy policy;
    } cases[] = {
        {"a write answered with 55 bytes", 0, withLength(55, 1)},
        {"a write that failed", 0, withLength(23, 0)},
        {"a read answered with success but no data", 1, withLength(23, 1)},
        {"a read answered with 30 bytes", 1, withLength(30, 1)},
        {"a read that failed", 1, withLength(55, 0)},
        {"a deactivation answered with 55 bytes", 2, withLength(55, 1)},
        {"an activation that failed", 3, withLength(23, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedSlave slave(c.policy);
        RegisterBlock(slave.Pid());
        uint8_t buffer[8] = {};
        EXPECT_EQ(618, RunJob(c.job, buffer, sizeof buffer));
        // Without this the next round's registration would only count, and the block would keep
        // the slave that ends with this round.
        OSUtil::Send(new EETagDriverProxyRegSig(BLOCK, 0, EETagDriverProxyRegSig::COMMAND_UNREGISTER), proxy.GetPid());
    }
    // The block has no slave at this point, so 615 instead of 618 also shows that the job number
    // is checked before the slave is looked up.
    EXPECT_EQ(615, RunJob(4)) << "no such job";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(EETagDriverProxyTest, ASilentSlaveFailsTheJobAfter5000MsAndItsLateAnswerIsDropped)
{
    // Declared before the slave, whose policy refers to it, so that it outlives the slave's
    // process.
    std::optional<Bytes> held;
    ScriptedSlave slave([&](uint8_t command, const Bytes& request) -> std::optional<Bytes> {
        if (!held)
        {
            held = Serve(command, request);
            return std::nullopt;
        }
        // The late answer of the first request comes first; the proxy must wait on for its own.
        auto* late = new uint8_t[held->size()];
        std::copy(held->begin(), held->end(), late);
        OSUtil::Send(new CanSlaveAppDataSig(EETagMessage::GROUP, 2, late, static_cast<uint8_t>(held->size())),
                     proxy.GetPid());
        Bytes reply = *Serve(command, request);
        // Byte 22 is the result. The late answer reports success and this one failure, so the
        // job's result tells which of the two the proxy took.
        reply[22] = 0;
        return reply;
    });
    RegisterBlock(slave.Pid());
    EXPECT_EQ(618, RunJob(2, nullptr, 0, 0));
    uint8_t buffer[4] = {};
    // Address 1 makes this request differ from the first one at byte 19; the proxy can tell the
    // late answer by its repeated header.
    EXPECT_EQ(618, RunJob(3, buffer, 0, 1)) << "the answer of its own request reports failure";
    // One request for each job: the proxy does not repeat a request that got no answer.
    EXPECT_EQ(2u, slave.Requests().size());
}
