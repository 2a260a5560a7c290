#include "CanSlaveAppDataSigPool.h"

#include "BusTestSupport.h"
#include "CanSlaveAppSig.h"
#include "FunctionProcess.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

namespace
{
struct Message
{
    uint8_t group;
    uint8_t command;
    std::vector<uint8_t> data;
    bool operator==(const Message&) const = default;
};

// Plays the bus's network management: keeps each message's bytes and hands the signal back to its client.
class ReturningBus : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        SignalHandle<> held(signal);
        auto* data = signalCast<CanSlaveAppDataSig>(signal);
        if (data == nullptr)
            return;
        std::vector<uint8_t> bytes(data->getDataLength());
        (void)data->copyData(bytes.data(), data->getDataLength());
        {
            std::lock_guard<std::mutex> guard(lock);
            sent.push_back({data->getGroup(), data->getCommand(), bytes});
        }
        if (data->ReturnToClient())
            (void)held.release();
    }
    std::vector<Message> Sent()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }

private:
    std::mutex lock;
    std::vector<Message> sent;
};
}  // namespace

// Signals handed back carry the next messages, each with its own group, command and bytes, a longer
// one too; the pool keeps no more than its size, and a message from the slave is not taken.
TEST(CanSlaveAppDataSigPool, SignalsHandedBackCarryTheNextMessagesUnchanged)
{
    ReturningBus bus;
    BusProcess busProcess(bus, "ReturningBus");
    const uint8_t duty[] = {0x73, 0x2C, 1};
    const uint8_t counters[] = {0, 0, 0, 7, 0, 0, 1, 2};
    const std::vector<Message> expected = {
        {130, 0, {0x73, 0x2C, 1}}, {131, 4, {0, 0, 0, 7, 0, 0, 1, 2}}, {130, 2, {}},
        {130, 0, {0x73, 0x2C, 1}}, {131, 4, {0, 0, 0, 7, 0, 0, 1, 2}},
    };
    FunctionProcess client("PoolClient", [&] {
        CanSlaveAppDataSigPool pool(2);
        pool.send(busProcess.pid, 130, 0, duty, sizeof duty);
        pool.send(busProcess.pid, 131, 4, counters, sizeof counters);
        pool.send(busProcess.pid, 130, 2, nullptr, 0);
        std::set<CanSlaveAppDataSig*> kept;
        for (int i = 0; i < 3; ++i)
        {
            CanSlaveAppDataSig* back = ReceiveSignal<CanSlaveAppDataSig>(20000).release();
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(OSUtil::GetCurrentPid(), back->clientPid);
            if (kept.size() < 2)
                kept.insert(back);
            EXPECT_TRUE(pool.takeBack(back));
        }
        EXPECT_EQ(2u, pool.inHand());

        // From the slave, or made by anyone else: the caller's.
        SignalHandle<CanSlaveAppDataSig> fromSlave(new CanSlaveAppDataSig(130, 1, nullptr, 0));
        fromSlave->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
        fromSlave->clientPid = OSUtil::GetCurrentPid();
        EXPECT_FALSE(pool.takeBack(fromSlave.get()));
        SignalHandle<CanSlaveAppDataSig> madeElsewhere(new CanSlaveAppDataSig(130, 0, nullptr, 0));
        EXPECT_FALSE(pool.takeBack(madeElsewhere.get()));

        // The two kept ones go out again: the three bytes into the one that held eight, the eight into
        // the one that held three.
        pool.send(busProcess.pid, 130, 0, duty, sizeof duty);
        pool.send(busProcess.pid, 131, 4, counters, sizeof counters);
        EXPECT_EQ(0u, pool.inHand());
        for (int i = 0; i < 2; ++i)
        {
            CanSlaveAppDataSig* back = ReceiveSignal<CanSlaveAppDataSig>(20000).release();
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(1u, kept.count(back));
            EXPECT_TRUE(pool.takeBack(back));
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return client.Finished(); }));
    EXPECT_EQ(expected, bus.Sent());
}
