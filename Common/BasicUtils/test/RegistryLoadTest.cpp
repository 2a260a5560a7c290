/*
 * Checks how values get from group files into registry entries, and what happens when files are
 * missing, damaged or being loaded while another process works. Most tests build a folder tree
 * under a temporary root, call Init or LoadCoreFiles, and then ask an entry for its value in a
 * given core. The entries are global and keep their values from one test to the next, so the tests
 * use separate core names or put values back. Lines that the loader forces out are captured to
 * check the reason it gives.
 */
#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegistry.h"
#include "DataFileKey.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "WaitUntil.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The default 7 differs from the values that the files below hold for this entry, so a result of 7
// shows that nothing was loaded.
CARegEntry loadEntry(CAVariant(7), "LoadTestGroup", "Value");
CARegEntry untouchedEntry(CAVariant(1), "LoadTestUntouched", "Value");

// The two elements at the head of a data file. The loader demands version 1.1 if the version
// element is present.
const std::string kHead = "<DF_VER_INFO DFVer=\"1.1\"/>\n<DFHeader DFVer=\"1\" DFCom=\"\" DFKey=\"\"/>\n";

// Looks up an entry that the firmware registers itself. A missing one marks the test as failed and
// gives a stand-by entry, since a reference has to refer to something.
const CARegEntry& Entry(const std::string& group, const std::string& key)
{
    for (const CARegEntry* entry : CARegistry::Instance().GroupEntries(group))
        if (entry->GetKey() == key)
            return *entry;
    ADD_FAILURE() << group << "/" << key;
    return loadEntry;
}

// Loads the core's files: the lines that name a file of the registry.
std::vector<std::string> LoadNamingFiles(const char* core)
{
    // Capturing has to start before the load, or its lines would be missed.
    FileSystemForcedLines forced;
    CARegistry::Instance().LoadCoreFiles(core);
    std::vector<std::string> named;
    // Keeps the lines that begin with the registry's prefix; others forced out during the load are
    // dropped.
    for (const std::string& line : forced.Take())
        if (line.rfind("CARegistry: ", 0) == 0)
            named.push_back(line);
    return named;
}
}  // namespace

// The value 5 is set in memory, with no file behind it. If Init loaded the unnamed core without
// its folder, the entry would fall back to 1.
TEST(RegistryLoadTest, WithoutARegistryFolderNothingIsLoadedForTheUnnamedCore)
{
    FileSystemTestRoot root(true);
    EXPECT_TRUE(untouchedEntry.Get() == CAVariant(1));
    // A value in memory that a load of the unnamed core would put back to its default.
    untouchedEntry.SetForCore(CAVariant(5), "");
    CARegistry::Instance().Init();
    EXPECT_TRUE(untouchedEntry.Get() == CAVariant(5));
    // Puts the default back, because the entry outlives this test.
    untouchedEntry.SetForCore(CAVariant(1), "");
}

// Three things lie at the top level: a folder with a Registry folder, one without, and a plain
// file. Only the first may become a core.
TEST(RegistryLoadTest, TopFoldersWithARegistryFolderAreLoadedAsCores)
{
    FileSystemTestRoot root(true);
    root.Write("FLASH/LoadCoreX/Registry/Reg_Robot.REG", kHead + "<EnclosureInstalled p=\"{i|0}\"/>\n");
    root.Write("FLASH/LoadCoreNoRegistry/Other/Reg_Robot.REG", kHead + "<EnclosureInstalled p=\"{i|5}\"/>\n");
    root.Write("FLASH/LoadPlainFile", "x");
    CARegistry::Instance().Init();

    const CARegEntry& installed = Entry("Robot", "EnclosureInstalled");
    EXPECT_TRUE(installed.GetForCore("LoadCoreX") == CAVariant(0));
    // The core's file does not mention this key, so the default 1 applies while its neighbour is
    // loaded as 0.
    EXPECT_TRUE(Entry("Robot", "CalibScanAlgorithm").GetForCore("LoadCoreX") == CAVariant(1));
    // Every entry holds a value for the core found, its default where the files say nothing.
    EXPECT_NE(std::string::npos, untouchedEntry.Text().find("*Block <LoadCoreX>"));
    EXPECT_EQ(std::string::npos, installed.Text().find("LoadCoreNoRegistry"));
    EXPECT_EQ(std::string::npos, installed.Text().find("LoadPlainFile"));
}

