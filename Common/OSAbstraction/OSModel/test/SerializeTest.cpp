/*
 * Pins down the byte format and the failure rules of the SerializeBase codecs, where one function
 * measures, writes or reads a value depending on the mode. Cursor and remaining are passed by
 * reference from codec to codec: a size pass adds to remaining, while write and read passes use it
 * up. A table of sample values with their expected bytes drives the round trip and the truncation
 * test, and the other tests cover single edge cases. Failure is carried in the cursor itself, so
 * it reaches every later codec of the same pass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SerializeBase.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One codec bound to a value: runs a pass of it with the given mode, cursor and remaining.
using Pass = std::function<void(int32_t mode, uint8_t*& cursor, uint32_t& remaining)>;

// A size pass touches no buffer, so the cursor may be null. Starting at 7 instead of 0 shows that
// the codec adds to remaining and does not assign it: for a u32 it goes from 7 to 11 and the
// answer is 4.
uint32_t sizeOf(const Pass& pass)
{
    uint8_t* cursor = nullptr;
    uint32_t remaining = 7;
    pass(SerializeBase::MODE_SIZE, cursor, remaining);
    return remaining - 7;
}

// The buffer has exactly the measured size, so the write pass must end at its last byte with
// nothing remaining. This catches a codec whose size and write passes disagree, and the 0xEE
// filling makes a skipped byte visible.
Bytes written(const Pass& pass)
{
    Bytes buffer(sizeOf(pass), 0xEE);
    uint8_t* cursor = buffer.data();
    uint32_t remaining = static_cast<uint32_t>(buffer.size());
    pass(SerializeBase::MODE_WRITE, cursor, remaining);
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
    EXPECT_EQ(remaining, 0u);
    return buffer;
}

// Reads bytes through the pass; answers whether it succeeded and consumed every byte.
bool readAll(const Pass& pass, Bytes bytes)
{
    uint8_t* cursor = bytes.data();
    uint32_t remaining = static_cast<uint32_t>(bytes.size());
    pass(SerializeBase::MODE_READ, cursor, remaining);
    return !SerializeBase::failed(cursor) && remaining == 0 && cursor == bytes.data() + bytes.size();
}

// Holds a separate field for each kind of value, so that a case can be bound to a fresh object
// without touching the others.
struct Values {
    uint8_t u8 = 0;
    int8_t i8 = 0;
    char c = 0;
    bool b = false;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    std::string text;
    int32_t numerator = 0;
    uint32_t denominator = 0;
};

// One row of the table: set stores the sample value, and bytes is what it must look like in the
// stream. The codec member takes the Values to bind to, so the same row can write from one object
// and read into another.
struct CodecCase {
    const char* name;
    std::function<void(Values&)> set;
    std::function<Pass(Values&)> codec;
    Bytes bytes;
};

// The pass keeps a reference to value, so value must outlive it. T is deduced from the codec's
// signature and from the value, and both must agree exactly.
template <class T>
Pass codecOf(void (*codec)(T&, int32_t, uint8_t*&, uint32_t&), T& value)
{
    return [codec, &value](int32_t mode, uint8_t*& cursor, uint32_t& remaining) {
        codec(value, mode, cursor, remaining);
    };
}

const std::vector<CodecCase>& codecCases()
{
    static const std::vector<CodecCase> cases = {
        {"u8", [](Values& v) { v.u8 = 0xA5; }, [](Values& v) { return codecOf(&SerializeBase::serializeU8, v.u8); },
         {0xA5}},
        {"i8", [](Values& v) { v.i8 = -2; }, [](Values& v) { return codecOf(&SerializeBase::serializeI8, v.i8); },
         {0xFE}},
        {"char", [](Values& v) { v.c = 'Z'; }, [](Values& v) { return codecOf(&SerializeBase::serializeChar, v.c); },
         {0x5A}},
        {"bool", [](Values& v) { v.b = true; }, [](Values& v) { return codecOf(&SerializeBase::serializeBool, v.b); },
         {0x01}},
        {"u16", [](Values& v) { v.u16 = 0x1234; },
         [](Values& v) { return codecOf(&SerializeBase::serializeU16, v.u16); }, {0x12, 0x34}},
        {"i16", [](Values& v) { v.i16 = -3; }, [](Values& v) { return codecOf(&SerializeBase::serializeI16, v.i16); },
         {0xFF, 0xFD}},
        {"u32", [](Values& v) { v.u32 = 1; }, [](Values& v) { return codecOf(&SerializeBase::serializeU32, v.u32); },
         {0x00, 0x00, 0x00, 0x01}},
        {"i32", [](Values& v) { v.i32 = static_cast<int32_t>(0x88888888u); },
         [](Values& v) { return codecOf(&SerializeBase::serializeI32, v.i32); }, {0x88, 0x88, 0x88, 0x88}},
        {"u64", [](Values& v) { v.u64 = 0x0102030405060708ull; },
         [](Values& v) { return codecOf(&SerializeBase::serializeU64, v.u64); },
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {"i64", [](Values& v) { v.i64 = -1; }, [](Values& v) { return codecOf(&SerializeBase::serialize64, v.i64); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"string", [](Values& v) { v.text = "abc"; },
         [](Values& v) { return codecOf(&SerializeBase::serializeString, v.text); }, {'a', 'b', 'c', 0x00}},
        {"empty string", [](Values& v) { v.text.clear(); },
         [](Values& v) { return codecOf(&SerializeBase::serializeString, v.text); }, {0x00}},
        {"pair32", [](Values& v) { v.numerator = -3; v.denominator = 4; },
         [](Values& v) -> Pass {
             // This codec works on two fields, which codecOf cannot bind, so the lambda holds the
             // whole Values by reference.
             return [&v](int32_t mode, uint8_t*& cursor, uint32_t& remaining) {
                 SerializeBase::serializePair32(v.numerator, v.denominator, mode, cursor, remaining);
             };
         },
         {0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x04}},
    };
    return cases;
}

TEST(SerializeTest, EveryCodecWritesItsBytesAndReadsThemBack)
{
    for (const CodecCase& c : codecCases()) {
        SCOPED_TRACE(c.name);
        Values source;
        c.set(source);
        EXPECT_EQ(sizeOf(c.codec(source)), c.bytes.size());
        EXPECT_EQ(written(c.codec(source)), c.bytes);

        Values read;
        ASSERT_TRUE(readAll(c.codec(read), c.bytes));
        // Writing the value again and comparing bytes checks what was read without a comparison
        // for each field type.
        EXPECT_EQ(written(c.codec(read)), c.bytes);
    }
}

TEST(SerializeTest, EveryCodecRefusesATruncatedStreamAndTooSmallARoom)
{
    for (const CodecCase& c : codecCases()) {
        SCOPED_TRACE(c.name);
        // Runs through each length short of the full one, for a u32 from 0 to 3. A cut string
        // fails as well, because its zero byte is the last one to go.
        for (size_t length = 0; length < c.bytes.size(); ++length) {
            Values values;
            Bytes part(c.bytes.begin(), c.bytes.begin() + static_cast<long>(length));
            EXPECT_FALSE(readAll(c.codec(values), part)) << length;

            // The buffer is one byte longer than the room that the codec is told about. That extra
            // byte must still hold 0xEE afterwards.
            Bytes room(length + 1, 0xEE);
            uint8_t* cursor = room.data();
            uint32_t remaining = static_cast<uint32_t>(length);
            c.set(values);
            c.codec(values)(SerializeBase::MODE_WRITE, cursor, remaining);
            EXPECT_TRUE(SerializeBase::failed(cursor));
            // A failure sets remaining to 0 even if some room was left, so nothing after it can
            // use the rest.
            EXPECT_EQ(remaining, 0u);
            EXPECT_EQ(room[length], 0xEE) << "nothing is written past the room";
        }
    }
}

// The u32 needs four bytes and finds three. The u8 would fit into those three, yet it must stay at
// 0x77: once the cursor is marked as failed, later codecs do nothing. A caller can therefore run a
// whole chain and check once at the end.
TEST(SerializeTest, AFailedPassLeavesEveryLaterField)
{
    uint32_t first = 0;
    uint8_t second = 0x77;
    Bytes bytes = {0x00, 0x01, 0x02};
    uint8_t* cursor = bytes.data();
    uint32_t remaining = 3;
    SerializeBase::serializeU32(first, SerializeBase::MODE_READ, cursor, remaining);
    SerializeBase::serializeU8(second, SerializeBase::MODE_READ, cursor, remaining);
    EXPECT_TRUE(SerializeBase::failed(cursor));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0x77);
}

TEST(SerializeTest, BoolReadsAnyNonZeroByteAsTrue)
{
    for (uint8_t byte : {0x00, 0x01, 0x02, 0x80, 0xFF}) {
        // Starts as the opposite of the expected result, so a codec that leaves the field alone is
        // noticed.
        bool value = byte == 0;
        ASSERT_TRUE(readAll(codecOf(&SerializeBase::serializeBool, value), {byte}));
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

// Reading does not clear the field first, so a caller that reuses an object must empty its strings
// itself. In the second part three of the four bytes are consumed, and 'z' stays for the next
// field.
TEST(SerializeTest, StringReadAppendsToTheFieldAndStopsAtTheZeroByte)
{
    std::string field = "kept";
    Bytes empty = {0x00};
    ASSERT_TRUE(readAll(codecOf(&SerializeBase::serializeString, field), empty));
    EXPECT_EQ(field, "kept");

    std::string second;
    Bytes stream = {'x', 'y', 0x00, 'z'};
    uint8_t* cursor = stream.data();
    uint32_t remaining = 4;
    SerializeBase::serializeString(second, SerializeBase::MODE_READ, cursor, remaining);
    EXPECT_EQ(second, "xy");
    EXPECT_EQ(cursor, stream.data() + 3);
    EXPECT_EQ(remaining, 1u);
}

TEST(SerializeTest, StringWithoutZeroByteInTheStreamIsRefused)
{
    std::string field = "old";
    Bytes stream = {'a', 'b', 'c'};
    // The field must not receive a partial "abc": the zero byte has to be found before anything is
    // appended.
    EXPECT_FALSE(readAll(codecOf(&SerializeBase::serializeString, field), stream));
    EXPECT_EQ(field, "old");
}

TEST(SerializeTest, StringEndsAtItsFirstZeroByteInEveryPass)
{
    // The explicit length keeps the inner zero byte in the string. Only "ab" and the closing zero
    // are written, and the size pass has to answer 3 as well, or the checks in written would fail.
    std::string text("ab\0cd", 5);
    EXPECT_EQ(written(codecOf(&SerializeBase::serializeString, text)), (Bytes{'a', 'b', 0x00}));
}

TEST(SerializeTest, UnknownModeDoesNothing)
{
    uint32_t value = 5;
    Bytes buffer(4, 0xEE);
    uint8_t* cursor = buffer.data();
    uint32_t remaining = 4;
    // An unknown mode leaves cursor, remaining and buffer as they were, so the caller gets no sign
    // that nothing was done.
    SerializeBase::serializeU32(value, 3, cursor, remaining);
    EXPECT_EQ(cursor, buffer.data());
    EXPECT_EQ(remaining, 4u);
    EXPECT_EQ(buffer, Bytes(4, 0xEE));
}

TEST(SerializeTest, DoubleTravelsAsItsBigEndianBitPattern)
{
    // 1.5 has the exponent field 0x3FF and only the top fraction bit set, which gives 0x3FF8
    // followed by zeros. The bits are copied with memcpy because the codec takes an integer.
    const double value = 1.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(written(codecOf(&SerializeBase::serializeU64, bits)),
              (Bytes{0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

}  // namespace
