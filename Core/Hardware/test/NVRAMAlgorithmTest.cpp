/*
 * Checks how five storage algorithms place entries in a byte image, which changes they report and
 * how they recover on a restart. A bench owns the image, the allocations and the sink; it attaches
 * the algorithm, lays the entries out and leaves the start to the test. A test then starts it cold
 * or warm, reads and writes by handle, and compares the reports taken since the last look. Several
 * tests alter image bytes directly between two starts to imitate an interrupted or damaged memory.
 */
#include "FileSystemForcedLines.h"
#include "NVRAMAllocation.h"
#include "NVRAMFlashAlgorithm.h"
#include "NVRAMJournalAlgorithm.h"
#include "NVRAMPackedAlgorithm.h"
#include "NVRAMSlotAlgorithm.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The algorithms as pure units: an image, allocations and a sink that records every change report.
namespace
{
using Report = std::pair<int32_t, int32_t>;
using Reports = std::vector<Report>;

class RecordingSink final : public NVRAMChangeSink
{
public:
    // Reports are kept in the order they arrive, since the tests compare the sequence and not just
    // the set of changes.
    void dataChanged(int32_t offset, int32_t length) override { reports.emplace_back(offset, length); }
    // Leaves the list empty, so each comparison covers only the changes since the previous call.
    Reports Take() { return std::exchange(reports, {}); }

private:
    Reports reports;
};

// An algorithm on an image of size bytes with allocations of the given names and sizes (handles in
// that order, defaults of the byte 0x11 * (handle + 1)).
struct Bench
{
    Bench(std::unique_ptr<NVRAMAlgorithm> made, int32_t size, const std::vector<std::pair<std::string, int32_t>>& blocks,
          uint8_t fill = 0)
        : algorithm(std::move(made)), image(static_cast<size_t>(size), fill)
    {
        // The algorithm reports to this sink and works on this image long after the constructor,
        // so a bench must stay where it was built. Attaching comes before the layout, which needs
        // the size.
        algorithm->attach(image.data(), size, sink);
        std::map<std::string, NVRAMAllocation*> byName;
        for (const auto& [name, length] : blocks)
        {
            auto allocation = std::make_unique<NVRAMAllocation>();
            allocation->name = name;
            allocation->handle = static_cast<int32_t>(owned.size());
            allocation->size = length;
            // Handle 0 is filled with 0x11 and handle 1 with 0x22, so a read that returns another
            // entry's bytes shows up.
            allocation->defaultData.assign(static_cast<size_t>(length), static_cast<uint8_t>(0x11 * (owned.size() + 1)));
            // The map sorts by name while handles follow the order of the list; this is what lets
            // the tests tell the two orders apart.
            byName[name] = allocation.get();
            owned.push_back(std::move(allocation));
        }
        algorithm->layout(byName);
    }
    // The layout writes the address into the allocation, so this is meaningful only once the
    // constructor has run it.
    int32_t Address(int32_t handle) const { return owned[static_cast<size_t>(handle)]->address; }
    std::vector<uint8_t> Read(int32_t handle, int32_t length)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        EXPECT_TRUE(algorithm->read(handle, bytes.data(), length));
        return bytes;
    }

    std::unique_ptr<NVRAMAlgorithm> algorithm;
    std::vector<uint8_t> image;
    std::vector<std::unique_ptr<NVRAMAllocation>> owned;
    RecordingSink sink;
};

