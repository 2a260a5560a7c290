/*
 * Tests how DataCollection packs records into one buffer, reads them back and lends the buffer out
 * for work with the ring buffer. A collection has to be initialised for writing or reading before
 * records are copied, and its buffer is detached for the transfer and attached again afterwards.
 * The helpers build filled records and read a collection to its end. PanicRecorder collects the
 * texts of broken rules, so a test can go on after a panic and compare them.
 */
#include "DataCollection.h"
#include "PanicRecorder.h"
#include "ReStoByteOrder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace
{
// Four different bytes, so a wrong byte order in the stored header shows.
constexpr uint32_t SOURCE = 0x01020304;

std::vector<uint8_t> Record(uint16_t length, uint8_t fill)
{
    return std::vector<uint8_t>(length, fill);
}

// Reads every record from the start of a collection.
std::vector<std::vector<uint8_t>> ReadAll(DataCollection& collection, uint32_t from = 0, uint32_t capacity = 10240)
{
    // from is a consecutive number, where 0 stands for the first record. capacity limits a single
    // record, not the sum of them.
    collection.InitializeForRead(from);
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint8_t> buffer(capacity);
    uint32_t length = 0;
    // Each successful call moves on to the next record, and the false after the last one ends the
    // loop.
    while (collection.CopyFromCollection(buffer.data(), capacity, length))
        records.emplace_back(buffer.begin(), buffer.begin() + length);
    return records;
}
}  // namespace

TEST(DataCollectionTest, ByteOrderCodecWritesLittleAndBigEndianBytes)
{
    uint8_t bytes[4] = {};
    ReStoByteOrder::PutLittleU32(bytes, 0x11223344);
    EXPECT_EQ((std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}), std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(0x11223344u, ReStoByteOrder::GetLittleU32(bytes));
    ReStoByteOrder::PutBigU32(bytes, 0x11223344);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}), std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(0x11223344u, ReStoByteOrder::GetBigU32(bytes));
    // The sign must survive the round trip: FF FF has to come back as -1 and not as 65535.
    ReStoByteOrder::PutLittleI16(bytes, -1);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF}), std::vector<uint8_t>(bytes, bytes + 2));
    EXPECT_EQ(-1, ReStoByteOrder::GetLittleI16(bytes));
    ReStoByteOrder::PutLittleU16(bytes, 0x0A0B);
    EXPECT_EQ((std::vector<uint8_t>{0x0B, 0x0A}), std::vector<uint8_t>(bytes, bytes + 2));
}

TEST(DataCollectionTest, StoredLayoutIsHeaderThenRecordsBehindTheirLengths)
{
    DataCollection collection(10240);
    EXPECT_EQ(10240u, collection.GetSize());
    collection.InitializeForWrite(SOURCE);
    std::vector<uint8_t> first = Record(6, 0xAA);
    std::vector<uint8_t> second = Record(10, 0xBB);
    // The length of 6 includes the 4 bytes that CopyToCollection overwrites with the consecutive
    // number, so only two bytes of 0xAA remain.
    ASSERT_TRUE(collection.CopyToCollection(first.data(), 6, 7));
    ASSERT_TRUE(collection.CopyToCollection(second.data(), 10, 0x01020304));
    // 8 bytes of header, then 2 + 6 and 2 + 10 for the records with their length fields: 28.
    EXPECT_EQ(28u, collection.GetUsedLength());
    EXPECT_EQ(2u, collection.GetNumberOfWrittenEntries());
    EXPECT_EQ(7u, collection.GetFirstConsecNumber());
    EXPECT_EQ(0x01020304u, collection.GetLastConsecNumber());
    EXPECT_EQ(SOURCE, collection.GetSourceId());

    // The source id, the entry count and the lengths are little endian, the consecutive numbers
    // big endian. A length field counts its own 2 bytes too, so 8 stands before the record of 6
    // bytes and 12 before that of 10.
    const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 2,    0,    0,    0,    8,    0,
                                           0,    0,    0,    7,    0xAA, 0xAA, 12,   0,    0x01, 0x02,
                                           0x03, 0x04, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB};
    EXPECT_EQ(expected, std::vector<uint8_t>(collection.GetBuffer(), collection.GetBuffer() + 28));
    // The caller's record carries its number in front as well.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 7, 0xAA, 0xAA}), first);

    uint8_t* out = nullptr;
    uint32_t length = 0;
    // Detaching gives the buffer away with its used length, and the collection has none until the
    // same buffer is attached again.
    collection.DetachBeforeWorkWithRingBuffer(out, length);
    EXPECT_EQ(28u, length);
    EXPECT_EQ(nullptr, collection.GetBuffer());
    collection.AttachAfterWorkWithRingBuffer(out);
    EXPECT_EQ(out, collection.GetBuffer());
}

