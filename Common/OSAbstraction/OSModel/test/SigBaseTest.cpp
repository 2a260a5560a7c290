/*
 * Verifies the common part of signals: header defaults and layout, cloning, consumer lookup, class
 * casts and the passing of ownership on sending. Layout checks compare the encoded body byte by
 * byte, and the sending tests use the test's own process or a pid without a process. Consumers are
 * held as handles that are looked up on use, which several tests rely on. Signals that are sent or
 * freed live on the heap, the others on the stack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "SignalType.h"
#include "SigBase.h"
#include "SigContainer.h"
#include "SigFast.h"
#include "SigSyncAck.h"
#include "SigTestSignals.h"
#include "SignalCodec.h"
#include "TickSignal.h"
#include "TimeOverSignal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Measures first and then writes into a buffer of exactly that size, so both passes of the signal
// must agree.
Bytes bodyOf(SigBase& signal)
{
    Bytes bytes(SignalCodec::measureBody(signal));
    EXPECT_TRUE(SignalCodec::writeBody(signal, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

TEST(SigBaseTest, NewSignalHasAnEmptyHeaderAndBelongsToItsMaker)
{
    int destroyed = 0;
    // The probe reports its destruction through this counter, which must therefore outlive it.
    SigBase* signal = new SigTestProbe(destroyed);
    EXPECT_EQ(signal->getSender(), 0);
    EXPECT_EQ(signal->getAddressee(), 0);
    EXPECT_EQ(signal->getConsumer(), nullptr);
    EXPECT_EQ(signal->getReplyConsumer(), nullptr);
    EXPECT_EQ(signal->getFlags(), 0);
    EXPECT_EQ(signal->getSyncWaiter(), 0);
    EXPECT_EQ(signal->getHolder(), signal);
    EXPECT_EQ(signal->getOwner(), OSUtil::GetCurrentPid());
    signal->free();
    EXPECT_EQ(destroyed, 1);
}

// The 21 bytes are sender, addressee, reply consumer, consumer and sync waiter with 4 bytes each,
// plus 1 byte of flags. The size pass adds them to the 100 already there, which gives 121.
TEST(SigBaseTest, HeaderIsTwentyOneBigEndianBytes)
{
    SigBase signal;
    signal.setSender(1);
    Bytes expected = {0x00, 0x00, 0x00, 0x01};
    expected.resize(SigBase::HEADER_SIZE, 0x00);
    EXPECT_EQ(bodyOf(signal), expected);

    uint8_t* cursor = nullptr;
    uint32_t remaining = 100;
    signal.SerializeData(SerializeBase::MODE_SIZE, cursor, remaining);
    EXPECT_EQ(remaining, 121u);
}

// The order is sender, addressee, reply consumer, consumer, flags, sync waiter. The two consumers
// travel as their handles, not as pointers, and the reply consumer comes first; swapping them
// would change the stream for every signal.
TEST(SigBaseTest, HeaderFieldsTravelInTheirOrder)
{
    SigTestConsumer reply;
    SigTestConsumer consumer;
    SigBase signal;
    signal.setSender(0x11223344);
    signal.setAddressee(static_cast<int32_t>(0x88888888u));
    signal.setReplyConsumer(&reply);
    signal.setConsumer(&consumer);
    signal.setFlags(SigBase::FLAG_SYNCHRONOUS);
    signal.setSyncWaiter(0x0A0B0C0D);

    Bytes expected = {0x11, 0x22, 0x33, 0x44, 0x88, 0x88, 0x88, 0x88};
    appendWord(expected, reply.getHandle());
    appendWord(expected, consumer.getHandle());
    expected.push_back(0x01);
    appendWord(expected, 0x0A0B0C0D);
    EXPECT_EQ(bodyOf(signal), expected);
}

TEST(SigBaseTest, CloneOfASynchronousSignalIsAnOrdinaryCopyForTheSameConsumers)
{
    SigTestConsumer reply;
    SigTestConsumer consumer;
    SigTestPayload original;
    fillTestPayload(original, &reply, &consumer);

    // signalCast passes a null on, so the check below covers both a failed clone and a clone of
    // the wrong class.
    SigTestPayload* copy = signalCast<SigTestPayload>(original.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &original);
    EXPECT_EQ(copy->getSender(), 0x01020304);
    EXPECT_EQ(copy->getAddressee(), 5);
    EXPECT_EQ(copy->getReplyConsumer(), &reply);
    EXPECT_EQ(copy->getConsumer(), &consumer);
    // The synchronous flag and the waiter are not copied, although sender, addressee and both
    // consumers are. The copy is its own holder and belongs to the caller, who has to free it.
    EXPECT_EQ(copy->getFlags() & SigBase::FLAG_SYNCHRONOUS, 0);
    EXPECT_EQ(copy->getSyncWaiter(), 0);
    EXPECT_EQ(copy->getHolder(), copy);
    EXPECT_EQ(copy->getOwner(), OSUtil::GetCurrentPid());
    EXPECT_EQ(copy->word, 0x1234);
    EXPECT_EQ(copy->number, -2);
    EXPECT_EQ(copy->text, "hi");
    EXPECT_TRUE(copy->flag);
    copy->free();
}

// For these classes clone answers null, so callers have to check the result before using it.
TEST(SigBaseTest, CloneOfAClassWithoutFactoryIsNone)
{
    SigBase base;
    SigTestNoFactory noFactory;
    TickSignal tick;
    TimeOverSignal timeOver(1, nullptr, 100, 1);
    for (SigBase* signal : std::vector<SigBase*>{&base, &noFactory, &tick, &timeOver}) {
        SCOPED_TRACE(signal->getType().getName());
        EXPECT_EQ(signal->clone(), nullptr);
    }
}

// Because the signal keeps handles, a destroyed consumer is found as null and not as a dangling
// pointer. The consumer made afterwards must not get the old handle, or the signal would reach an
// object it was never meant for. Handle 0 stands for no consumer.
TEST(SigBaseTest, ConsumerThatIsGoneIsNone)
{
    SigBase signal;
    {
        SigTestConsumer consumer;
        signal.setConsumer(&consumer);
        signal.setReplyConsumer(&consumer);
        EXPECT_EQ(signal.getConsumer(), &consumer);
    }
    EXPECT_EQ(signal.getConsumer(), nullptr);
    EXPECT_EQ(signal.getReplyConsumer(), nullptr);
    SigTestConsumer later;
    EXPECT_EQ(signal.getConsumer(), nullptr) << "a handle is not given again while in use or soon after";
    EXPECT_EQ(SigConsumer::fromHandle(0), nullptr);
    EXPECT_NE(later.getHandle(), 0u);
}

// A cast succeeds for the class itself and for its bases, so SigSyncAck and SigFast both pass as
// SigContainer. Casting down from the container or sideways between the two gives null, and so
// does a null input.
TEST(SigBaseTest, SignalCastFollowsTheClassChain)
{
    SigContainer container;
    SigSyncAck syncAck;
    SigFast fast;
    SigBase base;
    EXPECT_EQ(signalCast<SigContainer>(static_cast<SigBase*>(nullptr)), nullptr);
    EXPECT_EQ(signalCast<SigContainer>(static_cast<SigBase*>(&syncAck)), &syncAck);
    EXPECT_EQ(signalCast<SigContainer>(static_cast<SigBase*>(&fast)), &fast);
    EXPECT_EQ(signalCast<SigSyncAck>(static_cast<SigBase*>(&container)), nullptr);
    EXPECT_EQ(signalCast<SigSyncAck>(static_cast<SigBase*>(&fast)), nullptr);
    EXPECT_EQ(signalCast<SigBase>(static_cast<SigBase*>(&fast)), &fast);
    EXPECT_EQ(signalCast<SigContainer>(&base), nullptr);
    EXPECT_TRUE(base.isKindOf(SigBase::classId()));
    EXPECT_FALSE(base.isKindOf(SigContainer::CLASS_ID));
}

TEST(SigBaseTest, ReturnToSenderSwapsTheConsumersAndGoesBack)
{
    SigTestConsumer a;
    SigTestConsumer b;
    SigBase* signal = new SigBase();
    // With the own pid as sender the signal comes back to this test, which can then receive it.
    signal->setSender(OSUtil::GetCurrentPid());
    signal->setReplyConsumer(&a);
    signal->setConsumer(&b);
    signal->ReturnToSender();

    SigBase* received = OSUtil::Receive(nullptr, 1000);
    // The same object must arrive, not a copy. It was handed over when it was returned, and only
    // after receiving it may the test free it.
    ASSERT_EQ(received, signal);
    EXPECT_EQ(received->getConsumer(), &a);
    EXPECT_EQ(received->getReplyConsumer(), &b);
    EXPECT_EQ(received->getSender(), OSUtil::GetCurrentPid());
    EXPECT_EQ(received->getOwner(), OSUtil::GetCurrentPid());
    received->free();
}

// Send takes the signal over even if there is nobody to deliver it to, so the caller must not free
// it afterwards. The count of exactly 1 excludes both a leak and a double destruction.
TEST(SigBaseTest, SendToNoProcessFreesTheSignal)
{
    for (int32_t pid : {0, -1}) {
        int destroyed = 0;
        SigBase* signal = new SigTestProbe(destroyed);
        signal->Send(pid);
        EXPECT_EQ(destroyed, 1) << pid;
    }
}

}  // namespace
