/*
 * Checks raw data record headers byte for byte and the life of the buffer that carries them. The
 * header tests build each kind, serialize it with WriteBytes and compare size, id and field bytes.
 * The buffer tests follow the order a record goes through: SetHeader reserves space, Append adds
 * points, Finish completes the header, and GetData exposes the block. After that the block is
 * either emptied with Reset or handed over with Release.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PanicRecorder.h"
#include "RawDataAnalysisStartHeader.h"
#include "RawDataEquidistantHeader.h"
#include "RawDataInfoHeader.h"
#include "RawDataMonitorHeader.h"
#include "RawDataNonEquidistantHeader.h"
#include "RawDataRunCreatedHeader.h"
#include "RawDataRunRecordBuffer.h"
#include "RawDataScanHeader.h"
#include "RawDataSimpleDataHeader.h"
#include "RawDataSimpleInfoHeader.h"
#include "RawDataSourceEndHeader.h"
#include "RawDataSourceStartHeader.h"
#include "RawDataStopHeader.h"
#include "RawDataTestSupport.h"

namespace
{
// The analysis start record shows this as two four-byte words, 1 and then 1000 (0x03E8).
const Rational TIME_BASE(1, 1000);

// Copies the bytes out, so the result stays valid after the buffer is reset. A length of 0 gives
// an empty vector.
Bytes RecordBytes(const RawDataRecordBuffer& buffer)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    buffer.GetData(data, length);
    return Bytes(data, data + length);
}
}  // namespace

TEST(RawDataRecordTest, HeaderSizeAndIdOfEveryKind)
{
    struct Case
    {
        uint8_t id;
        std::function<std::unique_ptr<RawDataHeader>()> make;
        uint32_t size;
    };
    // The sizes include the ten bytes that all headers begin with. Headers that serve two ids get
    // theirs through the constructor; the others fix it themselves.
    const Case cases[] = {
        {1, [] { return std::make_unique<RawDataAnalysisStartHeader>(); }, 44},
        {2, [] { return std::make_unique<RawDataStopHeader>(2); }, 30},
        {3, [] { return std::make_unique<RawDataRunCreatedHeader>(); }, 31},
        {4, [] { return std::make_unique<RawDataStopHeader>(4); }, 30},
        {5, [] { return std::make_unique<RawDataSourceStartHeader>(5); }, 14},
        {6, [] { return std::make_unique<RawDataSourceEndHeader>(6, 1); }, 18},
        {7, [] { return std::make_unique<RawDataSourceStartHeader>(7); }, 14},
        {8, [] { return std::make_unique<RawDataSourceEndHeader>(8, 1); }, 18},
        {9, [] { return std::make_unique<RawDataMonitorHeader>(9); }, 36},
        {10, [] { return std::make_unique<RawDataMonitorHeader>(10); }, 36},
        {11, [] { return std::make_unique<RawDataInfoHeader>(TIME_BASE); }, 32},
        {12, [] { return std::make_unique<RawDataSimpleInfoHeader>(TIME_BASE); }, 33},
        {13, [] { return std::make_unique<RawDataSimpleDataHeader>(); }, 22},
        {14, [] { return std::make_unique<RawDataEquidistantHeader>(1); }, 30},
        {15, [] { return std::make_unique<RawDataNonEquidistantHeader>(1); }, 22},
        {16, [] { return std::make_unique<RawDataScanHeader>(1); }, 28},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.id));
        std::unique_ptr<RawDataHeader> header = c.make();
        EXPECT_EQ(header->GetHeaderId(), c.id);
        const Bytes bytes = WriteBytes(*header);
        // Stops here on a wrong size, because the next check takes ten bytes from the front and
        // must not run past the end.
        ASSERT_EQ(bytes.size(), c.size);
        // A fresh header begins with four zero bytes, a 1, its id and four more zero bytes,
        // whatever its kind.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), (Bytes{0, 0, 0, 0, 1, c.id, 0, 0, 0, 0}));
    }
}

TEST(RawDataRecordTest, PairedHeadersRefuseOtherIds)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<RawDataHeader>(uint8_t)> make;
        uint8_t first;
        uint8_t second;
    };
    const Case cases[] = {
        {"stop", [](uint8_t id) { return std::make_unique<RawDataStopHeader>(id); }, 2, 4},
        {"source start", [](uint8_t id) { return std::make_unique<RawDataSourceStartHeader>(id); }, 5, 7},
        {"source end", [](uint8_t id) { return std::make_unique<RawDataSourceEndHeader>(id, 1); }, 6, 8},
        {"monitor", [](uint8_t id) { return std::make_unique<RawDataMonitorHeader>(id); }, 9, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Runs from 0 to 17, one beyond each end of the ids 1 to 16, so both neighbours of the
        // valid range are tried too.
        for (uint8_t id = 0; id <= 17; ++id)
        {
            // A new recorder for each id keeps the reports of one construction apart from those of
            // the next.
            PanicRecorder panics;
            (void)c.make(id);
            const bool paired = id == c.first || id == c.second;
            EXPECT_EQ(panics.Texts(),
                      paired ? std::vector<std::string>{} : std::vector<std::string>{"RawData: Invalid header ID"})
                << static_cast<int>(id);
        }
    }
}

TEST(RawDataRecordTest, FilledHeadersWriteTheirFieldsBigEndian)
{
    RawDataEquidistantHeader equidistant(0x0102);
    equidistant.Fill(3, 4, 0x0506070809LL);
    equidistant.SetItemCount(248);
    // The item count 248 fills bytes 20 and 21, and the five-byte value 0x0506070809 is padded
    // with zeros to eight bytes.
    EXPECT_EQ(WriteBytes(equidistant), (Bytes{0, 0, 0, 0, 1, 14, 0,   0, 0, 0, 0x01, 0x02, 0,    0,    0,
                                              3, 0, 0, 0, 4, 0,  248, 0, 0, 0, 0x05, 0x06, 0x07, 0x08, 0x09}));
    RawDataSourceEndHeader end(8, 9);
    end.Fill(2, 4);
    // The 9 from the constructor lands between the two filled values: 2 in four bytes, then 9 and
    // 4 in two bytes each.
    EXPECT_EQ(WriteBytes(end), (Bytes{0, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 2, 0, 9, 0, 4}));
    RawDataRunCreatedHeader created;
    created.Fill(1, 2, 3, -1, 1);
    // The -1 is written as eight 0xFF bytes, so the field keeps its sign over the full width. The
    // last argument takes a single byte.
    EXPECT_EQ(WriteBytes(created), (Bytes{0, 0, 0, 0, 1, 3, 0,    0,    0,    0,    0,    0,    0,    1,    0, 0,
                                          0, 2, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}));
    RawDataAnalysisStartHeader analysis;
    analysis.Fill(TIME_BASE, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(WriteBytes(analysis), (Bytes{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x03, 0xE8, 0, 0, 0, 1,
                                           0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 5, 0, 0, 0,    0,    0, 0, 0, 6}));
}

TEST(RawDataRecordTest, BufferReservesTheHeaderAppendsWhatFitsAndWritesTheHeaderWhenFinished)
{
    // Room for the 30-byte header and exactly two points of four bytes.
    RawDataRunRecordBuffer buffer(30 + 8);
    EXPECT_EQ(buffer.GetRunId(), 0);
    EXPECT_EQ(buffer.GetHeaderId(), 0);
    RawDataEquidistantHeader header(2);
    header.Fill(1, 1, 100);
    buffer.SetHeader(header);
    EXPECT_EQ(buffer.GetHeaderId(), 14);
    // The header's space is taken as soon as it is set: 38 - 30 = 8 bytes remain, before anything
    // is appended.
    EXPECT_EQ(buffer.GetFree(), 8);

    RawDataPointInt32 first(2, 7);
    RawDataPointInt32 second(2, 8);
    RawDataPointInt32 third(2, 9);
    // Without a header of its own a point takes only the four bytes of its value; otherwise two
    // would not fit into the 8 free bytes.
    for (RawDataPointInt32* point : {&first, &second, &third})
        point->SetHeaderFormat(RawDataPoint::HEADER_NONE);
    EXPECT_TRUE(buffer.Append(first));
    EXPECT_TRUE(buffer.Append(second));
    // A full record refuses the item and stays as it was.
    EXPECT_FALSE(buffer.Append(third));
    EXPECT_EQ(buffer.GetItemCount(), 2);
    EXPECT_EQ(buffer.GetFree(), 0);
    buffer.Finish();
    Bytes bytes = RecordBytes(buffer);
    ASSERT_EQ(bytes.size(), 38u);
    EXPECT_EQ(bytes[21], 2);  // the item count in the header
    EXPECT_EQ(Bytes(bytes.begin() + 30, bytes.end()), (Bytes{0, 0, 0, 7, 0, 0, 0, 8}));

    buffer.SetRunId(5);
    EXPECT_EQ(buffer.GetRunId(), 5);
    // Reset gives back the header's space as well, so all 38 bytes are free again and GetData
    // reports a length of 0.
    buffer.Reset();
    EXPECT_EQ(buffer.GetHeaderId(), 0);
    EXPECT_EQ(buffer.GetItemCount(), 0);
    EXPECT_EQ(buffer.GetFree(), 38);
    EXPECT_TRUE(RecordBytes(buffer).empty());
}

TEST(RawDataRecordTest, ReleasedBlockBelongsToWhoeverTookIt)
{
    auto buffer = std::make_unique<RawDataRecordBuffer>(64);
    RawDataSourceStartHeader header(5);
    header.Fill(3);
    buffer->SetHeader(header);
    buffer->Finish();
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // The pointer is fetched before Release, since it is the only way the test can reach the block
    // afterwards.
    buffer->GetData(data, length);
    EXPECT_EQ(length, 14u);
    buffer->Release();
    RawDataPointInt32 point(1, 1);
    // Once released, the buffer has no block to write to and refuses even a small point.
    EXPECT_FALSE(buffer->Append(point));
    buffer.reset();
    // The block outlives the buffer; its new owner frees it (the leak check sees that it is freed once).
    EXPECT_EQ(data[5], 5);
    // Byte 13 is the last of the 14-byte header and holds the low byte of the filled value 3.
    EXPECT_EQ(data[13], 3);
    delete[] data;
}
