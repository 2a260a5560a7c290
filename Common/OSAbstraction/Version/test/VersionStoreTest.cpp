#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "VersionInfoImplementationLocal.h"
#include "VersionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const STORE_FILE = "FLASH/VersInfo.txt";

// The text of a store file: the count line, then key and value lines.
std::string StoreText(const std::vector<std::pair<std::string, std::string>>& entries, const char* lineEnd = "\n")
{
    std::string text = std::to_string(entries.size()) + lineEnd;
    for (const auto& entry : entries)
        text += entry.first + lineEnd + entry.second + lineEnd;
    return text;
}

// All fifteen known keys with values, in one order.
std::vector<std::pair<std::string, std::string>> AllKnownKeys()
{
    return {{"Type", "P5110K"},          {"OrigType", ""},        {"TrueType", ""},           {"LastType", ""},
            {"SerNo", "DE11111111"},     {"LastSerNo", "DE22222222"}, {"Revision", "A.01.02"}, {"BuildNo", "17"},
            {"PrevRevision", "A.01.01"}, {"PrevBuildNo", "16"},   {"ResRevision", "R.01.00"}, {"ResBuildNo", "3"},
            {"NickName", "bench"},       {"ManufactDate", "20240101"}, {"ColdStart", "false"}};
}

class VersionStoreTest : public ::testing::Test
{
protected:
    std::unique_ptr<VersionInfoImplementationLocal> Make(bool resident = false)
    {
        return std::make_unique<VersionInfoImplementationLocal>(resident);
    }
    std::string StoreFile() const { return HostFileText(root, STORE_FILE); }
    std::string Stored(VersionInfoImplementationLocal& implementation, const std::string& key)
    {
        std::string value = "<none>";
        implementation.LookupStatic(key, value);
        return value;
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
};
} // namespace

TEST_F(VersionStoreTest, FirstStartWritesFourteenDefaultsInReverseOrder)
{
    auto implementation = Make();
    // Each new key takes the highest free entry, so the file lists them against the order of storing.
    EXPECT_EQ("14\nNickName\n\nLastSerNo\nQXA0000000\nLastType\n\nTrueType\n\nOrigType\n\nManufactDate\n0\n"
              "ColdStart\ntrue\nSerNo\nQXA0000000\nPrevBuildNo\n\nPrevRevision\n\nResBuildNo\n\nResRevision\n\n"
              "BuildNo\n\nRevision\n\n",
              StoreFile());
    EXPECT_EQ("PxxzzK", implementation->GetType());
    EXPECT_EQ("<none>", Stored(*implementation, "Type"));
    EXPECT_EQ("QXA0000000", implementation->GetSerNo());
    EXPECT_EQ("QXA0000000", implementation->GetLastSerNo());
    EXPECT_TRUE(implementation->GetColdStart());
    EXPECT_EQ("0", implementation->GetManufactDate());
    EXPECT_EQ("", implementation->GetBoardInfo());
    EXPECT_TRUE(panics.Texts().empty());

    // The next start finds every value and writes nothing.
    const std::string firstFile = StoreFile();
    implementation.reset();
    implementation = Make();
    EXPECT_EQ(firstFile, StoreFile());
}

