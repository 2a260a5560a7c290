#include "ColumnTagData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The default column's record as stored.
ColumnTagData Column()
{
    ColumnTagData data;
    data.desc = "C8";
    data.cmnt = "ok!";
    data.prod = "1";
    data.len = 100;
    data.dia = 4600;
    data.ptsz = 50;
    data.vvol = 1160;
    data.mprs = 120;
    data.mtmp = 60;
    data.highestPh = 85;
    data.lowestPh = 50;
    data.mfgd = 1400000000;
    return data;
}
}  // namespace

// The members of the text form are checked in their order; the first refused one names its key and
// leaves the record as it was.
TEST(ColumnTagDataTest, TheTextFormIsCheckedMemberByMember)
{
    const struct
    {
        const char* json;
        int32_t result;
        const char* key;
    } cases[] = {
        {"no json", 501, ""},
        {"[1]", 501, ""},
        {R"({"DESC":"x;y"})", 614, "DESC"},
        {R"({"CMNT":"it's"})", 614, "CMNT"},
        {R"({"DESC":"123456789012345678901234567890123"})", 502, "DESC"},
        {R"({"PROD":"123456789012345"})", 502, "PROD"},
        {R"({"SER":"12345678901"})", 502, "SER"},
        {R"({"BAT":"123456789"})", 502, "BAT"},
        {R"({"LEN":501})", 502, "LEN"},
        {R"({"DIA":50.001})", 502, "DIA"},
        {R"({"DIA":-1})", 502, "DIA"},
        {R"({"PTSZ":-0.5})", 502, "PTSZ"},
        {R"({"VVOL":-2})", 502, "VVOL"},
        {R"({"MPRS":2001})", 502, "MPRS"},
        {R"({"MTMP":256})", 502, "MTMP"},
        {R"({"MPH":[8.0,7.0]})", 502, "MPH"},
        {R"({"MPH":[-1,7.0]})", 502, "MPH"},
        {R"({"MPH":[1,-7.0]})", 502, "MPH"},
        {R"({"MPH":[1,14.5]})", 502, "MPH"},
        {R"({"INJ":65536})", 502, "INJ"},
        {R"({"PTMP":256})", 502, "PTMP"},
        {R"({"LEN":501,"DIA":-1})", 502, "LEN"},
        {R"({"CMNT":"fine","DIA":-1})", 502, "DIA"},
    };
    for (const auto& c : cases)
    {
        ColumnTagData data = Column();
        std::string key;
        EXPECT_EQ(c.result, data.applyDataText(c.json, false, key)) << c.json;
        EXPECT_EQ(c.key, key) << c.json;
        EXPECT_EQ(Column(), data) << c.json;
    }
}

// Accepted members are stored rounded; a sealed column takes only the comment and the volume, a column
// with a tag present never takes its counts and time stamps from the text.
TEST(ColumnTagDataTest, AcceptedMembersAreStoredScaledAndSealingAndTheTagLimitThem)
{
    const std::string json =
        R"({"DESC":"New","CMNT":"c","PROD":"P","SER":"S","BAT":"B","LEN":250,"DIA":2.1004,"PTSZ":1.75,)"
        R"("VVOL":0.0005,"MPRS":415,"MTMP":80,"MPH":[2.05,12],"MFGD":5,"FUSD":6,"LUSD":7,"INJ":8,"PTMP":9,"X":1})";
    ColumnTagData open = Column();
    std::string key;
    ASSERT_EQ(0, open.applyDataText(json, false, key));
    ColumnTagData expected = Column();
    expected.desc = "New";
    expected.cmnt = "c";
    expected.prod = "P";
    expected.ser = "S";
    expected.bat = "B";
    expected.len = 250;
    expected.dia = 2100;
    expected.ptsz = 18;
    expected.vvol = 1;
    expected.mprs = 41;
    expected.mtmp = 80;
    expected.lowestPh = 21;
    expected.highestPh = 120;
    expected.mfgd = 5;
    expected.fusd = 6;
    expected.lusd = 7;
    expected.inj = 8;
    expected.ptmp = 9;
    EXPECT_EQ(expected, open);

    ColumnTagData sealed = Column();
    sealed.seal = 1;
    ASSERT_EQ(0, sealed.applyDataText(json, true, key));
    ColumnTagData kept = Column();
    kept.seal = 1;
    kept.cmnt = "c";
    kept.vvol = 1;
    EXPECT_EQ(kept, sealed);
}

// The JSON form keeps the record's member order and shows the scaled values as given.
TEST(ColumnTagDataTest, TheJsonFormKeepsTheRecordsOrder)
{
    ColumnTagData data = Column();
    data.inj = 65535;
    data.ptmp = 41;
    EXPECT_EQ(R"({"TAG":1,"DESC":"C8","CMNT":"ok!","PROD":"1","SER":"","BAT":"","LEN":100,"DIA":4.6,"PTSZ":5,)"
              R"("VVOL":1.16,"MPRS":1200,"MTMP":60,"MPH":[5,8.5],"MFGD":1400000000,"FUSD":0,"LUSD":0,"INJ":65535,)"
              R"("PTMP":41,"SEAL":0})",
              data.dataText(true));
    std::string key;
    ColumnTagData copy;
    ASSERT_EQ(0, copy.applyDataText(data.dataText(false), false, key));
    EXPECT_EQ(data, copy) << "the text form reads back into the same record";
}

// The non-volatile copy keeps everything but the comment and the sealing state, little-endian at fixed
// offsets; a text of its full width has no terminator there.
TEST(ColumnTagDataTest, TheNonVolatileCopyHasItsFixedLayout)
{
    ColumnTagData data = Column();
    data.desc = std::string(32, 'd');
    data.seal = 2;
    data.fusd = 0x01020304;
    data.lusd = 0x05060708;
    data.inj = 0x090A;
    data.ptmp = 0x0B;
    const ColumnTagData::DataImage image = data.dataImage();
    EXPECT_EQ('d', image[31]);
    EXPECT_EQ('1', image[32]) << "PROD follows DESC";
    EXPECT_EQ(0, image[33]);
    // MFGD 1400000000 = 0x53724E00 at 64, LEN 100 at 68, DIA 4600 = 0x11F8 at 70, the pH values last.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0x4E, 0x72, 0x53, 100, 0, 0xF8, 0x11}),
              std::vector<uint8_t>(image.begin() + 64, image.begin() + 72));
    EXPECT_EQ(std::vector<uint8_t>({120, 60, 50, 85}), std::vector<uint8_t>(image.begin() + 76, image.end()));
    const ColumnTagData::DynDataImage dyn = data.dynDataImage();
    EXPECT_EQ(std::vector<uint8_t>({4, 3, 2, 1, 8, 7, 6, 5, 0x0A, 0x09, 0x0B, 0}), std::vector<uint8_t>(dyn.begin(), dyn.end()));

    ColumnTagData expected = data;
    expected.cmnt.clear();
    expected.seal = 0;
    EXPECT_EQ(expected, ColumnTagData::fromImages(image, dyn));
    EXPECT_EQ(ColumnTagData{}, ColumnTagData::fromImages({}, {})) << "zeroed blocks give an empty record";
}