TEST(DataCollectionTest, ARecordFitsWhenItAndItsLengthFitTheRoomLeft)
{
    // A record takes its length plus 2 bytes of the 10232 behind the header. The lengths lie on
    // both sides of what just fits.
    const struct
    {
        uint16_t length;
        uint32_t records;  // that are offered
        uint32_t stored;
    } cases[] = {
        {10230, 1, 1},  // 8 + 10232 = 10240
        {10231, 1, 0},
        {509, 21, 20},  // 20 × 511 = 10220, the 21st needs 511 of 12
        {510, 20, 19},  // 20 × 512 = 10240 > 10232
        {3, 1, 0},      // shorter than its consecutive number
        {4, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        DataCollection collection(10240);
        collection.InitializeForWrite(SOURCE);
        uint32_t stored = 0;
        for (uint32_t index = 0; index < c.records; ++index)
        {
            std::vector<uint8_t> record = Record(c.length, 1);
            // A refusal must change neither the collection nor the record, since SourceInformation
            // lets the same record be offered again to the next collection.
            const uint32_t used = collection.GetUsedLength();
            if (collection.CopyToCollection(record.data(), c.length, index + 1))
                ++stored;
            else
            {
                EXPECT_EQ(used, collection.GetUsedLength());
                EXPECT_EQ(Record(c.length, 1), record) << "a refused record is left as it was";
            }
        }
        EXPECT_EQ(c.stored, stored);
        EXPECT_EQ(c.stored, collection.GetNumberOfWrittenEntries());
    }
}

TEST(DataCollectionTest, ReadingStartsAtAGivenConsecutiveNumberOrAtTheFirstRecord)
{
    DataCollection collection(10240);
    collection.InitializeForWrite(SOURCE);
    std::vector<std::vector<uint8_t>> written;
    for (uint32_t number = 41; number <= 45; ++number)
    {
        // Number 41 gets 5 bytes and number 45 gets 9, each filled with its number, so a mixed-up
        // order or length would show.
        std::vector<uint8_t> record = Record(static_cast<uint16_t>(4 + number - 40), static_cast<uint8_t>(number));
        ASSERT_TRUE(collection.CopyToCollection(record.data(), static_cast<uint16_t>(record.size()), number));
        // Kept after the copy, when the record already carries its number in front, just as it
        // will be read back.
        written.push_back(record);
    }
    EXPECT_EQ(written, ReadAll(collection, 0));
    // The numbers start at 41, so 43 is the third record, two behind the first.
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(written.begin() + 2, written.end()), ReadAll(collection, 43));

    // After the last record nothing more comes and nothing changes.
    uint8_t buffer[16] = {0x55};
    uint32_t length = 99;
    // The reads above have left the collection at its end. The 99 and the 0x55 are marks that a
    // failed read must leave alone.
    EXPECT_FALSE(collection.CopyFromCollection(buffer, sizeof buffer, length));
    EXPECT_EQ(99u, length);
    EXPECT_EQ(0x55, buffer[0]);

    PanicRecorder panics;
    // 40 is just below the first stored number, so there is no record to start at.
    EXPECT_TRUE(ReadAll(collection, 40).empty());
    EXPECT_EQ(std::vector<std::string>{"DataCollection::InitializeForRead consecNum"}, panics.Texts());
}

TEST(DataCollectionTest, ARecordAboveTheReadersCapacityIsAPanicAndCopiedOnlyUpToIt)
{
    DataCollection collection(1024);
    collection.InitializeForWrite(SOURCE);
    std::vector<uint8_t> record = Record(20, 9);
    ASSERT_TRUE(collection.CopyToCollection(record.data(), 20, 1));
    collection.InitializeForRead(0);
    // Larger than the 16 bytes named to the reader, so a copy of the whole record would show at
    // index 16 as a 9 in place of the 0.
    std::vector<uint8_t> destination(24, 0);
    uint32_t length = 0;
    PanicRecorder panics;
    // The cut record still counts as read: the call returns true and reports 16 bytes instead of
    // 20.
    EXPECT_TRUE(collection.CopyFromCollection(destination.data(), 16, length));
    EXPECT_EQ(std::vector<std::string>{"DataCollection::CopyFromCollection length: 20>16"}, panics.Texts());
    EXPECT_EQ(16u, length);
    EXPECT_EQ(0, destination[16]);
}