// A group file whose replacement the program's end cut short is loaded as it was; the temporary file
// of the replacement is removed.
TEST(RegistryLoadTest, TheTemporaryFileOfACutWriteIsRemovedAndTheGroupFileLoaded)
{
    FileSystemTestRoot root(true);
    // The whole file holds 3; the temporary one beside it breaks off within an element and must
    // not count.
    root.Write("FLASH/LoadCoreT/Registry/Reg_LoadTestGroup.REG", kHead + "<Value p=\"{i|3}\"/>\n");
    root.Write("FLASH/LoadCoreT/Registry/Reg_LoadTestGroup.REG.tmp", kHead + "<Val");
    // Here a temporary file lies alone, without a group file, and is empty; it has to go as well.
    root.Write("FLASH/Registry/Reg_LoadTestGroup.REG.tmp", "");
    CARegistry::Instance().Init();
    EXPECT_TRUE(loadEntry.GetForCore("LoadCoreT") == CAVariant(3));
    EXPECT_FALSE(root.HostExists("FLASH/LoadCoreT/Registry/Reg_LoadTestGroup.REG.tmp"));
    EXPECT_FALSE(root.HostExists("FLASH/Registry/Reg_LoadTestGroup.REG.tmp"));
}

// The longer keys stand before the shorter ones in the file, so a search that matched just the
// beginning of a name would give Y-Speed the 7 of Y-SpeedInit.
TEST(RegistryLoadTest, KeysThatBeginWithAnotherKeyLoadTheirOwnElements)
{
    FileSystemTestRoot root(true);
    root.Write("FLASH/Registry/Reg_ROBOT.REG", kHead +
                                                   "<Y-SpeedInit p=\"{f|7}\"/>\n"
                                                   "<Y-Speed p=\"{f|9}\"/>\n"
                                                   "<Z-CurrentLeaveHome p=\"{i|11}\"/>\n"
                                                   "<Z-CurrentHome p=\"{i|12}\"/>\n");
    CARegistry::Instance().LoadCoreFiles("");
    EXPECT_TRUE(Entry("ROBOT", "Y-Speed").Get() == CAVariant(9.0));
    EXPECT_TRUE(Entry("ROBOT", "Y-SpeedInit").Get() == CAVariant(7.0));
    // The file has no element of this name, only two that begin with it, so the default 2000 has
    // to remain and not 11 or 12.
    EXPECT_TRUE(Entry("ROBOT", "Z-Current").Get() == CAVariant(2000));
    EXPECT_TRUE(Entry("ROBOT", "Z-CurrentHome").Get() == CAVariant(12));
    EXPECT_TRUE(Entry("ROBOT", "Z-CurrentLeaveHome").Get() == CAVariant(11));
    EXPECT_TRUE(Entry("ROBOT", "Z-SpeedInit").Get() == CAVariant(100.0));
}

// A missing version element is accepted, but one with another version, or without the attribute,
// rejects the file even though its value is well formed.
TEST(RegistryLoadTest, FilesThatDoNotReadGiveTheDefault)
{
    struct Case
    {
        // Each case has its own core, so a value loaded by one cannot pass for the result of
        // another.
        const char* core;
        const char* content;  // null: no file
        CAVariant expected;
    };
    const Case cases[] = {
        {"LoadCaseValid", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"{i|3}\"/>\n", CAVariant(3)},
        {"LoadCaseNoVersionElement", "<Value p=\"{i|4}\"/>\n", CAVariant(4)},
        {"LoadCaseOtherVersion", "<DF_VER_INFO DFVer=\"1.0\"/>\n<Value p=\"{i|3}\"/>\n", CAVariant(7)},
        {"LoadCaseVersionMissing", "<DF_VER_INFO/>\n<Value p=\"{i|3}\"/>\n", CAVariant(7)},
        {"LoadCaseNoElement", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Other p=\"{i|3}\"/>\n", CAVariant(7)},
        {"LoadCaseNoAttribute", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value q=\"{i|3}\"/>\n", CAVariant(7)},
        {"LoadCaseEmptyAttribute", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"\"/>\n", CAVariant(7)},
        {"LoadCaseUnknownKind", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"{x|3}\"/>\n", CAVariant(7)},
        {"LoadCaseUnclosed", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"{i|3\"/>\n", CAVariant(7)},
        {"LoadCaseNoFile", nullptr, CAVariant(7)},
    };
    FileSystemTestRoot root(true);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.core);
        if (item.content != nullptr)
            root.Write(std::string("FLASH/") + item.core + "/Registry/Reg_LoadTestGroup.REG", item.content);
        // Called for the case without a file too; the load then leaves the entry at its default.
        CARegistry::Instance().LoadCoreFiles(item.core);
        EXPECT_TRUE(item.expected == loadEntry.GetForCore(item.core)) << loadEntry.Text();
    }
}

