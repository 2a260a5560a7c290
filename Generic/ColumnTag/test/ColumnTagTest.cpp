/*
 * Tests one column against a tag in a hosted core, calling it inside block.Run and feeding it tag
 * events and clock ticks. Data can sit in the record in memory, on the tag, or in a non-volatile
 * copy used while the tag is away; Reread tells whether a change reached the tag. The block's
 * arguments are the zero-based location and the number of ticks a lost tag may take to reappear;
 * with 0 a loss counts at once.
 */
#include "ColumnTagBlock.h"

#include "TagAccess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The record of the default image of location 3.
ColumnTagData DefaultRecord()
{
    ColumnTagData record;
    record.prod = "1";
    record.ser = "3";
    record.bat = "1";
    record.desc = "C8";
    record.cmnt = "ok!";
    record.len = 100;
    record.dia = 4600;
    record.ptsz = 50;
    record.vvol = 1160;
    record.mprs = 120;
    record.mtmp = 60;
    record.highestPh = 85;
    record.lowestPh = 50;
    record.mfgd = 1400000000;
    return record;
}

// The fixed values all differ from the default record, so a field that a sealed column wrongly
// took over would show in the comparison.
ColumnTagData::Values Values(const std::string& desc, const std::string& cmnt, double vvol)
{
    ColumnTagData::Values values;
    values.desc = desc;
    values.cmnt = cmnt;
    values.prod = "4711";
    values.ser = "S1";
    values.bat = "B1";
    values.len = 250;
    values.dia = 2.1;
    values.ptsz = 1.8;
    values.vvol = vvol;
    values.mprs = 600;
    values.mtmp = 80;
    values.mph = 9.0;
    return values;
}

// The column's record as a fresh read of its tag gives it.
ColumnTagData Reread(ColumnTagBlock& block)
{
    // The loss comes first and replaces the record by the copy, so what is returned was read from
    // the tag. This needs a block whose wait is 0; otherwise the old record would survive the
    // loss.
    block.TagEvent(TagEventSig::EVENT_ERROR);
    block.Run([&] {
        TagEventSig read(block.column.getTagName());
        read.setEvent(TagEventSig::EVENT_READ);
        block.column.handleTagEvent(read);
    });
    return block.column.record();
}
}  // namespace

TEST(ColumnTagTest, TheDefaultImageIsReadIntoTheRecordInFullAndMarksTheTagPresent)
{
    ColumnTagBlock block(2, 0);
    EXPECT_EQ(80u, ColumnTag::defaultTagImage(2).size());
    EXPECT_FALSE(block.column.isPresent());
    ASSERT_TRUE(block.ReadTag());
    EXPECT_TRUE(block.column.isPresent());
    EXPECT_EQ(DefaultRecord(), block.column.record());
    EXPECT_EQ(ColumnTagData::RESULT_OK, block.column.readResult());
}

TEST(ColumnTagTest, AMissingFieldStaysZeroAndAnyOtherFailureKeepsTheOldRecord)
{
    ColumnTagBlock block(2, 0);
    ASSERT_TRUE(block.ReadTag());
    block.Run([&] { block.column.countInjection(); });
    ASSERT_EQ(1, block.column.record().inj);
    const uint32_t firstUse = block.column.record().fusd;
    EXPECT_NE(0u, firstUse);
    int32_t deleted = -1;
    // Field IC holds the injection count on the tag; without it the read goes on and gives 0,
    // while the first-use time written by countInjection comes back unchanged.
    block.Run([&] { deleted = TagAccess::DeleteField(block.tags.TagHandlerPid(), block.column.getTagName(), "IC"); });
    ASSERT_EQ(0, deleted);
    const ColumnTagData reread = Reread(block);
    EXPECT_TRUE(block.column.isPresent());
    EXPECT_EQ(0, reread.inj);
    EXPECT_EQ(firstUse, reread.fusd);

    // A text where numbers are expected stops the read: the record stays as it was.
    int32_t retyped = -1;
    block.Run([&] { retyped = TagAccess::SetFieldString(block.tags.TagHandlerPid(), block.column.getTagName(), "GM", "x"); });
    ASSERT_EQ(0, retyped);
    const ColumnTagData before = block.column.record();
    // No loss is signalled before this read, since that would already replace the record that must
    // stay as it was.
    block.TagEvent(TagEventSig::EVENT_READ);
    EXPECT_EQ(before, block.column.record());
}