TEST_F(VersionStoreTest, StoredValuesSurviveTheNextStart)
{
    auto implementation = Make();
    implementation->LoadType("P5112K");
    EXPECT_TRUE(implementation->SetColdStart(false));
    EXPECT_TRUE(implementation->SetOwnRevision("A.02.00"));
    EXPECT_TRUE(implementation->SetOwnBuildNo("42"));
    // The previous run's values stay in memory; the store already holds the current ones.
    EXPECT_EQ("", implementation->GetPrevRevision());
    EXPECT_EQ("A.02.00", Stored(*implementation, "PrevRevision"));
    EXPECT_TRUE(implementation->SetNickName("with\r\nline end"));
    EXPECT_EQ("withline end", Stored(*implementation, "NickName"));
    EXPECT_EQ(std::string::npos, StoreFile().find("ColdStart\ntrue\n"));
    EXPECT_NE(std::string::npos, StoreFile().find("ColdStart\nfalse\n"));

    implementation.reset();
    implementation = Make();
    EXPECT_FALSE(implementation->GetColdStart());
    EXPECT_EQ("P5112K", implementation->GetType());
    EXPECT_EQ("A.02.00", implementation->GetRevision());
    EXPECT_EQ("A.02.00", implementation->GetPrevRevision());
    EXPECT_EQ("42", implementation->GetPrevBuildNo());
    // LoadType keeps a stored type.
    implementation->LoadType("P5101K");
    EXPECT_EQ("P5112K", implementation->GetType());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionStoreTest, ReadsFilesOfOtherSystemsAndDamagedFiles)
{
    const std::string tooLongKey(16, 'K');
    const struct
    {
        const char* what;
        std::string file;
        std::vector<std::pair<std::string, std::string>> expected;  // "<none>": not in the store
    } cases[] = {
        {"CRLF line ends", StoreText({{"Type", "P5101K"}, {"SerNo", "DE12345678"}}, "\r\n"),
         {{"Type", "P5101K"}, {"SerNo", "DE12345678"}}},
        {"several carriage returns", "1\r\r\nType\r\r\nP5101K\r\r\n", {{"Type", "P5101K"}}},
        {"carriage return inside a value", "1\nNickName\na\rb\n", {{"NickName", "ab"}}},
        {"no line end at the end", "2\nType\nP5101K\nSerNo\nDE12345678", {{"Type", "P5101K"}, {"SerNo", "DE12345678"}}},
        {"blanks behind the count", "1 \t\nType\nP5101K\n", {{"Type", "P5101K"}}},
        {"count below the entries", "1\nType\nP5101K\nSerNo\nDE12345678\n", {{"Type", "P5101K"}, {"SerNo", "QXA0000000"}}},
        {"count above the entries", "9\nType\nP5101K\n", {{"Type", "P5101K"}}},
        {"key without value line", "2\nType\nP5101K\nSerNo", {{"Type", "P5101K"}, {"SerNo", "QXA0000000"}}},
        {"missing count", "Type\nP5101K\nSerNo\nDE12345678\n", {{"Type", "P5101K"}, {"SerNo", "DE12345678"}}},
        {"empty file", "", {{"Type", "<none>"}, {"SerNo", "QXA0000000"}}},
        {"only a count", "3\n", {{"Type", "<none>"}, {"SerNo", "QXA0000000"}}},
        {"key line too long", "2\n" + tooLongKey + "\nlost\nType\nP5101K\n", {{tooLongKey, "<none>"}, {"Type", "P5101K"}}},
        {"empty key line", "2\n\nlost\nType\nP5101K\n", {{"", "<none>"}, {"Type", "P5101K"}}},
        {"value line too long", "1\nNickName\n" + std::string(200, 'v') + "\n", {{"NickName", std::string(30, 'v')}}},
        {"key line of 200 characters", "2\n" + std::string(200, 'K') + "\nlost\nType\nP5101K\n",
         {{std::string(15, 'K'), "<none>"}, {"Type", "P5101K"}}},
        {"count beyond 32 bits", "4294967296\nType\nP5101K\n", {{"4294967296", "<none>"}, {"Type", "P5101K"}}},
        {"count beyond the signed range", "2147483648\nType\nP5101K\n", {{"Type", "P5101K"}}},
        {"zero bytes", std::string("1\nNickName\nab\0cd\n", 17), {{"NickName", "ab"}}},
    };
    for (const auto& c : cases)
    {
        root.Write(STORE_FILE, c.file);
        auto implementation = Make(true);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(value, Stored(*implementation, key)) << c.what << ": " << key;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// A file that ends before the entries its count line gives, or holds nothing, is named in one line
// that says what was kept; a whole file, also one without count line, gives none.
TEST_F(VersionStoreTest, AnEmptyOrCutFileIsNamedWithWhatWasKept)
{
    const std::string cut = "the entries before its end are kept, the others are unset";
    // The values that a damaged file lost take their defaults: one line names them.
    const std::string defaults = "VersInfo.txt: missing values set to their defaults: Revision \"\", BuildNo \"\", "
                                 "ResRevision \"\", ResBuildNo \"\", PrevRevision \"\", PrevBuildNo \"\", ";
    const std::string identity = "SerNo \"QXA0000000\", ColdStart \"true\", ManufactDate \"0\", OrigType \"\", "
                                 "TrueType \"\", LastType \"\", LastSerNo \"QXA0000000\", NickName \"\"";
    const struct
    {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file",
         "",
         {"VersionStore: VersInfo.txt is not read, it is empty; every entry is unset",
          defaults + "Type \"PxxzzK\", " + identity}},
        {"cut in a key",
         "3\nType\nP5101K\nSer",
         {"VersionStore: VersInfo.txt is not read, it ends after 1 of its 3 entries (cut); " + cut, defaults + identity}},
        {"only a count",
         "2\n",
         {"VersionStore: VersInfo.txt is not read, it ends after 0 of its 2 entries (cut); " + cut,
          defaults + "Type \"PxxzzK\", " + identity}},
        // A whole file of a firmware that kept fewer values is no damage: its missing values are new.
        {"whole file", StoreText({{"Type", "P5101K"}, {"SerNo", "DE12345678"}}), {}},
        {"no line end at the end", "2\nType\nP5101K\nSerNo\nDE12345678", {}},
        {"missing count",
         "Type\nP5101K\n",
         {"VersInfo.txt: no entry count, reading up to 19 entries", defaults + identity}},
        {"garbage",
         "\x01\x7f garbage",
         {"VersInfo.txt: no entry count, reading up to 19 entries", defaults + "Type \"PxxzzK\", " + identity}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        root.Write(STORE_FILE, c.file);
        FileSystemForcedLines lines;
        auto implementation = Make(true);
        EXPECT_EQ(c.lines, lines.Get());
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// A replacement of the file that the program's end cut short leaves its temporary file; the next start
// removes it before it reads the file, which is the old one, whole.
TEST_F(VersionStoreTest, TheTemporaryFileOfACutReplacementIsRemovedAtStart)
{
    const std::string file = StoreText(AllKnownKeys());
    root.Write(STORE_FILE, file);
    root.Write(std::string(STORE_FILE) + ".tmp", "15\nType\nP51");
    auto implementation = Make(true);
    EXPECT_EQ("DE11111111", Stored(*implementation, "SerNo"));
    EXPECT_FALSE(root.HostExists(std::string(STORE_FILE) + ".tmp"));
    EXPECT_EQ(file, StoreFile());
}

// A file that cannot be written (a folder stands where its replacement goes; a full drive: the host's
// PelkoHostStoredFilesTest) refuses the value without a panic, also for the main firmware: the store,
// the object and the file keep the old one.
TEST_F(VersionStoreTest, AValueWhoseFileCannotBeWrittenIsRefusedAndTheOldOneStays)
{
    const std::string file = StoreText(AllKnownKeys());
    root.Write(STORE_FILE, file);
    auto implementation = Make();
    std::filesystem::create_directories(root.Host(std::string(STORE_FILE) + ".tmp/inner"));
    {
        FileSystemForcedLines lines;
        EXPECT_FALSE(implementation->SetNickName("other"));
        EXPECT_EQ(std::vector<std::string>{"VersionStore: VersInfo.txt is not written, NickName keeps its value"},
                  lines.Get());
    }
    EXPECT_EQ("bench", implementation->GetNickName());
    EXPECT_EQ("bench", Stored(*implementation, "NickName"));
    EXPECT_EQ(file, StoreFile());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionStoreTest, AtMostNineteenEntriesAreRead)
{
    auto entries = AllKnownKeys();
    for (int extra = 0; extra < 10; ++extra)
        entries.push_back({"Extra" + std::to_string(extra), "x"});
    const std::string file = StoreText(entries);
    ASSERT_TRUE(file.starts_with("25\n"));
    root.Write(STORE_FILE, file);
    auto implementation = Make();
    EXPECT_EQ("x", Stored(*implementation, "Extra3"));
    EXPECT_EQ("<none>", Stored(*implementation, "Extra4"));
    EXPECT_EQ("A.01.02", implementation->GetRevision());
    EXPECT_EQ("A.01.01", implementation->GetPrevRevision());
    EXPECT_EQ("bench", implementation->GetNickName());
    EXPECT_FALSE(implementation->GetColdStart());
    // Every known key was there: the file is left as it was.
    EXPECT_EQ(file, StoreFile());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionStoreTest, LengthLimitsOfKeysAndValues)
{
    auto implementation = Make();
    EXPECT_FALSE(implementation->SetNickName(std::string(31, 'n')));
    EXPECT_EQ("", implementation->GetNickName());
    EXPECT_TRUE(implementation->SetNickName(std::string(30, 'n')));
    EXPECT_EQ(std::string(30, 'n'), Stored(*implementation, "NickName"));
    EXPECT_TRUE(panics.Texts().empty());

    EXPECT_TRUE(implementation->StoreStaticValue(std::string(15, 'k'), "v"));
    EXPECT_FALSE(implementation->StoreStaticValue(std::string(16, 'k'), "v"));
    EXPECT_FALSE(implementation->StoreStaticValue("Key", std::string(31, 'v')));
    EXPECT_EQ((std::vector<std::string>{
                  "StoreStaticValue: key: " + std::string(24, ' ') + std::string(16, 'k') + ", invalid length",
                  "StoreStaticValue: key: " + std::string(37, ' ') + "Key, invalid value length: 31"}),
              panics.Texts());
    EXPECT_EQ("<none>", Stored(*implementation, "Key"));

    // The resident firmware refuses without a panic.
    implementation.reset();
    implementation = Make(true);
    EXPECT_FALSE(implementation->StoreStaticValue(std::string(16, 'k'), "v"));
    EXPECT_FALSE(implementation->StoreStaticValue("Key", std::string(31, 'v')));
    EXPECT_EQ(2u, panics.Texts().size());
}

TEST_F(VersionStoreTest, FullStoreDropsUnknownKeysAndPanicsOnlyWhenStillFull)
{
    auto entries = AllKnownKeys();
    for (int extra = 0; extra < 4; ++extra)
        entries.push_back({"Extra" + std::to_string(extra), "x"});
    for (const bool resident : {false, true})
    {
        SCOPED_TRACE(resident ? "resident" : "main");
        root.Write(STORE_FILE, StoreText(entries));
        auto implementation = Make(resident);
        EXPECT_TRUE(implementation->StoreStaticValue("NewKey", "1"));
        // The unknown entries 15 to 18 are freed, the new key takes the highest of them.
        EXPECT_EQ("<none>", Stored(*implementation, "Extra0"));
        EXPECT_EQ("<none>", Stored(*implementation, "Extra3"));
        const std::string file = StoreFile();
        EXPECT_TRUE(file.starts_with("16\nType\nP5110K\n")) << file;
        EXPECT_TRUE(file.ends_with("ColdStart\nfalse\nNewKey\n1\n")) << file;
        EXPECT_TRUE(panics.Texts().empty());
    }

    // A full store of known keys only leaves nothing to free: the resident refuses, the main panics.
    for (const bool resident : {true, false})
    {
        SCOPED_TRACE(resident ? "resident" : "main");
        root.Write(STORE_FILE, StoreText(std::vector<std::pair<std::string, std::string>>(19, {"Type", "P5110K"})));
        auto implementation = Make(resident);
        EXPECT_EQ("QXA0000000", implementation->GetSerNo());
        EXPECT_FALSE(implementation->SetSerNo("DE12345678"));
        EXPECT_EQ("<none>", Stored(*implementation, "SerNo"));
    }
    // The main firmware's construction already found no room for its defaults.
    ASSERT_FALSE(panics.Texts().empty());
    EXPECT_EQ(std::vector<std::string>(panics.Texts().size(), "StoreStaticValue: couldn't find key or free entry"),
              panics.Texts());
}

TEST_F(VersionStoreTest, NineteenUnknownKeysGiveWayAtEveryStart)
{
    std::vector<std::pair<std::string, std::string>> foreign;
    for (int index = 0; index < 19; ++index)
        foreign.push_back({"Foreign" + std::to_string(index), "x"});
    for (const bool resident : {false, true})
    {
        SCOPED_TRACE(resident ? "resident" : "main");
        root.Write(STORE_FILE, StoreText(foreign));
        auto implementation = Make(resident);
        // The first default frees every unknown entry; the file is then that of a first start.
        EXPECT_TRUE(StoreFile().starts_with("14\nNickName\n\nLastSerNo\nQXA0000000\n")) << StoreFile();
        EXPECT_TRUE(StoreFile().ends_with("BuildNo\n\nRevision\n\n")) << StoreFile();
        EXPECT_EQ("<none>", Stored(*implementation, "Foreign18"));
        EXPECT_EQ("QXA0000000", implementation->GetSerNo());
        EXPECT_TRUE(implementation->SetSerNo("DE12345678"));
        EXPECT_TRUE(panics.Texts().empty());
    }
}

TEST_F(VersionStoreTest, ImplementationsOfOneFileShareTheStore)
{
    auto main = Make(false);
    auto resident = Make(true);
    EXPECT_TRUE(main->SetNickName("main"));
    EXPECT_TRUE(resident->SetOwnResRevision("R.05.00"));
    // Each sees the other's value, and the file holds both.
    EXPECT_EQ("R.05.00", Stored(*main, "ResRevision"));
    EXPECT_EQ("main", Stored(*resident, "NickName"));
    EXPECT_NE(std::string::npos, StoreFile().find("NickName\nmain\n"));
    EXPECT_NE(std::string::npos, StoreFile().find("ResRevision\nR.05.00\n"));

    // Changes of both at the same time all reach the file.
    std::thread other([&] {
        for (int round = 0; round < 50; ++round)
            resident->StoreStaticValue("ResBuildNo", std::to_string(round));
    });
    for (int round = 0; round < 50; ++round)
        main->StoreStaticValue("BuildNo", std::to_string(round));
    other.join();
    const std::string file = StoreFile();
    EXPECT_TRUE(file.starts_with("14\n")) << file;
    EXPECT_NE(std::string::npos, file.find("ResBuildNo\n49\n")) << file;
    EXPECT_NE(std::string::npos, file.find("BuildNo\n49\n")) << file;
    EXPECT_NE(std::string::npos, file.find("NickName\nmain\n")) << file;

    // After the last user the next one reads the file anew.
    main.reset();
    resident.reset();
    root.Write(STORE_FILE, StoreText({{"NickName", "edited"}}));
    EXPECT_EQ("edited", Make()->GetNickName());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionStoreTest, RevisionLetterAndAllowedTypes)
{
    root.Write(STORE_FILE, StoreText({{"Type", "P5112K"}, {"Revision", "D.07.20"}, {"ResRevision", "T.01.00"},
                                      {"PrevRevision", "D.07.19"}}));
    auto implementation = Make();
    EXPECT_EQ("B.07.20", implementation->GetRevision());
    EXPECT_EQ("T.01.00", implementation->GetResRevision());
    EXPECT_EQ("B.07.19", implementation->GetPrevRevision());
    // The store keeps the text as it was given.
    EXPECT_EQ("D.07.20", Stored(*implementation, "Revision"));
    // The default type does not use the revision letter.
    implementation->SetType("PxxzzK");
    EXPECT_EQ("D.07.20", implementation->GetRevision());
    EXPECT_TRUE(implementation->IsRevisionLetterType("P5101K"));
    EXPECT_TRUE(implementation->IsRevisionLetterType("X5101K-R"));
    EXPECT_FALSE(implementation->IsRevisionLetterType("A1234B"));
    EXPECT_FALSE(implementation->IsRevisionLetterType("G7167A"));

    implementation->CheckTypeAllowed("A1234B");
    implementation->CheckTypeAllowed("PxxzzK");
    EXPECT_TRUE(panics.Texts().empty());
    implementation->CheckTypeAllowed("G7167A");
    EXPECT_EQ(std::vector<std::string>{"Type not allowed or not entered into list of Kernora modules"},
              panics.Texts());
    Make(true)->CheckTypeAllowed("G7167A");
    EXPECT_EQ(1u, panics.Texts().size());
}
