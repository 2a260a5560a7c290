/*
 * Checks how application data signals are packed into payload bytes and read back, who owns their
 * data buffer, and what happens to lengths that do not fit. A payload is the group, the command
 * and then the data, so a signal's length is its data length plus two. Most tests handle bare
 * signals in the test thread and free them by hand. The last one runs peers and a caller as
 * processes, because a reply is sent to the pid of its asker.
 */
#include "CanSlaveAppSig.h"

#include "BusTestSupport.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Returns a new[] array that the signal built from it takes over. Values count up from first and
// wrap past 255: with first 7, byte 252 is 3.
uint8_t* Bytes(uint8_t count, uint8_t first)
{
    auto* bytes = new uint8_t[count > 0 ? count : 1];
    for (uint8_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
} // namespace

TEST(CanSlaveAppSig, RoundTripKeepsEveryByteForAllLengths)
{
    // 253 is the longest data, since group and command bring the length to 255.
    for (uint8_t count : {uint8_t{0}, uint8_t{1}, uint8_t{253}})
    {
        auto* out = new CanSlaveAppDataSig(5, 2, Bytes(count, 7), count);
        EXPECT_EQ(CanSlaveAppDataSig::HOST_TO_SLAVE_CHANNEL, out->channel);
        ASSERT_EQ(count + 2, out->length);
        std::vector<uint8_t> payload(out->length);
        out->CopyOutboundData(payload.data());

        auto* in = new CanSlaveAppDataSig;
        // The length has to be set before the copy, which derives the data count from it: 255
        // gives 253.
        in->length = out->length;
        in->CopyInboundData(payload.data());
        EXPECT_EQ(5, in->getGroup());
        EXPECT_EQ(2, in->getCommand());
        ASSERT_EQ(count, in->getDataLength());
        std::vector<uint8_t> data(count + 1, 0);
        // The limit of 255 exceeds every count here, so the result is what the signal holds, not
        // the limit.
        EXPECT_EQ(count, in->copyData(data.data(), 255));
        for (uint8_t i = 0; i < count; ++i)
            EXPECT_EQ(static_cast<uint8_t>(7 + i), data[i]);
        out->free();
        in->free();
    }
}

TEST(CanSlaveAppSig, CopyDataStopsAtTheMaximumAndTakeDataEmptiesTheSignal)
{
    auto* sig = new CanSlaveAppDataSig(1, 1, Bytes(10, 0), 10);
    uint8_t few[3] = {};
    EXPECT_EQ(3, sig->copyData(few, 3));
    EXPECT_EQ(2, few[2]);
    // Ownership moves to the test, which must delete the array itself; the length falls back to
    // the two bytes of group and command.
    uint8_t* taken = sig->takeData();
    EXPECT_EQ(0, sig->getDataLength());
    EXPECT_EQ(2, sig->length);
    EXPECT_EQ(0, sig->copyData(few, 3));
    sig->free();  // frees nothing now
    EXPECT_EQ(9, taken[9]);
    delete[] taken;
}

TEST(CanSlaveAppSig, BadLengthsAreRefused)
{
    PanicRecorder panics;
    // 254 data bytes would make a length of 256, one past the limit, so the signal is left without
    // data.
    auto* tooBig = new CanSlaveAppDataSig(1, 1, Bytes(254, 0), 254);
    EXPECT_EQ(std::vector<std::string>{"Create Sig: data length too big"}, panics.Texts());
    EXPECT_EQ(0, tooBig->getDataLength());
    EXPECT_EQ(2, tooBig->length);
    // Refilled with too many bytes, a signal carries none.
    const std::vector<uint8_t> many(254, 3);
    tooBig->refill(2, 3, many.data(), 254);
    EXPECT_EQ(2u, panics.Texts().size());
    EXPECT_EQ(2, tooBig->getGroup());
    EXPECT_EQ(0, tooBig->getDataLength());
    EXPECT_EQ(2, tooBig->length);
    tooBig->free();

    // A payload shorter than group and command leaves the signal empty; one whose data length does not
    // fit the length byte is dropped whole instead of being cut.
    std::vector<uint8_t> payload(300, 0x5A);
    // 1 is less than group and command need, and 256 is the first length past the longest
    // accepted, 255.
    for (uint16_t length : {uint16_t{1}, uint16_t{256}, uint16_t{300}})
    {
        auto* in = new CanSlaveAppDataSig;
        in->length = length;
        in->CopyInboundData(payload.data());
        // The payload is all 0x5A, so a zero group shows that nothing was read from it.
        EXPECT_EQ(0, in->getGroup()) << length;
        EXPECT_EQ(0, in->getDataLength()) << length;
        in->free();
    }
    auto* longest = new CanSlaveAppDataSig;
    longest->length = 255;
    longest->CopyInboundData(payload.data());
    EXPECT_EQ(253, longest->getDataLength());
    longest->free();
}

TEST(CanSlaveAppSig, RegistrationDefaults)
{
    auto* reg = new CanSlaveAppRegSig;
    EXPECT_EQ(0, reg->getGroup());
    EXPECT_EQ(-1, reg->getPid());
    reg->free();
    // A pid wider than 16 bits must come back uncut.
    reg = new CanSlaveAppRegSig(0x10012, 5);
    EXPECT_EQ(5, reg->getGroup());
    EXPECT_EQ(0x10012, reg->getPid());
    reg->free();
}

namespace
{
// Answers a data signal with a connection notice first, then a data signal of the next command.
class AnsweringPeer : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        SignalHandle<> held(signal);
        if (auto* data = signalCast<CanSlaveAppDataSig>(signal))
        {
            // The notice goes first so that the waiting caller has to pass over it to reach the
            // data signal.
            OSUtil::Send(new CanSlaveAppConSig, data->getSender());
            OSUtil::Send(new CanSlaveAppDataSig(data->getGroup(), data->getCommand() + 1, nullptr, 0),
                         data->getSender());
        }
    }
};

// Takes every signal and answers none.
class SilentPeer : public RunnableObject
{
public:
    // The handle frees the signal, and the sender's wait runs into its time-out.
    void sigHandler(SigBase* signal) override { SignalHandle<> dropped(signal); }
};
}  // namespace

TEST(CanSlaveAppSig, SendAndWaitReplyAnswersTheNextDataSignalAndLeavesTheRestQueued)
{
    AnsweringPeer answering;
    SilentPeer silent;
    BusProcess answeringPeer(answering, "AnsweringPeer");
    BusProcess silentPeer(silent, "SilentPeer");
    FunctionProcess caller("ReplyCaller", [&] {
        SignalHandle<CanSlaveAppDataSig> reply(CanSlaveAppDataSig::sendAndWaitReply(
            new CanSlaveAppDataSig(5, 1, nullptr, 0), answeringPeer.pid, OSUtil::RECEIVE_WAIT_FOREVER));
        ASSERT_NE(nullptr, reply);
        EXPECT_EQ(5, reply->getGroup());
        EXPECT_EQ(2, reply->getCommand());
        EXPECT_EQ(answeringPeer.pid, reply->getSender());
        // The notice that came first is still there for the caller's handler.
        EXPECT_NE(nullptr, ReceiveSignal<CanSlaveAppConSig>(OSUtil::RECEIVE_NO_WAIT));
        // No answer within the time: nothing.
        EXPECT_EQ(nullptr, CanSlaveAppDataSig::sendAndWaitReply(new CanSlaveAppDataSig(5, 1, nullptr, 0),
                                                                silentPeer.pid, 20));
    });
    EXPECT_TRUE(WaitUntil([&] { return caller.Finished(); }));
}