TEST(ColumnTagTest, ASealedColumnTakesOnlyTheCommentAndTheVolumeAndWritesThemToTheTag)
{
    ColumnTagBlock block(2, 0);
    ASSERT_TRUE(block.ReadTag());
    int32_t result = -1;
    block.Run([&] { result = block.column.setSealing(1, true); });
    ASSERT_EQ(0, result);
    // The call succeeds although the column is sealed: the description, product and other
    // protected values are dropped without an error.
    block.Run([&] { result = block.column.setData(Values("new", "note", 2.5)); });
    EXPECT_EQ(0, result);
    ColumnTagData expected = DefaultRecord();
    expected.cmnt = "note";
    expected.vvol = 2500;
    expected.seal = 1;
    EXPECT_EQ(expected, block.column.record());
    EXPECT_EQ(expected, Reread(block));

    struct Case
    {
        int32_t value;
        bool normal;
        int32_t result;
        uint8_t seal;
    };
    // The rows build on each other. A normal call cannot lower the seal from 1 to 0, but may
    // repeat the value 2 already set; calls with normal false raise it to 2 and finally remove it.
    for (const Case& c : {Case{0, true, ColumnTag::RESULT_SEALING_REFUSED, 1}, Case{2, false, 0, 2},
                          Case{2, true, 0, 2}, Case{0, false, 0, 0}})
    {
        block.Run([&] { result = block.column.setSealing(c.value, c.normal); });
        EXPECT_EQ(c.result, result) << c.value << c.normal;
        EXPECT_EQ(c.seal, block.column.record().seal) << c.value << c.normal;
    }
    EXPECT_EQ(0, Reread(block).seal);
    block.Run([&] { result = block.column.setData(Values("bad;", "note", 2.5)); });
    EXPECT_EQ(ColumnTagData::RESULT_FORBIDDEN_CHARACTER, result);
}

TEST(ColumnTagTest, WithoutATagChangesGoToTheNonVolatileCopyWhichAReadOfATagClears)
{
    ColumnTagBlock block(2, 0);
    ASSERT_TRUE(block.ReadTag());
    block.TagEvent(TagEventSig::EVENT_ERROR);
    EXPECT_FALSE(block.column.isPresent());
    const int32_t notPresent = ColumnTagBlock::EVENT_BASE + 2 * 2 + 1;
    EXPECT_EQ(notPresent, block.column.readResult());
    EXPECT_EQ(ColumnTagData{}, block.column.record());

    int32_t result = -1;
    std::string key;
    block.Run([&] { result = block.column.setData(Values("new", "note", 2.5)); });
    EXPECT_EQ(notPresent, result);
    // The count is put at its upper limit so that the injection counted next shows that it stays
    // at 65535 instead of wrapping to 0.
    block.Run([&] { result = block.column.setDataText(R"({"INJ":65535,"PTMP":70})", key); });
    EXPECT_EQ(notPresent, result);
    block.Run([&] { block.column.countInjection(); });
    ColumnTagData kept = block.column.record();
    EXPECT_EQ("new", kept.desc);
    // Without a tag the comment is not kept, although the same call stored the description.
    EXPECT_EQ("", kept.cmnt);
    EXPECT_EQ(65535, kept.inj);
    EXPECT_EQ(70, kept.ptmp);
    EXPECT_NE(0u, kept.lusd);
    for (const auto& refused : {std::function<int32_t()>([&] { return block.column.setSealing(1, false); }),
                                std::function<int32_t()>([&] { return block.column.reset(); }),
                                std::function<int32_t()>([&] { return block.column.clear(); })})
    {
        block.Run([&] { result = refused(); });
        EXPECT_EQ(notPresent, result);
    }

    // A second loss restores the record from the copy; a read clears the copy.
    block.TagEvent(TagEventSig::EVENT_ERROR);
    EXPECT_EQ(kept, block.column.record());
    block.TagEvent(TagEventSig::EVENT_READ);
    EXPECT_TRUE(block.column.isPresent());
    EXPECT_EQ(DefaultRecord(), block.column.record());
    block.TagEvent(TagEventSig::EVENT_ERROR);
    EXPECT_EQ(ColumnTagData{}, block.column.record());
}