// A group file that is there but gives none of its values is named with the reason; the group keeps
// its defaults. Reading never makes the key file of enciphered files.
TEST(RegistryLoadTest, AGroupFileThatCannotBeReadIsNamedWithItsReason)
{
    struct Case
    {
        const char* core;
        const char* content;  // null: a folder in the file's place
        // The expected reason also decides the expected value further down: no reason means the 3
        // of the file, any other case the default 7.
        const char* reason;   // null: no line
    };
    const Case cases[] = {
        {"UnreadableValid", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"{i|3}\"/>\n", nullptr},
        {"UnreadableEmpty", "", "no value can be read from it (empty, cut or no data file)"},
        {"UnreadableGarbage", "garbage without any element", "no value can be read from it (empty, cut or no data file)"},
        {"UnreadableCut", "<DF_VER_INFO DFVer=\"1.1\"/>\n<Value p=\"{i|", "no value can be read from it (empty, cut or no data file)"},
        {"UnreadableBinary", "\xff\xfe\x80garbage of the enciphered kind", "it cannot be deciphered"},
        {"UnreadableOtherVersion", "<DF_VER_INFO DFVer=\"1.0\"/>\n<Value p=\"{i|3}\"/>\n", "it is not a data file of version 1.1"},
        {"UnreadableFolder", nullptr, "it is a folder"},
    };
    // One root serves all the cases, so the check for the key file at the end covers all the
    // loads.
    FileSystemTestRoot root(true);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.core);
        const std::string path = std::string(item.core) + "/Registry/Reg_LoadTestGroup.REG";
        // A null content puts a folder where the group file belongs, so that the path exists but
        // cannot be read as a file.
        if (item.content != nullptr)
            root.Write("FLASH/" + path, item.content);
        else
            std::filesystem::create_directories(root.Host("FLASH/" + path));
        // Loads the core and collects the lines in one step, so each case sees just its own.
        const std::vector<std::string> named = LoadNamingFiles(item.core);
        if (item.reason == nullptr)
            EXPECT_TRUE(named.empty()) << named.front();
        else
            EXPECT_EQ(std::vector<std::string>{"CARegistry: " + path + " is not read, " + item.reason +
                                               "; group LoadTestGroup keeps its defaults"},
                      named);
        EXPECT_TRUE((item.reason == nullptr ? CAVariant(3) : CAVariant(7)) == loadEntry.GetForCore(item.core));
    }
    // The unreadable binary case is the one that could lead the loader to want a key; looking for
    // one must not create the file.
    EXPECT_FALSE(root.HostExists(DataFileKey::FILE_NAME));
}

// Loading a core's files stores each value under the registry lock, so a load beside a process that
// reads and sets the same entry for its own core loses nothing and disturbs nothing.
TEST(RegistryLoadTest, ALoadBesideAProcessThatReadsAndSetsTheEntryKeepsEveryValue)
{
    constexpr int kCores = 40;
    // Gives each core its own name, and the file of each holds its index as value, so a value
    // stored under the wrong core shows up.
    const auto core = [](int index) { return "LoadBeside" + std::to_string(index); };
    FileSystemTestRoot root(true);
    for (int index = 0; index < kCores; ++index)
        root.Write("FLASH/" + core(index) + "/Registry/Reg_LoadTestGroup.REG",
                   kHead + "<Value p=\"{i|" + std::to_string(index) + "}\"/>\n");
    // The flags and counters are shared between the test and the other process, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::atomic<int> mismatches{0};
    // Works on the same entry as the loads but under a core name of its own, so each value it sets
    // must come back unchanged.
    FunctionProcess other("RegistryTestOther", [&] {
        for (int round = 0; !stop; ++round)
        {
            loadEntry.SetForCore(CAVariant(round), "LoadBesideOther");
            if (!(loadEntry.GetForCore("LoadBesideOther") == CAVariant(round)))
                ++mismatches;
            ++rounds;
        }
    });
    // Waits for the first complete round, so that the loads start while the other process is
    // already working.
    ASSERT_TRUE(WaitUntil([&] { return rounds > 0; }));
    for (int index = 0; index < kCores; ++index)
        CARegistry::Instance().LoadCoreFiles(core(index));
    stop = true;
    // The function refers to local variables of this test, so it has to be finished before they
    // go; the mismatch count is also final from here on.
    EXPECT_TRUE(WaitUntil([&] { return other.Finished(); }));
    EXPECT_EQ(0, mismatches.load());
    // Checked after all the loads, so a value that a later load or the other process had
    // overwritten would be found.
    for (int index = 0; index < kCores; ++index)
        EXPECT_TRUE(loadEntry.GetForCore(core(index)) == CAVariant(index)) << core(index);
}