TEST(NVRAMAlgorithmTest, TheLayoutFollowsTheNamesAndTheColdStartReportsTheUsedBytesInPieces)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<NVRAMAlgorithm> algorithm;
        std::vector<int32_t> addresses;
        int32_t used;
    };
    // Handle 0 is "B" and handle 1 is "A", and "A" is placed first. Slots start at 128 and take
    // 128 bytes each: 128 and 256, used 384. Packed entries follow the 30-byte version field
    // directly: 30 and 130, used 230. The journal puts its record of 4 + 4 + 128 bytes in between:
    // 166 and 266, used 366.
    Case cases[] = {
        {"slot", std::make_unique<NVRAMSlotAlgorithm>(), {256, 128}, 384},
        {"packed", std::make_unique<NVRAMPackedAlgorithm>(), {130, 30}, 230},
        {"journal", std::make_unique<NVRAMJournalAlgorithm>(), {266, 166}, 366},
    };
    for (Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Bench bench(std::move(test.algorithm), 20480, {{"B", 100}, {"A", 100}});
        EXPECT_EQ(test.addresses, (std::vector<int32_t>{bench.Address(0), bench.Address(1)}));
        EXPECT_EQ(test.used, bench.algorithm->getUsed());
        bench.algorithm->start(true);
        Reports expected;
        // The last piece is cut to the used bytes: 230 gives (0, 128) and (128, 102), and 366 ends
        // with (256, 110).
        for (int32_t piece = 0; piece < test.used; piece += 128)
            expected.emplace_back(piece, std::min(128, test.used - piece));
        EXPECT_EQ(expected, bench.sink.Take());
        EXPECT_EQ(std::vector<uint8_t>(100, 0x11), bench.Read(0, 100));
        // A WARM start of slots and packed entries changes nothing.
        bench.algorithm->start(false);
        EXPECT_EQ(Reports{}, bench.sink.Take());
    }
}

TEST(NVRAMAlgorithmTest, TheLayoutRefusesLongEntriesAndAFullImage)
{
    PanicRecorder panics;
    // 128 bytes is the longest entry, so 129 is the first refused length.
    Bench tooLong(std::make_unique<NVRAMPackedAlgorithm>(), 20480, {{"A", 129}});
    std::vector<std::pair<std::string, int32_t>> many;
    for (int index = 0; index < 160; ++index)
        many.emplace_back("E" + std::to_string(1000 + index), 4);
    // An image of 20480 bytes has 160 units of 128. The first is not given to entries, and even an
    // entry of 4 bytes takes a whole unit, so 159 of the 160 entries fit and the last one panics.
    Bench full(std::make_unique<NVRAMSlotAlgorithm>(), 20480, many);
    EXPECT_EQ((std::vector<std::string>{"NVRAM entry too long", "NVRAM out of memory"}), panics.Texts());
    EXPECT_EQ(128 + 159 * 128, full.algorithm->getUsed());
}

TEST(NVRAMAlgorithmTest, AWriteReportsItsBytesOnceAndTheChecksPanic)
{
    PanicRecorder panics;
    Bench bench(std::make_unique<NVRAMPackedAlgorithm>(), 20480, {{"A", 4}});
    bench.algorithm->start(true);
    (void)bench.sink.Take();
    const uint8_t bytes[5] = {5, 6, 7, 8, 9};
    // The second write carries the bytes already stored: it succeeds but reports nothing, which is
    // why one report is expected for two writes.
    for (int time = 0; time < 2; ++time)
        EXPECT_TRUE(bench.algorithm->write(0, bytes, 4));
    EXPECT_EQ((Reports{{30, 4}}), bench.sink.Take());
    uint8_t out[5] = {};
    // Handle 1 was not allocated, and five bytes exceed the entry of four; both calls return false
    // after their panic.
    EXPECT_FALSE(bench.algorithm->read(1, out, 4));
    EXPECT_FALSE(bench.algorithm->write(0, bytes, 5));
    EXPECT_EQ((std::vector<std::string>{"unexpected handle", "too long"}), panics.Texts());
}

