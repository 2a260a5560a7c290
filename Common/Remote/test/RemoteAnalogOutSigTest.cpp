/*
 * Checks the serialised forms of the command, data and list signals by writing them with bytesOf
 * and reading the bytes into a fresh signal. In each form 23 bytes come before the signal's own
 * fields, 21 of header and 2 of socket, which is where the offsets 23 and 27 below come from. The
 * later tests cover the limits: a count that is cut on writing, an unknown mode, lists of unequal
 * length and a count larger than its payload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteBytes.h"

TEST(RemoteAnalogOutSigTest, ADefaultCommandAttachesChannel0WithScaleOneAndModeOne)
{
    RemoteAnalogOutCommandSig command;
    // 23 bytes in front, then 1 for the channel, 1 for active, 4 + 4 for the scale, 1 for the mode
    // and 8 + 8 for the two values: 50.
    EXPECT_EQ(50u, SignalCodec::measureBody(command));
    EXPECT_EQ(0, command.getChannel());
    EXPECT_TRUE(command.getActive());
    EXPECT_EQ(Rational(1, 1), command.getScale());
    EXPECT_EQ(1, command.getMode());
    // Neither start value is an expected result, so getValues must set both.
    double value0 = -1.0;
    double value1 = -1.0;
    command.getValues(value0, value1);
    EXPECT_EQ(0.0, value0);
    EXPECT_EQ(1.0, value1);

    // Any non-zero byte reads as active.
    RemoteAnalogOutCommandSig read;
    // A new command is active already; without this line a read that skipped the flag would pass
    // too.
    read.setActive(false);
    ASSERT_TRUE(readFromOutside(read, plain(0, "00 7F 00000001 00000001 01 0000000000000000 3FF0000000000000")));
    EXPECT_TRUE(read.getActive());
}

TEST(RemoteAnalogOutSigTest, DataValuesTravelAsTheirLow24Bits)
{
    RemoteAnalogOutDataSig data;
    // The first value is 0x01000007; its top byte is lost and 000007 is written, so it reads back
    // as 7.
    data.setValues({(1u << 24) + 7, 5});
    EXPECT_EQ(plain(0, "02 000007 000005"), bytesOf(data));
    RemoteAnalogOutDataSig read;
    ASSERT_TRUE(readFromOutside(read, bytesOf(data)));
    EXPECT_EQ((std::vector<uint32_t>{7, 5}), read.getValues());

    RemoteAnalogOutDataSig empty;
    EXPECT_EQ(plain(0, "00"), bytesOf(empty));
}

TEST(RemoteAnalogOutSigTest, MoreThan255DataValuesAreCutTo255WithAMatchingCountAndTheCutIsTraced)
{
    // 255 is the last count that fits the one-byte count field, 256 the first that is cut.
    for (uint32_t count : {255u, 256u, 300u})
    {
        SCOPED_TRACE(count);
        std::vector<uint32_t> values;
        // The largest value is 299 * 1000 = 299000, well below 2^24, so no value is changed by the
        // 24-bit form.
        for (uint32_t i = 0; i < count; ++i)
            values.push_back(i * 1000);
        RemoteAnalogOutDataSig data;
        data.setValues(values);
        // Created anew for each count and before the write, so that it holds the lines of this
        // pass. One line is expected although bytesOf serialises twice, once for the size and once
        // for the bytes.
        FileSystemForcedLines lines;
        const Bytes written = bytesOf(data);
        // 23 + 1 + 765 = 789 bytes for all three counts; the size pass has to apply the same cut
        // as the write pass.
        EXPECT_EQ(23u + 1 + 3 * 255, written.size());
        EXPECT_EQ(255, written[23]);
        if (count > 255)
            EXPECT_EQ(std::vector<std::string>{"RemoteAnalogOutDataSig::SerializeData(): " + std::to_string(count) +
                                               " values, only the first 255 are sent"},
                      lines.Get());
        else
            EXPECT_TRUE(lines.Get().empty());

        RemoteAnalogOutDataSig read;
        ASSERT_TRUE(readFromOutside(read, written));
        EXPECT_EQ(std::vector<uint32_t>(values.begin(), values.begin() + 255), read.getValues());
    }
}

TEST(RemoteAnalogOutSigTest, OnlyTheDataSignalPanicsForAnUnknownMode)
{
    PanicRecorder panics;
    RemoteAnalogOutDataSig data;
    RemoteAnalogOutListSig list;
    RemoteAnalogOutCommandSig command;
    for (SigBase* signal : std::vector<SigBase*>{&data, &list, &command})
    {
        uint8_t buffer[64] = {};
        uint8_t* cursor = buffer;
        uint32_t remaining = sizeof buffer;
        // Called directly, not through SignalCodec, to pass a mode of the test's own choice.
        // Cursor and remaining must stay as they were, also for the signal that panics.
        signal->SerializeData(3, cursor, remaining);
        EXPECT_EQ(buffer, cursor);
        EXPECT_EQ(sizeof buffer, remaining);
    }
    // Exactly one text for three calls: two of the signals ignore the mode silently.
    EXPECT_EQ(std::vector<std::string>{"unexpected mode"}, panics.Texts());
}

TEST(RemoteAnalogOutSigTest, AListEntryCarriesItsChannelTextsAndNumbers)
{
    RemoteAnalogOutListSig empty;
    EXPECT_EQ(plain(0, "00000000"), bytesOf(empty));

    RemoteAnalogOutListSig list;
    list.setChannelIds({3, 4});
    list.setTexts1({"", "Out B"});
    list.setTexts2({"", "V"});
    list.setNumbers1({FixedPoint(1, 5, 1), FixedPoint(-2)});
    list.setNumbers2({FixedPoint(0), FixedPoint(10)});
    list.setNumbers3({FixedPoint(7), FixedPoint(1, 25, 2)});
    // With it the size below is 23 + 4 + 63 + 69 = 159. A text takes its length plus one zero
    // byte, so "Out B" takes 6.
    const uint32_t numbers = 3 * 20;  // three fixed-point numbers of 20 bytes each
    // Two empty texts take their two zero bytes.
    EXPECT_EQ(23u + 4 + (1 + 2 + numbers) + (1 + 6 + 2 + numbers), SignalCodec::measureBody(list));
    const Bytes written = bytesOf(list);
    // The four count bytes hold 2, then the first entry starts with channel 3 and its two empty
    // texts.
    EXPECT_EQ(Bytes({0, 0, 0, 2, 3, 0, 0}), Bytes(written.begin() + 23, written.begin() + 30));

    RemoteAnalogOutListSig read;
    ASSERT_TRUE(readFromOutside(read, written));
    EXPECT_EQ(list.getChannelIds(), read.getChannelIds());
    EXPECT_EQ(list.getTexts1(), read.getTexts1());
    EXPECT_EQ(list.getTexts2(), read.getTexts2());
    EXPECT_EQ(list.getNumbers1(), read.getNumbers1());
    EXPECT_EQ(list.getNumbers2(), read.getNumbers2());
    EXPECT_EQ(list.getNumbers3(), read.getNumbers3());
}

TEST(RemoteAnalogOutSigTest, ListsOfUnequalLengthTravelAsManyEntriesAsTheLongestHas)
{
    RemoteAnalogOutListSig list;
    list.setChannelIds({1});
    // The longest list has three entries, so three are written; lists that run out, or were never
    // set, are filled with 0 or an empty text.
    list.setTexts1({"a", "b", "c"});
    RemoteAnalogOutListSig read;
    ASSERT_TRUE(readFromOutside(read, bytesOf(list)));
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0}), read.getChannelIds());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), read.getTexts1());
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), read.getTexts2());
    EXPECT_EQ(3u, read.getNumbers3().size());
}

TEST(RemoteAnalogOutSigTest, AListCountBeyondItsPayloadFailsTheReadAtTheFirstEntryItCannotHold)
{
    RemoteAnalogOutListSig one;
    one.setChannelIds({9});
    one.setTexts1({"x"});
    one.setTexts2({"y"});
    one.setNumbers1({FixedPoint(1)});
    one.setNumbers2({FixedPoint(2)});
    one.setNumbers3({FixedPoint(3)});
    const Bytes whole = bytesOf(one);
    // The largest count, one entry more than the stream holds, and a count that would be negative
    // as a signed number.
    for (const char* count : {"FFFFFFFF", "00000002", "80000000"})
    {
        SCOPED_TRACE(count);
        // The count from the peer, one whole entry, then the start of another.
        Bytes stream(whole.begin(), whole.begin() + 23);
        const Bytes claimed = hex(count);
        stream.insert(stream.end(), claimed.begin(), claimed.end());
        // The entry starts at byte 27, behind the 23 leading bytes and the 4 of the true count,
        // which is left out here.
        stream.insert(stream.end(), whole.begin() + 27, whole.end());
        // A channel byte with no texts or numbers behind it, so the second entry breaks off after
        // its first field.
        stream.push_back(9);
        RemoteAnalogOutListSig read;
        EXPECT_FALSE(readFromOutside(read, stream));
        // The one whole entry was read, and nothing was sized from the count (which would not fit in
        // memory).
        EXPECT_EQ(std::vector<uint8_t>{9}, read.getChannelIds());

        // With the class id in front, the codec has to refuse the stream as a whole: it returns
        // null, not a signal holding the one entry that was read.
        Bytes nested = {0, 0, 0, 58};
        nested.insert(nested.end(), stream.begin(), stream.end());
        EXPECT_EQ(nullptr,
                  SignalCodec::read(nested.data(), static_cast<uint32_t>(nested.size()), SignalCodec::Origin::Outside));
    }
}