// The fixed list: a sealed column takes only the comment and the volume; texts are cut to their widths;
// a forbidden character refuses everything.
TEST(ColumnTagDataTest, TheFixedListTakesItsValuesAsTheSealingAllows)
{
    ColumnTagData::Values values;
    values.desc = "A long description of 40 characters ....";
    values.cmnt = "new comment";
    values.prod = "5190-1234";
    values.ser = "SERIAL";
    values.bat = "BATCH";
    values.len = 150;
    values.dia = 2.1;
    values.ptsz = 1.8;
    values.vvol = 0.5;
    values.mprs = 605;
    values.mtmp = 90;
    values.mph = 9.5;
    EXPECT_EQ(R"(DESC:"A long description of 40 characters ....", CMNT:"new comment", PROD:"5190-1234", )"
              R"(SER:"SERIAL", BAT:"BATCH", LEN:150, DIA:2.100, PTSZ:1.8, VVOL:0.500, MPRS:605, MTMP:90, MPH:9.5)",
              ColumnTagData::valuesText(values));

    ColumnTagData open = Column();
    ASSERT_EQ(0, open.applyValues(values));
    ColumnTagData expected = Column();
    expected.desc = values.desc.substr(0, 32);
    expected.cmnt = "new comment";
    expected.prod = "5190-1234";
    expected.ser = "SERIAL";
    expected.bat = "BATCH";
    expected.len = 150;
    expected.dia = 2100;
    expected.ptsz = 18;
    expected.vvol = 500;
    expected.mprs = 60;
    expected.mtmp = 90;
    expected.highestPh = 95;
    EXPECT_EQ(expected, open);

    ColumnTagData sealed = Column();
    sealed.seal = 1;
    ASSERT_EQ(0, sealed.applyValues(values));
    ColumnTagData kept = Column();
    kept.seal = 1;
    kept.cmnt = "new comment";
    kept.vvol = 500;
    EXPECT_EQ(kept, sealed);

    for (const char* text : {"a;b", "a'b", "a\"b"})
    {
        ColumnTagData data = Column();
        values.cmnt = text;
        EXPECT_EQ(614, data.applyValues(values)) << text;
        EXPECT_EQ(Column(), data) << text;
    }
}