namespace
{
// Two entries in one group make it possible to load the one and leave the other at its default.
CARegEntry firstOfPair(CAVariant(1), "LoadTestPair", "First");
CARegEntry secondOfPair(CAVariant(2), "LoadTestPair", "Second");
}  // namespace

// A group file that was cut, or holds more than its elements, gives the values before the fault and is
// named with where its reading stopped and which values stay at their defaults.
TEST(RegistryLoadTest, ACutOrLengthenedGroupFileIsNamedWithTheValuesThatKeptTheirDefaults)
{
    const std::string first = "<First p=\"{i|5}\"/>\n";
    const std::string second = "<Second p=\"{i|6}\"/>\n";
    // One mebibyte of filler that is no markup. Since 7 is odd, multiplying by it and cutting to a
    // byte runs through all 256 byte values, the zero byte included.
    std::string appended(1 << 20, '\0');
    for (size_t at = 0; at < appended.size(); ++at)
        appended[at] = static_cast<char>(at * 7);
    struct Case
    {
        const char* core;
        std::string content;
        // The offset after the last element that was read in one piece, with its line break. The
        // head has 67 bytes and First 19, so a cut in "<Sec" is reported as byte 86 of 90.
        size_t stop;       // where the reading stops; npos: no line
        CAVariant second;  // the value of Second
        // The end of the expected line: either the keys left at their defaults or the statement
        // that every value was read. Null means that no line is expected.
        const char* kept;
    };
    const std::string whole = kHead + first + second;
    // Damage does not have to cost a value. With stray text between the elements the reported stop
    // lies before that text, yet Second is still read as 6.
    const Case cases[] = {
        {"PairWhole", whole, std::string::npos, CAVariant(6), nullptr},
        {"PairCutInAValue", kHead + first + "<Second p=\"{i|", (kHead + first).size(), CAVariant(2),
         "the defaults stay for Second"},
        {"PairCutInAName", kHead + first + "<Sec", (kHead + first).size(), CAVariant(2), "the defaults stay for Second"},
        {"PairAppended", whole + appended, whole.size(), CAVariant(6), "every value of group LoadTestPair is read"},
        {"PairTextBetween", kHead + first + "text\n" + second, (kHead + first).size(), CAVariant(6),
         "every value of group LoadTestPair is read"},
    };
    FileSystemTestRoot root(true);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.core);
        const std::string path = std::string(item.core) + "/Registry/Reg_LoadTestPair.REG";
        root.Write("FLASH/" + path, item.content);
        // The line is expected even if every value was found, because the file still holds more
        // than its elements.
        const std::vector<std::string> named = LoadNamingFiles(item.core);
        if (item.kept == nullptr)
            EXPECT_TRUE(named.empty()) << named.front();
        else
            EXPECT_EQ(std::vector<std::string>{"CARegistry: " + path + " is not read, it is read only up to byte " +
                                               std::to_string(item.stop) + " of " +
                                               std::to_string(item.content.size()) + " (cut or damaged there); " +
                                               item.kept},
                      named);
        // First lies before the damage in all the cases, so its 5 has to be loaded each time.
        EXPECT_TRUE(firstOfPair.GetForCore(item.core) == CAVariant(5)) << firstOfPair.Text();
        // A cut in Second leaves its default 2, whether the cut falls in the name or in the value;
        // half an element gives no value.
        EXPECT_TRUE(secondOfPair.GetForCore(item.core) == item.second) << secondOfPair.Text();
    }
}