TEST(DataCollectionTest, AReadBackIsCheckedForItsBufferSourceAndLength)
{
    DataCollection collection(10240);
    collection.InitializeForWrite(SOURCE);
    std::vector<uint8_t> record = Record(100, 3);
    ASSERT_TRUE(collection.CopyToCollection(record.data(), 100, 5));
    uint8_t* out = nullptr;
    uint32_t length = 0;

    // A read of the same source: the header comes back with it.
    collection.DetachBeforeWorkWithRingBuffer(out, length);
    collection.AttachAfterWorkWithRingBuffer(out);
    // 110 is the true use, 8 + 2 + 100, but the collection then reports 512 bytes for the read.
    // The buffer is attached again before this call and detached after it for the transfer.
    collection.InitBeforeReadFromRingBuffer(SOURCE, 110, 77);
    EXPECT_EQ(512u, collection.GetUsedLength());
    EXPECT_EQ(77, collection.GetCuId());
    collection.DetachBeforeWorkWithRingBuffer(out, length);
    EXPECT_EQ(512u, length);
    // The test plays the medium here and writes source id and entry count into the header. The
    // record itself is still in place, as the memory is the same.
    ReStoByteOrder::PutLittleU32(out, SOURCE);  // as the medium gives it back
    ReStoByteOrder::PutLittleU32(out + 4, 1);
    {
        PanicRecorder panics;
        collection.AttachAfterWorkWithRingBuffer(out);
        EXPECT_TRUE(panics.Texts().empty());
    }
    EXPECT_EQ(std::vector<std::vector<uint8_t>>{record}, ReadAll(collection));

    // Each case breaks one rule and expects just the panic for it. The length 10241 is one byte
    // more than the collection holds.
    const struct
    {
        const char* what;
        uint32_t headerSource;
        bool foreignBuffer;
        uint32_t readLength;
        std::vector<std::string> panics;
    } cases[] = {
        {"other source", SOURCE + 1, false, 110, {"DataCollection::AttachAfterWorkWithRingBuffer sourceId"}},
        {"foreign buffer", SOURCE, true, 110, {"DataCollection::AttachReStoRecord pointer"}},
        {"too long", SOURCE, false, 10241, {"DataCollection::InitBeforeReadFromRingBuffer"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PanicRecorder panics;
        collection.InitBeforeReadFromRingBuffer(SOURCE, c.readLength, 1);
        // Must hold for the 10241 bytes as well: after the panic the length is still kept within
        // the buffer.
        EXPECT_LE(collection.GetUsedLength(), collection.GetSize());
        collection.DetachBeforeWorkWithRingBuffer(out, length);
        EXPECT_LE(length, collection.GetSize());
        ReStoByteOrder::PutLittleU32(out, c.headerSource);
        uint8_t foreign[512] = {};
        collection.AttachAfterWorkWithRingBuffer(c.foreignBuffer ? foreign : out);
        EXPECT_EQ(c.panics, panics.Texts());
        if (c.foreignBuffer)
        {
            EXPECT_EQ(nullptr, collection.GetBuffer());
            // The foreign buffer was refused and the collection left without one, so its own is
            // given back here for the check below and the next case.
            collection.AttachAfterWorkWithRingBuffer(out);
        }
        EXPECT_EQ(out, collection.GetBuffer());
    }
}

TEST(DataCollectionTest, UseWithoutItsBufferOrBeforeInitialisationIsAPanic)
{
    DataCollection collection(512);
    PanicRecorder panics;
    uint8_t record[8] = {};
    uint32_t length = 0;
    // Nothing has been initialised yet, so both copies must return false with a panic of their
    // own.
    EXPECT_FALSE(collection.CopyToCollection(record, 8, 1));
    EXPECT_FALSE(collection.CopyFromCollection(record, 8, length));
    uint8_t* out = nullptr;
    collection.InitializeForWrite(SOURCE);
    // Panics for want of entries but still gives the buffer away. That is why the next two
    // initialisations and the second detach panic in turn, each finding no buffer.
    collection.DetachBeforeWorkWithRingBuffer(out, length);  // nothing written yet
    collection.InitializeForWrite(SOURCE);
    collection.InitializeForRead(0);
    collection.DetachBeforeWorkWithRingBuffer(out, length);
    EXPECT_EQ((std::vector<std::string>{
                  "DataCollection::CopyToCollection not initialised", "DataCollection::CopyFromCollection not initialised",
                  "DataCollection::DetachBeforeWorkWithRingBuffer no Entries", "DataCollection::InitializeForWrite",
                  "DataCollection::InitializeForRead buffer", "DataCollection::DetachBeforeWorkWithRingBuffer"}),
              panics.Texts());
    // 8 bytes of header and 2 for the length of each record: 8 + 20 * 2 = 48.
    EXPECT_EQ(8u, DataCollection::MinAdminSize(0));
    EXPECT_EQ(48u, DataCollection::MinAdminSize(20));
}