TEST(NVRAMAlgorithmTest, TheJournalReportsSixChangesPerWriteAndAWarmStartFinishesAWriteCutShort)
{
    Bench bench(std::make_unique<NVRAMJournalAlgorithm>(), 3780, {{"A", 8}, {"B", 5}});
    bench.algorithm->start(true);
    (void)bench.sink.Take();
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(bench.algorithm->write(1, bytes, 5));
    const int32_t b = bench.Address(1);
    // The order makes the write recoverable: the target address at 30 and the data at 38 go first,
    // then the length at 34 marks the record as valid. The entry itself is changed next, and the
    // length is cleared last. With "A" at 166 and eight bytes long, "B" lies at 174.
    EXPECT_EQ((Reports{{30, 4}, {38, 5}, {34, 4}, {b, 5}, {34, 4}}), bench.sink.Take());

    // A write whose last two steps did not reach the master: the journal holds it.
    const uint8_t cut[5] = {9, 9, 9, 9, 9};
    // The address at 30 is still that of "B" from the write before, so new data and a length of 5
    // complete a valid record. The warm start copies the data to the entry and clears the length.
    std::memcpy(&bench.image[38], cut, 5);
    bench.image[34] = 5;
    bench.algorithm->start(false);
    EXPECT_EQ((Reports{{b, 5}, {34, 4}}), bench.sink.Take());
    EXPECT_EQ(std::vector<uint8_t>(cut, cut + 5), bench.Read(1, 5));
    EXPECT_EQ(0, bench.image[34]);
}

TEST(NVRAMAlgorithmTest, AJournalThatDoesNotFitTheLayoutStartsCold)
{
    FileSystemForcedLines lines;
    struct Case
    {
        const char* what;
        int32_t address;
        int32_t length;
    };
    // "A" occupies 166 to 173, so the used bytes end at 174. An address of 30 would overwrite the
    // record itself, and 176 lies behind the last entry.
    const Case cases[] = {{"length above 128", 166, 129}, {"negative length", 166, -1}, {"below the data", 30, 4},
                          {"beyond the used bytes", 176, 4}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Bench bench(std::make_unique<NVRAMJournalAlgorithm>(), 3780, {{"A", 8}});
        for (int32_t byte = 0; byte < 4; ++byte)
        {
            // Both numbers are stored with the low byte first. The cast to unsigned turns -1 into
            // four bytes of 0xFF.
            bench.image[30 + byte] = static_cast<uint8_t>(static_cast<uint32_t>(test.address) >> (8 * byte));
            bench.image[34 + byte] = static_cast<uint8_t>(static_cast<uint32_t>(test.length) >> (8 * byte));
        }
        bench.algorithm->start(false);
        EXPECT_TRUE(static_cast<NVRAMJournalAlgorithm&>(*bench.algorithm).startedCold());
        EXPECT_EQ(std::vector<uint8_t>(8, 0x11), bench.Read(0, 8));
        // The cold start reports all 174 used bytes: 128 + 46.
        EXPECT_EQ((Reports{{0, 128}, {128, 46}}), bench.sink.Take());
    }
}

TEST(NVRAMAlgorithmTest, FlashWritesAppendAndAFullBankIsCompactedIntoTheOther)
{
    Bench bench(std::make_unique<NVRAMFlashAlgorithm>(), 16384, {{"A", 4}}, 0xFF);
    auto& flash = static_cast<NVRAMFlashAlgorithm&>(*bench.algorithm);
    std::memcpy(bench.image.data(), "VERSION", 7);
    flash.start(true);
    // COLD: the defaults go to bank 0 and are compacted into bank 1.
    Reports compaction;
    // A bank has eight sectors of 1024 bytes, and a report of length 0 names a sector by its
    // start. The new bank receives its data and then its signature at 8184; only after that is the
    // old bank's last sector, the one with its signature, reported. A signature therefore exists
    // at each moment of the change.
    for (int32_t sector = 0; sector < 8; ++sector)
        compaction.emplace_back(8192 + sector * 1024, 0);
    compaction.insert(compaction.end(), {{8192, 48}, {8192 + 8184, 8}, {7168, 0}});
    EXPECT_EQ(compaction, bench.sink.Take());
    EXPECT_EQ(8192, flash.activeBank());
    EXPECT_EQ(8192 + 48, flash.freePointer());
    EXPECT_EQ(std::vector<uint8_t>(4, 0x11), bench.Read(0, 4));

    // 16-byte copies from the free pointer until the next one would reach the signature block.
    const int32_t copies = (8184 - 48) / 16;
    for (int32_t value = 0; value < copies; ++value)
    {
        // Neighbouring values differ in the first byte, so each write really changes the entry;
        // the wrap after 255 does not matter.
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), 0, 0, 1};
        ASSERT_TRUE(flash.write(0, bytes, 4));
        const Reports reports = bench.sink.Take();
        ASSERT_EQ(2u, reports.size());
        EXPECT_EQ(Report(8192 + 48 + value * 16, 4), reports[0]);
    }
    EXPECT_EQ(8192, flash.activeBank());
    const uint8_t last[4] = {0xAB, 0, 0, 1};
    ASSERT_TRUE(flash.write(0, last, 4));
    const Reports reports = bench.sink.Take();
    // Eleven reports of the compaction into bank 0 (eight sectors, data, signature, old
    // signature's sector) and two of the write itself, which lands at 48 behind the compacted
    // data.
    ASSERT_EQ(13u, reports.size());
    EXPECT_EQ(Report(0, 0), reports[0]);
    EXPECT_EQ(Report(8192 + 7168, 0), reports[10]);
    EXPECT_EQ(Report(48, 4), reports[11]);
    EXPECT_EQ(0, flash.activeBank());
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), bench.Read(0, 4));

    // Every WARM start moves the data to the other bank.
    flash.start(false);
    EXPECT_EQ(8192, flash.activeBank());
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), bench.Read(0, 4));
}

