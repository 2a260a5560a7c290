/*
 * Checks SignalCodec byte by byte: writing signals, reading them back and refusing streams that
 * are cut off, too long, of an unknown class or nested too deeply. A whole stream is a class id
 * followed by the body, and the body is the header followed by the fields. Consumers travel as
 * handles that are looked up again on reading. The Origin given to a read decides whether sender,
 * consumers, flags and waiter are kept or cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SignalType.h"
#include "SigContainer.h"
#include "SigProcessCtrl.h"
#include "SigTestSignals.h"
#include "SignalCodec.h"
#include "TickSignal.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes streamOf(SigBase& signal)
{
    // The buffer gets exactly the measured size, so a measure() that is too small shows up as a
    // failed write.
    Bytes bytes(SignalCodec::measure(signal));
    EXPECT_TRUE(SignalCodec::write(signal, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

std::string cannotCreate(uint32_t classId)
{
    return "Cannot create signal, classID " + std::to_string(classId) + " is unknown!";
}

// The stream of a SigTestPayload filled by fillTestPayload; the consumer words are given.
Bytes payloadStream(uint32_t replyConsumer, uint32_t consumer)
{
    // Class id 0x3E9 is 1001, then come sender and addressee. After the two consumer words follow
    // the flag byte, waiter 6, word 0x1234, -2 as FF FF FF FE, "hi" with its closing zero, and
    // true. That makes 4 bytes of class id, 21 of header and 10 of fields, 35 in all.
    Bytes bytes = {0x00, 0x00, 0x03, 0xE9, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x05};
    appendWord(bytes, replyConsumer);
    appendWord(bytes, consumer);
    bytes.insert(bytes.end(), {0x01, 0x00, 0x00, 0x00, 0x06, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 'h', 'i', 0x00, 0x01});
    return bytes;
}

class SignalCodecTest : public ::testing::Test {
protected:
    SignalCodecTest()
    {
        fillTestPayload(payload, &reply, &consumer);
    }

    // The consumers are declared before payload so that they outlive it, and their handles stay
    // valid throughout a test.
    SigTestConsumer reply;
    SigTestConsumer consumer;
    SigTestPayload payload;
};

TEST_F(SignalCodecTest, WholeStreamIsClassIdHeaderAndFields)
{
    EXPECT_EQ(streamOf(payload), payloadStream(reply.getHandle(), consumer.getHandle()));
    EXPECT_EQ(SignalCodec::measure(payload), SignalCodec::measureBody(payload) + 4);
}

TEST_F(SignalCodecTest, StreamOfTheProgramKeepsConsumersSenderAndWaiter)
{
    const Bytes bytes = streamOf(payload);
    std::string error;
    SigTestPayload* read = signalCast<SigTestPayload>(
        SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Program, &error));
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->getSender(), 0x01020304);
    EXPECT_EQ(read->getAddressee(), 5);
    EXPECT_EQ(read->getReplyConsumer(), &reply);
    EXPECT_EQ(read->getConsumer(), &consumer);
    EXPECT_EQ(read->getFlags(), SigBase::FLAG_SYNCHRONOUS);
    EXPECT_EQ(read->getSyncWaiter(), 6);
    EXPECT_EQ(read->word, 0x1234);
    EXPECT_EQ(read->number, -2);
    EXPECT_EQ(read->text, "hi");
    EXPECT_TRUE(read->flag);
    read->free();
}

TEST_F(SignalCodecTest, StreamFromOutsideNamesNoConsumerSenderOrWaiter)
{
    // Another program's consumer words may equal live handles of this one.
    const Bytes bytes = payloadStream(reply.getHandle(), consumer.getHandle());
    // The handles in these bytes are live, so a plain lookup would find both consumers. Null
    // pointers therefore prove that the origin was respected. The addressee and the signal's own
    // fields are kept.
    SigTestPayload* read = signalCast<SigTestPayload>(
        SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getSender(), 0);
    EXPECT_EQ(read->getAddressee(), 5);
    EXPECT_EQ(read->getReplyConsumer(), nullptr);
    EXPECT_EQ(read->getConsumer(), nullptr);
    EXPECT_EQ(read->getFlags(), 0);
    EXPECT_EQ(read->getSyncWaiter(), 0);
    EXPECT_EQ(read->text, "hi");
    read->free();
}

TEST_F(SignalCodecTest, StreamFromOutsideClearsTheWordsOfSignalsInsideSignalFields)
{
    SigTestHolder holder;
    holder.setConsumer(&consumer);
    holder.inner = payload.clone();
    // clone() drops the synchronous flag and the waiter. They are set again so that the stream has
    // something to clear in the inner signal.
    signalCast<SigTestPayload>(holder.inner)->setFlags(SigBase::FLAG_SYNCHRONOUS);
    signalCast<SigTestPayload>(holder.inner)->setSyncWaiter(6);
    const Bytes bytes = streamOf(holder);

    SigTestHolder* read = signalCast<SigTestHolder>(
        SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getConsumer(), nullptr);
    SigTestPayload* inner = signalCast<SigTestPayload>(read->inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getSender(), 0);
    EXPECT_EQ(inner->getReplyConsumer(), nullptr);
    EXPECT_EQ(inner->getConsumer(), nullptr);
    EXPECT_EQ(inner->getFlags(), 0);
    EXPECT_EQ(inner->getSyncWaiter(), 0);
    EXPECT_EQ(inner->text, "hi");
    read->free();

    // The setting ends with the read: the next stream of the program keeps its words.
    SigTestHolder* again = signalCast<SigTestHolder>(
        SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Program));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getConsumer(), &consumer);
    EXPECT_EQ(signalCast<SigTestPayload>(again->inner)->getConsumer(), &consumer);
    again->free();
}

TEST_F(SignalCodecTest, StaleConsumerHandleInAStreamNamesNone)
{
    Bytes bytes;
    {
        // This consumer is gone before the stream is read. Its handle must then lead to null and
        // not to the old address, while the reply consumer, which still lives, is found.
        SigTestConsumer gone;
        payload.setConsumer(&gone);
        bytes = streamOf(payload);
    }
    SigBase* read = SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Program);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getConsumer(), nullptr);
    EXPECT_EQ(read->getReplyConsumer(), &reply);
    read->free();
}

TEST_F(SignalCodecTest, TruncatedStreamIsRefusedAtEveryLength)
{
    const Bytes bytes = streamOf(payload);
    // Lengths 0 to 34 of the 35 bytes are tried. Below 4 the class id itself is incomplete, so the
    // message cannot name a class.
    for (uint32_t length = 0; length < bytes.size(); ++length) {
        std::string error;
        EXPECT_EQ(SignalCodec::read(bytes.data(), length, SignalCodec::Origin::Outside, &error), nullptr) << length;
        EXPECT_EQ(error, length < 4 ? "Cannot read signal: stream too short!"
                                    : "Cannot read signal, classID 1001: stream too short!")
            << length;
    }
}

TEST_F(SignalCodecTest, TooLongStreamIsRefused)
{
    Bytes bytes = streamOf(payload);
    // One spare byte is enough for a refusal. readFront() is the call that accepts bytes behind
    // the signal.
    bytes.push_back(0x00);
    std::string error;
    EXPECT_EQ(SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside, &error),
              nullptr);
    EXPECT_EQ(error, "Cannot read signal, classID 1001: stream too long!");
}

TEST_F(SignalCodecTest, StreamOfAClassThatCannotBeMadeIsRefused)
{
    const struct {
        uint32_t classId;
    } cases[] = {{999}, {SigTestNoFactory::CLASS_ID}, {TickSignal::classId()}, {0xFFFFFFFFu}};
    // An unregistered id, two registered classes without factory and the largest id get the same
    // message: what counts is whether an object can be made.
    for (const auto& c : cases) {
        Bytes bytes;
        appendWord(bytes, c.classId);
        // A full zeroed header follows the id, so the class is the reason for the refusal and not
        // the length.
        bytes.resize(4 + SigBase::HEADER_SIZE, 0x00);
        std::string error;
        EXPECT_EQ(SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside,
                                    &error),
                  nullptr);
        EXPECT_EQ(error, cannotCreate(c.classId));
        EXPECT_EQ(SignalCodec::readBody(c.classId, bytes.data() + 4, SigBase::HEADER_SIZE, SignalCodec::Origin::Program,
                                        &error),
                  nullptr);
        EXPECT_EQ(error, cannotCreate(c.classId));
    }
}

TEST_F(SignalCodecTest, SignalFieldConsumesExactlyItsBytes)
{
    SigTestHolder holder;
    holder.inner = payload.clone();
    holder.trailer = 0xCAFEBABE;
    const Bytes bytes = streamOf(holder);

    Bytes expected = {0x00, 0x00, 0x03, 0xEA};
    expected.resize(4 + SigBase::HEADER_SIZE, 0x00);
    const Bytes inner = payloadStream(reply.getHandle(), consumer.getHandle());
    expected.insert(expected.end(), inner.begin(), inner.end());
    // Within the inner stream, 4 bytes of class id and four header words come first, which puts
    // the flag byte at 20. The waiter takes 21 to 24, and its low byte, the 6, is at 24.
    expected[4 + SigBase::HEADER_SIZE + 20] = 0x00;  // a clone is not sent synchronously
    expected[4 + SigBase::HEADER_SIZE + 21 + 3] = 0x00;
    // The trailer directly behind the inner signal shows a field that takes too many or too few
    // bytes, since the word would then be read from the wrong place.
    appendWord(expected, 0xCAFEBABE);
    EXPECT_EQ(bytes, expected);

    SigTestHolder* read = signalCast<SigTestHolder>(
        SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Program));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->trailer, 0xCAFEBABEu);
    SigTestPayload* readInner = signalCast<SigTestPayload>(read->inner);
    ASSERT_NE(readInner, nullptr);
    EXPECT_EQ(readInner->text, "hi");
    read->free();
}

TEST_F(SignalCodecTest, UnknownClassInsideASignalFieldRefusesTheWholeSignal)
{
    Bytes bytes = {0x00, 0x00, 0x03, 0xEA};
    bytes.resize(4 + SigBase::HEADER_SIZE, 0x00);
    appendWord(bytes, 999);
    // Room for the inner header and the trailer is added, so that length is not what fails. The
    // message names the inner id 999, not the holder's 1002.
    bytes.resize(bytes.size() + SigBase::HEADER_SIZE + 4, 0x00);
    std::string error;
    EXPECT_EQ(SignalCodec::read(bytes.data(), static_cast<uint32_t>(bytes.size()), SignalCodec::Origin::Outside, &error),
              nullptr);
    EXPECT_EQ(error, cannotCreate(999));
}

TEST_F(SignalCodecTest, TruncatedInnerSignalIsRefusedWithoutLeaks)
{
    SigTestHolder holder;
    holder.inner = payload.clone();
    const Bytes bytes = streamOf(holder);
    // Shorter streams give the message without a class id, so the loop starts at 4. Wherever the
    // cut falls, even within the inner signal, the message names the outer class 1002.
    for (uint32_t length = 4; length < bytes.size(); ++length) {
        std::string error;
        EXPECT_EQ(SignalCodec::read(bytes.data(), length, SignalCodec::Origin::Outside, &error), nullptr);
        EXPECT_EQ(error, "Cannot read signal, classID 1002: stream too short!") << length;
    }
}

// A stream of depth containers, each inside the one before, around one process-control signal.
Bytes nestedContainers(int depth)
{
    Bytes bytes;
    // A level is 4 bytes of class id and a 21-byte header, with nothing to close it, because the
    // contained signal comes last. Depth 20 gives 20 * 25 + 33 = 533 bytes.
    for (int level = 0; level < depth; ++level) {
        appendWord(bytes, SigContainer::CLASS_ID);
        bytes.resize(bytes.size() + SigBase::HEADER_SIZE, 0x00);
    }
    appendWord(bytes, SigProcessCtrl::CLASS_ID);
    bytes.resize(bytes.size() + SigBase::HEADER_SIZE, 0x00);
    appendWord(bytes, SigProcessCtrl::COMMAND_KILL);
    appendWord(bytes, 0);
    return bytes;
}

TEST_F(SignalCodecTest, NestingIsBounded)
{
    const Bytes shallow = nestedContainers(20);
    SigBase* read = SignalCodec::read(shallow.data(), static_cast<uint32_t>(shallow.size()), SignalCodec::Origin::Outside);
    ASSERT_NE(read, nullptr);
    SigBase* inner = read;
    // The walk only borrows the pointers. The chain still belongs to read, and the one free()
    // below releases all of it.
    for (int level = 0; level < 20; ++level) {
        SigContainer* container = signalCast<SigContainer>(inner);
        ASSERT_NE(container, nullptr);
        inner = container->getSignal();
    }
    SigProcessCtrl* control = signalCast<SigProcessCtrl>(inner);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getCommand(), SigProcessCtrl::COMMAND_KILL);
    read->free();

    // The permitted depth lies somewhere from 20 up to below 5000; the test does not fix the exact
    // number. Without a bound, the length of a stream would decide how deep the reader goes.
    const Bytes deep = nestedContainers(5000);
    std::string error;
    EXPECT_EQ(SignalCodec::read(deep.data(), static_cast<uint32_t>(deep.size()), SignalCodec::Origin::Outside, &error),
              nullptr);
    // rfind() with position 0 can match at the start alone, so this tests the beginning of the
    // message. The class id after it is left open.
    EXPECT_EQ(error.rfind("Cannot read signal, classID ", 0), 0u) << error;
    EXPECT_NE(error.find("nested too deeply!"), std::string::npos) << error;
}

TEST_F(SignalCodecTest, WriteThatDoesNotFitIsRefused)
{
    Bytes bytes(SignalCodec::measure(payload), 0xEE);
    // One byte short, too short even for the class id, and no buffer at all.
    EXPECT_FALSE(SignalCodec::write(payload, bytes.data(), static_cast<uint32_t>(bytes.size()) - 1));
    EXPECT_FALSE(SignalCodec::write(payload, bytes.data(), 3));
    EXPECT_FALSE(SignalCodec::writeBody(payload, nullptr, 0));
}

TEST_F(SignalCodecTest, ReadIntoAnExistingSignal)
{
    const Bytes bytes = streamOf(payload);
    SigTestPayload target;
    target.text = "was ";
    // The target already fixes the class, so the read starts behind the 4 bytes of class id.
    ASSERT_TRUE(SignalCodec::readInto(target, bytes.data() + 4, static_cast<uint32_t>(bytes.size()) - 4,
                                      SignalCodec::Origin::Program));
    EXPECT_EQ(target.text, "was hi");
    std::string error;
    EXPECT_FALSE(SignalCodec::readInto(target, bytes.data() + 4, 3, SignalCodec::Origin::Program, &error));
    EXPECT_EQ(error, "Cannot read signal, classID 1001: stream too short!");
}

TEST_F(SignalCodecTest, ReadFrontLeavesTheBytesBehindTheSignalAndAnswersHowManyItTook)
{
    Bytes bytes = streamOf(payload);
    const auto body = static_cast<uint32_t>(bytes.size()) - 4;
    bytes.push_back(0xAB);
    SigTestPayload target;
    uint32_t used = 0;
    // The body has 31 bytes and 32 are offered. The read succeeds and reports 31, which tells the
    // caller where the next data begins.
    ASSERT_TRUE(SignalCodec::readFront(target, bytes.data() + 4, body + 1, SignalCodec::Origin::Program, used));
    EXPECT_EQ(used, body);
    EXPECT_EQ(target.text, "hi");
    std::string error;
    // Extra bytes are tolerated, missing ones are not: 30 bytes fail as they do with readInto().
    EXPECT_FALSE(SignalCodec::readFront(target, bytes.data() + 4, body - 1, SignalCodec::Origin::Program, used, &error));
    EXPECT_EQ(error, "Cannot read signal, classID 1001: stream too short!");
}

}  // namespace
