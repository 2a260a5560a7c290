/*
 * Checks the ten-byte records of a trace recording and their conversion to text. A time record is
 * two zero bytes and the seconds, high byte first; a message record is the descriptor, high byte
 * first, and eight data bytes. Records builds such a recording in memory, which is converted
 * either directly by ToText or, once written to a numbered file, by Convert. Time lines show local
 * time, so the tests that compare them hold a UtcTime throughout.
 */
#include "CanTraceFile.h"

#include "CanTraceFilter.h"
#include "CanTraceTestSupport.h"
#include "FileSystemTestRoot.h"
#include "VeltoMessageText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
// Local time is UTC while it lives.
class UtcTime
{
public:
    UtcTime()
    {
        const char* zone = std::getenv("TZ");
        hadZone = zone != nullptr;
        // Copied before setenv, which may invalidate the text getenv returned.
        if (hadZone)
            previous = zone;
        setenv("TZ", "UTC0", 1);
        // Makes the C library take up the changed zone; the destructor needs the same call after
        // restoring it.
        tzset();
    }
    ~UtcTime()
    {
        if (hadZone)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a zone that was unset from one that was set, so that the destructor can unset it
    // again.
    bool hadZone = false;
    std::string previous;
};

// Puts one time record ahead of the messages, so two messages give 30 bytes.
std::vector<uint8_t> Records(std::initializer_list<VeltoMessage> messages, uint32_t seconds)
{
    std::vector<uint8_t> bytes(CanTraceFile::RECORD_BYTES * (messages.size() + 1));
    CanTraceFile::PutTime(bytes.data(), seconds);
    size_t offset = CanTraceFile::RECORD_BYTES;
    for (const VeltoMessage& message : messages)
    {
        CanTraceFile::PutMessage(bytes.data() + offset, message);
        offset += CanTraceFile::RECORD_BYTES;
    }
    return bytes;
}

struct OpenFilter : CanTraceFilter
{
    // Starts with everything let through, so a test closes just what it is about.
    OpenFilter() { OpenAll(); }
};
} // namespace

TEST(CanTraceFile, NamesAndRecordsHaveTheirFixedForm)
{
    EXPECT_EQ("ct000000/ct000000.bin", CanTraceFile::FileName(0, "bin"));
    // The directory carries the file number divided by 100: 10000 lies in 100, and 1234 in 12.
    EXPECT_EQ("ct000100/ct010000.txt", CanTraceFile::FileName(10000, "txt"));
    EXPECT_EQ("ct000012/ct001234.bin", CanTraceFile::FileName(1234, "bin"));
    uint8_t record[10];
    CanTraceFile::PutTime(record, 0x01020304);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 0, 0, 0, 0}), std::vector<uint8_t>(record, record + 10));
    VeltoMessage message;
    message.descriptor = 0x6668;
    for (int i = 0; i < 8; ++i)
        message.data[i] = static_cast<uint8_t>(0x10 + i);
    CanTraceFile::PutMessage(record, message);
    EXPECT_EQ((std::vector<uint8_t>{0x66, 0x68, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}),
              std::vector<uint8_t>(record, record + 10));
}

TEST(CanTraceFile, TimeAndMessageRecordsBecomeLinesAndATruncatedTailIsIgnored)
{
    UtcTime utc;
    const VeltoMessage end = TraceMessage(9, 3, 5, VELTO_B_END_ONE);
    const VeltoMessage segment = TraceMessage(9, 3, 5, VELTO_B_SEG_ONE);
    // 365 days lead to the start of 1971, and 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    const std::vector<uint8_t> bytes = Records({end, segment}, 86400 * 365 + 3723);
    const std::string endLine = VeltoMessageText(end) + "\n";
    const std::string segmentLine = VeltoMessageText(segment) + "\n";
    OpenFilter filter;
    struct Case
    {
        // Of the 30 bytes, 29 cut into the segment's record, 11 leave the time record and one
        // stray byte, and 9 do not complete even the first record.
        size_t size;
        std::string text;
    } cases[] = {
        {bytes.size(), "1971-01-01 01:02:03\n" + endLine + segmentLine},
        {bytes.size() - 1, "1971-01-01 01:02:03\n" + endLine},
        {11, "1971-01-01 01:02:03\n"},
        {9, ""},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, CanTraceFile::ToText(bytes.data(), c.size, filter)) << c.size;
    // With segments closed the segment's line goes, while the time and end lines stay.
    filter.SetSegments(false);
    EXPECT_EQ("1971-01-01 01:02:03\n" + endLine, CanTraceFile::ToText(bytes.data(), bytes.size(), filter));
}

TEST(CanTraceFile, ConversionWritesTheTextFileAndFailsWithoutTheRecording)
{
    UtcTime utc;
    FileSystemTestRoot root;
    const VeltoMessage end = TraceMessage(9, 3, 5, VELTO_B_END_ONE);
    std::vector<uint8_t> bytes = Records({end}, 0);
    bytes.push_back(0x66);  // a record cut short at the end of the file
    WriteUsbFile("ct000001/ct000123.bin", bytes);
    const OpenFilter filter;
    // The stray eleventh byte of the second record's successor does not make the conversion fail.
    ASSERT_TRUE(CanTraceFile::Convert(123, filter));
    const std::vector<uint8_t> text = UsbFileBytes("ct000001/ct000123.txt");
    EXPECT_EQ("1970-01-01 00:00:00\n" + VeltoMessageText(end) + "\n", std::string(text.begin(), text.end()));
    // An empty recording still converts and gives an empty text, unlike number 125, which has no
    // recording and fails.
    WriteUsbFile("ct000001/ct000124.bin", {});
    EXPECT_TRUE(CanTraceFile::Convert(124, filter));
    EXPECT_TRUE(UsbFileBytes("ct000001/ct000124.txt").empty());
    EXPECT_FALSE(CanTraceFile::Convert(125, filter));
}