TEST(NVRAMAlgorithmTest, AFlashImageWithoutSignatureOrWithABrokenChainStartsCold)
{
    FileSystemForcedLines lines;
    for (const char* what : {"signature", "chain"})
    {
        SCOPED_TRACE(what);
        Bench bench(std::make_unique<NVRAMFlashAlgorithm>(), 16384, {{"A", 4}}, 0xFF);
        auto& flash = static_cast<NVRAMFlashAlgorithm&>(*bench.algorithm);
        // After this cold start bank 1 is active, so the damage below is done at offsets from
        // 8192.
        flash.start(true);
        if (std::string(what) == "signature")
            bench.image[8192 + 8184] = 0;
        else
            bench.image[8192 + 32 + 8] = 0x10;  // a link back to offset 16 of the image
        flash.start(false);
        EXPECT_TRUE(flash.startedCold());
        EXPECT_EQ(std::vector<uint8_t>(4, 0x11), bench.Read(0, 4));
    }
    const std::vector<std::string> named = lines.Get();
    EXPECT_EQ((std::vector<std::string>{"warm start without signature", "NVRAMHandler : flash chains broken, the memory "
                                                                         "starts COLD"}),
              named);
}

// A bank that its live data fill leaves no room for a new copy: the write is refused, the signature
// stays.
TEST(NVRAMAlgorithmTest, AFlashWriteThatCannotFitAfterACompactionIsRefused)
{
    FileSystemForcedLines lines;
    std::vector<std::pair<std::string, int32_t>> blocks;
    // 59 slots of 136 bytes from 32 end at 8056: the next copy would end at 8192.
    for (int index = 0; index < 59; ++index)
        blocks.emplace_back("E" + std::to_string(100 + index), 128);
    // The live data of this bank fills it without any outdated copies: 32 + 59 * 136 = 8056.
    // Compacting frees nothing, and a further copy would run past the signature at 8184.
    Bench bench(std::make_unique<NVRAMFlashAlgorithm>(), 16384, blocks, 0xFF);
    auto& flash = static_cast<NVRAMFlashAlgorithm&>(*bench.algorithm);
    flash.start(true);
    const std::vector<uint8_t> bytes(128, 0x42);
    EXPECT_FALSE(flash.write(0, bytes.data(), 128));
    // The refused write must leave the old value readable and the active bank marked as valid.
    EXPECT_EQ(std::vector<uint8_t>(128, 0x11), bench.Read(0, 128));
    const int32_t bank = flash.activeBank();
    EXPECT_EQ(0x5A5AA5A5u, static_cast<uint32_t>(bench.image[bank + 8184]) | bench.image[bank + 8185] << 8 |
                               bench.image[bank + 8186] << 16 | static_cast<uint32_t>(bench.image[bank + 8187]) << 24);
    EXPECT_EQ(std::vector<std::string>{"NVRAMHandler : flash bank full, the write of E100 is refused"}, lines.Get());
}
}  // namespace
