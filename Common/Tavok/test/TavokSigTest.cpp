/*
 * Checks the unit that carries data between sockets: a four-byte head, with frame length and
 * socket number high byte first, beside a separate data array. Receiving and transmitting treat
 * the two as one stream with a position, and beginReceive or beginTransmit has to come before the
 * pieces are copied. The 32-bit id holds the socket in its upper half, then the node, then the
 * source; only the socket is also in the head.
 */
#include "AsyncTraceLines.h"
#include "SignalRegistry.h"
#include "TavokSig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives a heap array that the signal is to own and delete, which the true passed to setData says.
uint8_t* bytes(const std::vector<uint8_t>& values)
{
    uint8_t* array = new uint8_t[values.size()];
    std::memcpy(array, values.data(), values.size());
    return array;
}

std::vector<uint8_t> headOf(const TavokSig& signal)
{
    return std::vector<uint8_t>(signal.getHead(), signal.getHead() + TavokSig::HEAD_SIZE);
}

TEST(TavokSigTest, NewSignal)
{
    TavokSig signal;
    EXPECT_EQ(TavokSig::KIND_DATA, signal.getKind());
    EXPECT_EQ(0xFFFCFFFFu, signal.getSid());
    EXPECT_EQ(0xFFFC, signal.getSocket());
    EXPECT_EQ(-1, signal.getCid());
    EXPECT_EQ(0, signal.getLength());
    EXPECT_EQ(nullptr, signal.getData());
    // The default socket 0xFFFC is only in the id; the head stays zero until data or a socket is
    // set.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), headOf(signal));
    EXPECT_TRUE(signal.ownsData());
    EXPECT_EQ(0, signal.getErr());
}

TEST(TavokSigTest, RegisteredAndCreatableByClassId)
{
    std::unique_ptr<TypedObject> made(SignalRegistry::instance().create(TavokSig::classId()));
    EXPECT_NE(nullptr, signalCast<TavokSig>(made.get()));
    std::unique_ptr<TypedObject> named(SignalRegistry::instance().createByName("TavokSig"));
    EXPECT_NE(nullptr, signalCast<TavokSig>(named.get()));
}

TEST(TavokSigTest, SetDataWritesFrameLength)
{
    TavokSig signal;
    signal.setData(new uint8_t[10](), 10, true);
    // 10 data bytes and 4 of head make 14, or 0x0E.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x0E, 0, 0}), headOf(signal));
    signal.setData(nullptr, 0, true);
    // A unit without data still has a frame, the head alone.
    EXPECT_EQ(4, signal.getFrameLength());
}

TEST(TavokSigTest, TakeDataLeavesEmptyUnit)
{
    uint8_t* data = nullptr;
    uint16_t length = 0;
    {
        TavokSig signal;
        signal.setData(bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 10, true);
        // The array now belongs to the caller, and the signal must forget it, or its destructor
        // would delete it as well.
        signal.takeData(data, length);
        EXPECT_EQ(0, signal.getLength());
        EXPECT_EQ(nullptr, signal.getData());
        EXPECT_EQ(4, signal.getFrameLength());
        EXPECT_TRUE(signal.ownsData());
    }
    // The signal is gone and the array is still ours (ASan finds a double delete otherwise).
    ASSERT_EQ(10, length);
    EXPECT_EQ(10, data[9]);
    delete[] data;
}

TEST(TavokSigTest, ReceiveInPiecesThenOverflow)
{
    AsyncTraceLines lines({"TavokSig"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    const std::vector<uint8_t> unit = {0x00, 0x09, 0x00, 0x05, 'a', 'b', 'c', 'd', 'e'};
    TavokSig signal;
    // Reads the frame length, 9, and makes room for 5 data bytes, but consumes nothing: the first
    // copy starts at the same byte again.
    EXPECT_EQ(9, signal.beginReceive(unit.data()));
    EXPECT_EQ(5, signal.getLength());
    signal.copyToSignal(unit.data(), 1);
    signal.copyToSignal(unit.data() + 1, 3);
    // All four head bytes are in, yet the socket still has its default. It has changed to 5 once
    // the data has arrived too.
    EXPECT_EQ(0xFFFC, signal.getSocket());
    signal.copyToSignal(unit.data() + 4, 5);
    EXPECT_EQ(9, signal.getPosition());
    EXPECT_EQ(5, signal.getSocket());
    EXPECT_EQ("abcde", signal.dataAsString());
    // One byte past the frame is refused with a warning; position and data stay as they were.
    signal.copyToSignal(unit.data(), 1);
    EXPECT_EQ(9, signal.getPosition());
    EXPECT_EQ("abcde", signal.dataAsString());
    EXPECT_EQ(std::vector<std::string>{"WARNING: Tavok, copy to signal, buffer overflow"}, lines.Lines());
}

TEST(TavokSigTest, TransmitInPiecesThenOverflow)
{
    AsyncTraceLines lines({"TavokSig"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    TavokSig signal;
    signal.setData(bytes({'x', 'y', 'z'}), 3, true);
    signal.setSocket(0x0102);
    ASSERT_EQ(7, signal.beginTransmit());
    std::vector<uint8_t> out(7, 0);
    // Three bytes end inside the head, so the next piece of four starts with its last byte, 02,
    // and runs on into the data.
    signal.copyFromSignal(out.data(), 3);
    signal.copyFromSignal(out.data() + 3, 4);
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x07, 0x01, 0x02, 'x', 'y', 'z'}), out);
    // A marker that must survive: on overflow nothing is written to the caller's buffer.
    uint8_t extra = 0xAA;
    signal.copyFromSignal(&extra, 1);
    EXPECT_EQ(0xAA, extra);
    EXPECT_EQ(std::vector<std::string>{"WARNING: Tavok, copy from signal, buffer overflow"}, lines.Lines());
}

TEST(TavokSigTest, SidAndSocketFields)
{
    TavokSig signal;
    // Socket 0x0012, node 3, source 1. Only the socket reaches the head, in its last two bytes.
    signal.setSid(0x00120301u);
    EXPECT_EQ(1, signal.getSource());
    EXPECT_EQ(3, signal.getNode());
    EXPECT_EQ(0x0012, signal.getSocket());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x00, 0x12}), headOf(signal));
    signal.setSocket(0xFFFF);
    EXPECT_EQ(0xFFFF0301u, signal.getSid());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0xFF, 0xFF}), headOf(signal));
    signal.setSource(2);
    signal.setNode(4);
    EXPECT_EQ(0xFFFF0402u, signal.getSid());
    // A new source and node change the low half of the id only, so the head is the same as before.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0xFF, 0xFF}), headOf(signal));
}

TEST(TavokSigTest, ScrambleTwiceRestores)
{
    TavokSig empty;
    // Without data there is no array to work on, and the call must leave the null pointer alone.
    empty.scrambleData();
    EXPECT_EQ(nullptr, empty.getData());

    TavokSig signal;
    signal.setData(bytes({0x00, 0x5A, 0xFF, 'q'}), 4, true);
    signal.scrambleData();
    EXPECT_NE("\x00\x5A\xFFq", signal.dataAsString());
    signal.scrambleData();
    // The explicit length keeps the leading zero byte in the expected string. The escape \xFF ends
    // before q because q is not a hex digit.
    EXPECT_EQ(std::string("\x00\x5A\xFFq", 4), signal.dataAsString());
}
} // namespace
