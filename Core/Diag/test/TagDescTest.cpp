/*
 * Checks how buffers and counters kept on a tag store their contents and find them again, using a
 * fake tag handler whose fields the tests fill and read byte by byte. StartBuffer and StartCounter
 * make a descriptor inside the core and call init, then prepare. Restart replaces only the core,
 * while the fake tag and the file-system root stay, as they would over a restart of the program.
 */
#include "DiagKinds.h"
#include "DiagTestCore.h"
#include "FakeTagHandler.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "TagBufDesc.h"
#include "TagCntDesc.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The bytes of a counter's field: total, value and limit, four bytes each with the lowest first,
// so a total of 1000 starts with E8 03 00 00. The cast to unsigned keeps the shift free of sign
// bits for negative numbers.
Bytes Record(int32_t total, int32_t value, int32_t limit)
{
    Bytes bytes;
    for (int32_t number : {total, value, limit})
        for (int index = 0; index < 4; ++index)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * index)));
    return bytes;
}

class TagDescTest : public ::testing::Test
{
protected:
    Lines Entries(BufDesc& buffer)
    {
        std::deque<std::string> lines;
        core->Run([&] { buffer.copyEntries(lines); });
        return {lines.begin(), lines.end()};
    }
    // Gives the value before the total, the other way round from Record: a field of Record(1000,
    // 10, 0) reads here as {10, 1000, 0}.
    std::vector<int32_t> Numbers(CntDesc& counter)
    {
        int32_t value = 0;
        int32_t total = 0;
        int32_t limit = 0;
        counter.get(value, total, limit);
        return {value, total, limit};
    }
    // The buffer made and started in a fresh core, as at a start of the program.
    std::unique_ptr<TagBufDesc> StartBuffer(const std::string& name, int32_t entries, uint16_t entrySize)
    {
        std::unique_ptr<TagBufDesc> buffer;
        core->Run([&] {
            buffer = std::make_unique<TagBufDesc>(name, "%s", DIAG_TAG, entries, DIAG_TS_NONE, entrySize, "PUMPTAG");
            buffer->init();
            uint32_t waited = 0;
            buffer->prepare(waited);
        });
        return buffer;
    }
    // The counter is made before the INIT phases, since the non-volatile memory handler takes its
    // allocations in phase 5, and is started after them. The phases run here, so a second counter
    // in one test needs Restart first.
    std::unique_ptr<TagCntDesc> StartCounter(int32_t interval)
    {
        std::unique_ptr<TagCntDesc> counter;
        core->Run([&] {
            counter = std::make_unique<TagCntDesc>("SC", DIAG_TAG, 0, 0, 0, -1, "PUMPTAG", "SC", interval);
        });
        core->Init(1, 6);
        core->Run([&] {
            counter->init();
            uint32_t waited = 0;
            counter->prepare(waited);
        });
        return counter;
    }
    void Restart()
    {
        // Stop saves the handler's storages, which carry counts over to the next core. The old
        // core is dropped before the new one is made; a plain assignment would build the second
        // while the first still exists.
        core->Stop();
        core.reset();
        core = std::make_unique<DiagTestCore>();
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    FakeTagHandler tags{{"PUMPTAG"}};
    // Declared last, so it is destroyed first, while the tag handler, the panic recorder and the
    // root it runs on still exist.
    std::unique_ptr<DiagTestCore> core = std::make_unique<DiagTestCore>();
};

TEST_F(TagDescTest, ABufferTakesTheFirstFreeFieldAndComesBackFromItsImage)
{
    // "da" holds another name and "db" a counter record, so "dc" is the first field left for the
    // buffer.
    tags.Put("PUMPTAG", "da", 0, {'O', 'T', 'H', 'E', 'R', 0});
    tags.Put("PUMPTAG", "db", 5, Record(1, 2, 3));
    std::unique_ptr<TagBufDesc> buffer = StartBuffer("PUMP.LOG", 10, 40);
    EXPECT_EQ("PUMP", buffer->getName());
    EXPECT_EQ("dc", buffer->getFieldName());
    core->Run([&] {
        for (const char* text : {"one", "two"})
            buffer->enter({text, 7, 0});
    });
    const FakeTagHandler::Fields fields = tags.FieldsOf("PUMPTAG");
    // 4 bytes of name, 1 zero, 4 of seconds, 2 of index and 10 * 41 of slots make 421; a slot is
    // one byte larger than the entry size of 40.
    ASSERT_EQ(421u, fields.at("dc").bytes.size()) << "name, zero, seconds, oldest index and 10 slots of 41 bytes";
    EXPECT_EQ(0, fields.at("dc").type);
    EXPECT_EQ('P', fields.at("dc").bytes[0]);
    EXPECT_EQ(0, fields.at("dc").bytes[4]);
    EXPECT_EQ(7, fields.at("dc").bytes[5]) << "the last entry's seconds";
    // Two entries fill slots 0 and 1, so the index stands at slot 2, the next one to be written.
    EXPECT_EQ(2, fields.at("dc").bytes[9]) << "the oldest index";
    // The name in the image leads back to "dc"; a search for a free field alone would have gone on
    // to "dd".
    std::unique_ptr<TagBufDesc> again = StartBuffer("PUMP.LOG", 10, 40);
    EXPECT_EQ("dc", again->getFieldName());
    EXPECT_EQ((Lines{"one", "two"}), Entries(*again));
    std::unique_ptr<TagBufDesc> resized = StartBuffer("PUMP.LOG", 5, 40);
    EXPECT_TRUE(Entries(*resized).empty()) << "an image of another size is written anew";
    EXPECT_EQ(4u + 7u + 5u * 41u, tags.FieldsOf("PUMPTAG").at("dc").bytes.size());
    core->Run([&] {
        buffer.reset();
        again.reset();
        resized.reset();
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagDescTest, AResetLeavesNoOldLineOnTheTag)
{
    std::unique_ptr<TagBufDesc> buffer = StartBuffer("LOG", 3, 10);
    core->Run([&] {
        buffer->enter({"old", 1, 0});
        // This empties the descriptor and its image on the tag, whereas buffer.reset() below drops
        // the object itself.
        buffer->reset();
    });
    std::unique_ptr<TagBufDesc> again = StartBuffer("LOG", 3, 10);
    EXPECT_TRUE(Entries(*again).empty());
    core->Run([&] {
        buffer.reset();
        again.reset();
    });
}

TEST_F(TagDescTest, EveryFieldTakenPanics)
{
    // Fields run from "da" to "dz", so 26 records leave none free. The recorder takes the panic
    // and the test goes on, with a buffer that still has to be dropped in the core.
    for (char letter = 'a'; letter <= 'z'; ++letter)
        tags.Put("PUMPTAG", std::string("d") + letter, 5, Record(0, 0, 0));
    std::unique_ptr<TagBufDesc> buffer = StartBuffer("LOG", 3, 10);
    EXPECT_EQ(Lines{"no more buffers allowed in EEPROM"}, panics.Texts());
    core->Run([&] { buffer.reset(); });
}

TEST_F(TagDescTest, ACounterWritesItsTagEveryIntervalAndKeepsTheCountsBetween)
{
    tags.Put("PUMPTAG", "SC", 5, Record(1000, 10, 0));
    std::unique_ptr<TagCntDesc> counter = StartCounter(100);
    EXPECT_EQ((std::vector<int32_t>{10, 1000, 0}), Numbers(*counter));
    core->Run([&] {
        for (int step = 0; step < 99; ++step)
            counter->add(1);
    });
    EXPECT_EQ(Record(1000, 10, 0), tags.FieldsOf("PUMPTAG").at("SC").bytes) << "99 additions stay off the tag";
    // The 100th addition reaches the interval and writes all of them at once: 1000 + 100 and 10 +
    // 100.
    core->Run([&] { counter->add(1); });
    EXPECT_EQ(Record(1100, 110, 0), tags.FieldsOf("PUMPTAG").at("SC").bytes);
    core->Run([&] {
        for (int step = 0; step < 5; ++step)
            counter->add(1);
    });
    // The five additions since the write are short of the next interval, so they must survive the
    // stop. The old counter is dropped only afterwards and still exists while the storages are
    // saved.
    Restart();
    counter.reset();
    counter = StartCounter(100);
    EXPECT_EQ((std::vector<int32_t>{115, 1105, 0}), Numbers(*counter)) << "the counts since the write come back";
    core->Run([&] { counter.reset(); });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagDescTest, CountsMadeWhileTheTagIsAwayJoinItWhenItComesBack)
{
    tags.Put("PUMPTAG", "SC", 5, Record(1000, 10, 0));
    std::unique_ptr<TagCntDesc> counter = StartCounter(100);
    tags.Remove("PUMPTAG");
    core->Run([&] {
        counter->onTagEvent("PUMPTAG");
        // 150 additions pass the interval of 100 while there is no tag to write to; none of them
        // may be lost.
        for (int step = 0; step < 150; ++step)
            counter->add(1);
    });
    EXPECT_EQ((std::vector<int32_t>{150, 150, 0}), Numbers(*counter)) << "a failed read starts from zero";
    tags.Put("PUMPTAG", "SC", 5, Record(1000, 10, 0));
    core->Run([&] { counter->onTagEvent("PUMPTAG"); });
    // The counts made meanwhile are added to what the tag holds: 10 + 150 and 1000 + 150.
    EXPECT_EQ((std::vector<int32_t>{160, 1150, 0}), Numbers(*counter));
    tags.Put("PUMPTAG", "SC", 5, Record(7, 3, 0));
    core->Run([&] { counter->onTagEvent("PUMPTAG"); });
    // The 150 have already been joined once and are not added again, which would give 153 and 157.
    EXPECT_EQ((std::vector<int32_t>{3, 7, 0}), Numbers(*counter)) << "a tag written elsewhere is taken as it is";
    core->Run([&] { counter.reset(); });
}
}  // namespace
