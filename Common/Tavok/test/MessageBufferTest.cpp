#include "ControlCode.h"
#include "MessageBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Contents(const MessageBuffer& buffer)
{
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

// A built message's array belongs to whoever takes it; the tests take it here.
struct BuiltMessage
{
    explicit BuiltMessage(const MessageBuffer& buffer) : bytes(Contents(buffer)) { delete[] buffer.data(); }
    Bytes bytes;
};

TEST(MessageBufferTest, ReadsWordsAndStringsBigEndian)
{
    Bytes message{9, 'G', '1', 0, 0, 0x12, 0x34, 7};
    MessageBuffer buffer;
    buffer.attach(message.data(), static_cast<uint16_t>(message.size()));
    uint8_t code = 0;
    std::string type;
    std::string serial = "x";
    uint16_t word = 0;
    uint8_t last = 0;
    EXPECT_TRUE(buffer.readU8(code) && buffer.readString(type) && buffer.readString(serial) && buffer.readU16(word) &&
                buffer.readU8(last));
    EXPECT_EQ(9, code);
    EXPECT_EQ("G1", type);
    EXPECT_EQ("", serial);  // an empty string is the one zero byte
    EXPECT_EQ(0x1234, word);
    EXPECT_EQ(7, last);
    EXPECT_EQ(0, buffer.remaining());
}

TEST(MessageBufferTest, ReadsThatDoNotFitChangeNothingAndStayFailed)
{
    {
        SCOPED_TRACE("a string without its zero byte at the end");
        Bytes message{9, 'G', '1'};
        MessageBuffer buffer;
        buffer.attach(message.data(), 3);
        uint8_t code = 0;
        std::string text = "kept";
        EXPECT_TRUE(buffer.readU8(code));
        EXPECT_FALSE(buffer.readString(text));
        EXPECT_EQ("kept", text);
        EXPECT_EQ(2, buffer.remaining());
        EXPECT_FALSE(buffer.readU8(code));  // cleared for good
    }
    {
        SCOPED_TRACE("a string from an empty message without an array");
        MessageBuffer buffer;
        buffer.attach(nullptr, 0);
        std::string text = "kept";
        EXPECT_FALSE(buffer.readString(text));
        EXPECT_EQ("kept", text);
        EXPECT_EQ(0, buffer.remaining());
    }
    {
        SCOPED_TRACE("a word with one byte left");
        Bytes message{16, 0x01};
        MessageBuffer buffer;
        buffer.attach(message.data(), 2);
        uint8_t code = 0;
        uint16_t word = 0xBEEF;
        EXPECT_TRUE(buffer.readU8(code));
        EXPECT_FALSE(buffer.readU16(word));
        EXPECT_EQ(0xBEEF, word);
        EXPECT_EQ(1, buffer.remaining());
    }
}

TEST(MessageBufferTest, TrailerNeedsTwoBytes)
{
    Bytes one{1};
    MessageBuffer buffer;
    buffer.attach(one.data(), 1);
    uint16_t word = 0;
    EXPECT_FALSE(buffer.readTrailer(word));
    EXPECT_FALSE(buffer.writeTrailer(1));
    EXPECT_EQ(Bytes{1}, one);

    Bytes two{0xAB, 0xCD};
    buffer.attach(two.data(), 2);
    EXPECT_TRUE(buffer.readTrailer(word));
    EXPECT_EQ(0xABCD, word);
    EXPECT_EQ(2, buffer.remaining());  // the position stays
    EXPECT_TRUE(buffer.writeTrailer(0x0102));
    EXPECT_EQ((Bytes{1, 2}), two);
}

TEST(MessageBufferTest, WritesThatDoNotFitAreRefused)
{
    MessageBuffer buffer;
    buffer.begin(4);
    EXPECT_TRUE(buffer.writeU8(17));
    EXPECT_FALSE(buffer.writeString("abc"));  // needs four bytes with its zero
    EXPECT_FALSE(buffer.writeU8(1));
    BuiltMessage first(buffer);
    EXPECT_EQ((Bytes{17, 1, 0, 0}), first.bytes);  // a write that fits is made; ok stays cleared
    buffer.begin(3);
    const uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_FALSE(buffer.writeBytes(bytes, 4));
    BuiltMessage built(buffer);
    EXPECT_EQ((Bytes{1, 2, 3}), built.bytes);  // what fits is copied
}

TEST(MessageBufferTest, SharedReplies)
{
    const struct
    {
        const char* what;
        Bytes request;
        int build;  // 0 error 3 local, 1 error 2 forward, 2 echo, 3 trailer 0x1234
        Bytes reply;
    } cases[] = {
        {"ERROR of a bare OPEN on a control socket", {9}, 0, {14, 0x00, 0x03, 9, 0, 0}},
        {"ERROR of a 5-byte forward-form request keeps its trailer", {12, 1, 2, 0xCA, 0xFE}, 1,
         {14, 0x00, 0x02, 12, 1, 2, 0xCA, 0xFE}},
        {"echo of a 1-byte request", {10}, 2, {10, 0, 0}},
        {"forward form", {4, 'A', 0}, 3, {4, 'A', 0, 0x12, 0x34}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes request = c.request;
        MessageBuffer buffer;
        buffer.attach(request.data(), static_cast<uint16_t>(request.size()));
        uint8_t code = 0;
        buffer.readU8(code);
        switch (c.build)
        {
        case 0:
            buffer.buildError(ControlError::WRONG_FORMAT, false);
            break;
        case 1:
            buffer.buildError(ControlError::UNKNOWN_COMMAND, true);
            break;
        case 2:
            buffer.buildEcho();
            break;
        default:
            buffer.appendTrailer(0x1234);
            break;
        }
        EXPECT_TRUE(buffer.isOk());
        BuiltMessage built(buffer);
        EXPECT_EQ(c.reply, built.bytes);
    }
}

TEST(MessageBufferTest, LongestRequestsAreCutToTheUnitLength)
{
    Bytes request(65531, 0x55);
    MessageBuffer buffer;
    buffer.attach(request.data(), static_cast<uint16_t>(request.size()));
    buffer.buildError(ControlError::UNKNOWN_COMMAND, false);
    EXPECT_EQ(65535, buffer.size());
    BuiltMessage built(buffer);
    EXPECT_EQ(ControlCode::ERROR, built.bytes[0]);
    EXPECT_EQ(0x55, built.bytes[65533]);
}
} // namespace

namespace
{
TEST(MessageBufferTest, ForwardFormFieldsEndBeforeTheTrailer)
{
    Bytes request{16, 0x00, 0x0A, 0x12, 0x34};  // HEARTBEAT set, controller id 0x1234
    MessageBuffer buffer;
    buffer.attach(request.data(), static_cast<uint16_t>(request.size()));
    EXPECT_TRUE(buffer.excludeTrailer());
    uint8_t code = 0;
    uint16_t timeout = 0;
    EXPECT_TRUE(buffer.readU8(code) && buffer.readU16(timeout));
    EXPECT_EQ(0x000A, timeout);
    EXPECT_EQ(0, buffer.remaining());
    buffer.buildError(ControlError::WRONG_FORMAT, true);  // the copy keeps the trailer
    BuiltMessage built(buffer);
    EXPECT_EQ((Bytes{14, 0, 3, 16, 0x00, 0x0A, 0x12, 0x34}), built.bytes);

    Bytes single{7};
    buffer.attach(single.data(), 1);
    EXPECT_FALSE(buffer.excludeTrailer());
}
} // namespace