TEST(ColumnTagTest, ALostTagIsKeptWhileItReappearsWithinTheWait)
{
    ColumnTagBlock block(0, 5);
    ASSERT_TRUE(block.ReadTag());
    block.TagEvent(TagEventSig::EVENT_ERROR);
    block.Tick(4);
    EXPECT_TRUE(block.column.isPresent());
    block.TagEvent(TagEventSig::EVENT_REAPPEARED);
    // Nine ticks have now passed since the loss, more than the wait of 5, so the reappearance must
    // have ended the countdown. The next loss starts a full wait again, which runs out on its
    // fifth tick.
    block.Tick(5);
    EXPECT_TRUE(block.column.isPresent());
    EXPECT_EQ("1", block.column.record().ser);
    block.TagEvent(TagEventSig::EVENT_ERROR);
    block.Tick(4);
    EXPECT_TRUE(block.column.isPresent());
    block.Tick(1);
    EXPECT_FALSE(block.column.isPresent());
    EXPECT_EQ(ColumnTagData{}, block.column.record());
}

TEST(ColumnTagTest, TemperaturesAreRoundedAndTheTagIsWrittenAtMostEvery600Seconds)
{
    ColumnTagBlock block(2, 0);
    ASSERT_TRUE(block.ReadTag());
    struct Case
    {
        double degrees;
        int ticks;
        uint8_t peak;
    };
    // 0, 255, 300 and -5 leave no trace. After 40 is written, 45 has to wait: 599 ticks are too
    // few and the next one writes it, with 44 unable to lower the pending peak. The last row finds
    // 600 ticks gone and is written at once, 46.4 as 46.
    for (const Case& c : {Case{0, 0, 0}, Case{255, 0, 0}, Case{300, 0, 0}, Case{-5, 0, 0}, Case{39.5, 0, 40},
                          Case{45, 599, 40}, Case{44, 1, 45}, Case{44, 600, 45}, Case{46.4, 0, 46}})
    {
        block.Run([&] { block.column.reportTemperature(c.degrees); });
        block.Tick(c.ticks);
        EXPECT_EQ(c.peak, block.column.record().ptmp) << c.degrees;
    }
    EXPECT_EQ(46, Reread(block).ptmp);
}

TEST(ColumnTagTest, ResetClearsTheUseAndClearEmptiesTheTag)
{
    ColumnTagBlock block(2, 0);
    ASSERT_TRUE(block.ReadTag());
    (void)block.TakeEvents();
    int32_t result = -1;
    block.Run([&] {
        block.column.countInjection();
        block.column.reportTemperature(50);
        result = block.column.reset();
    });
    EXPECT_EQ(0, result);
    // Two uses and one data change of column 3.
    std::vector<std::string> events;
    // Keeps the entries that start with V, each a code and the location plus one; the injection
    // and the temperature gave 32118, the reset 32116.
    for (const std::string& event : block.TakeEvents())
        if (event.rfind("V", 0) == 0)
            events.push_back(event);
    EXPECT_EQ(std::vector<std::string>({"V32118,3", "V32118,3", "V32116,3"}), events);
    EXPECT_EQ(DefaultRecord(), block.column.record());
    EXPECT_EQ(DefaultRecord(), Reread(block));
    block.Run([&] { result = block.column.clear(); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(ColumnTagData{}, block.column.record());
    EXPECT_EQ(ColumnTagData{}, Reread(block));
    EXPECT_TRUE(block.column.isPresent());
}
