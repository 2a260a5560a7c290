/*
 * Checks how the file system turns drive and path into a host path, how it adds a folder per core,
 * and how it splits, shortens, numbers and time-stamps file names. Pure name functions are checked
 * with tables of cases, while the others work on a test root whose host files are inspected
 * afterwards. Tests that depend on the calling core run their body on a thread registered in a
 * block of their own. The root text, the blocks and the clock are shared by the whole program, so
 * each test that changes them puts them back or removes them.
 */
#include "FileSystem.h"
#include "FileSystemBlockThread.h"
#include "FileSystemTestRoot.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The answer for a refused drive or path. It is itself among the invalid paths, so passing an
// earlier error on as a path gives the error again.
const std::string ERROR_PATH = ":?/_Error";

// Keeps the root of the test and puts the previous one back.
class RootText
{
public:
    // The member is initialised before the body runs, so it holds the old root and not the new
    // one.
    explicit RootText(const char* root) : previous(GetFileSystemRoot()) { SetFileSystemRoot(root); }
    ~RootText() { SetFileSystemRoot(previous.c_str()); }

private:
    std::string previous;
};

// Refused are a slash at either end, a backslash, a ".." segment and an embedded null character.
// The length 3 is needed for the last: without it the string would stop at the null and be the
// valid path "a".
const std::vector<std::string> INVALID_PATHS = {
    "/a", "a/", "a\\b", "a/../b", "..", "../a", "a/..", ":?/_Error", std::string("a\0b", 3), "/", "a\\",
};
}  // namespace

TEST(FileSystemPathTest, FullPathPutsTheDriveFolderUnderTheRoot)
{
    RootText root("C:/sim/");
    struct Case
    {
        FileSystem::Drive drive;
        std::string path;
        std::string host;
    };
    // The root ends in a slash that must not be doubled, and an empty path gives the drive folder
    // without one. Two dots inside a name and a single-dot segment pass unchanged. ATA has a
    // folder named differently from the drive, and DIRECT leaves the root out.
    const Case cases[] = {
        {FileSystem::FLASH, "", "C:/sim/FLASH"},
        {FileSystem::USB, "a/b.txt", "C:/sim/USB/a/b.txt"},
        {FileSystem::RAM, "x", "C:/sim/RAM/x"},
        {FileSystem::ATA, "d/e", "C:/sim/CompactFlash/d/e"},
        {FileSystem::FLASH, "System/NV/a.bin", "C:/sim/FLASH/System/NV/a.bin"},
        {FileSystem::FLASH, "a..b", "C:/sim/FLASH/a..b"},
        {FileSystem::FLASH, "a/./b", "C:/sim/FLASH/a/./b"},
        {FileSystem::DIRECT, "x.txt", "x.txt"},
        {FileSystem::NONE, "x.txt", ERROR_PATH},
        {static_cast<FileSystem::Drive>(6), "x.txt", ERROR_PATH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::FullPath(c.drive, c.path), c.host) << c.drive << " " << c.path;
    // DIRECT skips the root but not the path check.
    for (const std::string& path : INVALID_PATHS)
    {
        EXPECT_EQ(FileSystem::FullPath(FileSystem::FLASH, path), ERROR_PATH) << path;
        EXPECT_EQ(FileSystem::FullPath(FileSystem::DIRECT, path), ERROR_PATH) << path;
    }
}

TEST(FileSystemPathTest, MapCorePathPutsTheCoreFolderInFront)
{
    FileSystemTestRoot root(true);
    int32_t block = OSUtil::CreateBlock("ValveHostBlock", 0, "ValveHost12", true);
    // On USB the core folder is cut to 8 characters, so "ValveHost12" becomes "ValveHos"; FLASH
    // and RAM use the whole name.
    RunInBlock(block, [] {
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::USB, "log.txt"), "ValveHos/log.txt");
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), "ValveHost12/log.txt");
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, ""), "ValveHost12");
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::USB, ""), "ValveHos");
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::RAM, "a/b"), "ValveHost12/a/b");
        for (const std::string& path : INVALID_PATHS)
            EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, path), ERROR_PATH) << path;

        FILE* file = FileSystem::fopen(FileSystem::USB, "log.txt", "w");
        // A failed ASSERT leaves only this lambda, so the block is still killed below.
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileSystem::fclose(file));
        file = FileSystem::fopen(FileSystem::FLASH, "log.txt", "w");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileSystem::fclose(file));

        // A core without a folder of its own shares the drive folders.
        OSUtil::SetBlockInfo({"ValveHostBlock", "", true});
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), "log.txt");
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, ""), "");
    });
    OSUtil::KillBlock(block);
    // The files were opened by their bare name, so finding them here shows that opening maps the
    // path in the same way as MapCorePath.
    EXPECT_TRUE(root.HostExists("USB/ValveHos/log.txt"));
    EXPECT_TRUE(root.HostExists("FLASH/ValveHost12/log.txt"));
    // A block without information has no folder of its own.
    EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), "log.txt");
}

TEST(FileSystemPathTest, AnInvalidBlockDirectoryGivesTheErrorPath)
{
    FileSystemTestRoot root(true);
    int32_t block = OSUtil::CreateBlock("BadCoreBlock", 0, "a/../b", true);
    RunInBlock(block, [&] {
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), ERROR_PATH);
        EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "log.txt", "w"), nullptr);
        for (const char* directory : {"..", "/etc", "x/", "a\\b", ":?/_Error", ":?/_Error/x"})
        {
            OSUtil::SetBlockInfo({"BadCoreBlock", directory, true});
            EXPECT_EQ(FileSystem::MapCorePath(FileSystem::USB, "log.txt"), ERROR_PATH) << directory;
            // Even an empty path must fail here, or the drive folder itself would be reached
            // through a bad core folder.
            EXPECT_EQ(FileSystem::MapCorePath(FileSystem::USB, ""), ERROR_PATH) << directory;
            EXPECT_FALSE(FileSystem::exists(FileSystem::USB, "")) << directory;
        }
        // A folder name that is valid whole but not in its 8-character form on USB.
        for (const char* directory : {"abcde/..x", "abcdefg/x"})
        {
            // Cut to 8 characters, "abcde/..x" becomes "abcde/..", which ends in a parent segment,
            // and "abcdefg/x" becomes "abcdefg/", which ends in a slash. The check therefore has
            // to look at the cut form and not just at the whole name.
            OSUtil::SetBlockInfo({"BadCoreBlock", directory, true});
            EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), directory + std::string("/log.txt"));
            EXPECT_EQ(FileSystem::MapCorePath(FileSystem::USB, "log.txt"), ERROR_PATH) << directory;
            EXPECT_EQ(FileSystem::fopen(FileSystem::USB, "log.txt", "w"), nullptr) << directory;
        }
    });
    OSUtil::KillBlock(block);
    // These are places where a file or folder would turn up if a bad folder name were used after
    // all: "a/../b" on FLASH leads to FLASH/b, and "abcde/.." on USB leads back to USB/log.txt.
    EXPECT_FALSE(root.HostExists("b"));
    EXPECT_FALSE(root.HostExists("FLASH/b"));
    EXPECT_FALSE(root.HostExists("USB/log.txt"));
    EXPECT_FALSE(root.HostExists("USB/abcde"));
    EXPECT_FALSE(root.HostExists("USB/abcdefg"));
}

TEST(FileSystemPathTest, WithoutPerCoreFoldersEveryCoreSharesTheDrive)
{
    FileSystemTestRoot root(false);
    int32_t block = OSUtil::CreateBlock("SharedCoreBlock", 0, "ValveHost12", false);
    RunInBlock(block, [] {
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "log.txt"), "log.txt");
        // The mapping hands back even an invalid path unchanged here; FullPath is what refuses
        // this one.
        EXPECT_EQ(FileSystem::MapCorePath(FileSystem::FLASH, "a/../b"), "a/../b");
        // Not refused either: the refusal belongs to per-core folders.
        FILE* file = FileSystem::fopen(FileSystem::FLASH, "log.txt", "w");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileSystem::fclose(file));
    });
    OSUtil::KillBlock(block);
    EXPECT_TRUE(root.HostExists("FLASH/log.txt"));
}

TEST(FileSystemPathTest, FileNameParts)
{
    struct Case
    {
        std::string path;
        std::string directory;
        std::string fileName;
        std::string baseName;
        std::string extension;
    };
    // The path is split at its last slash and the file name at its last dot. The dot in "a.b/c"
    // belongs to the directory and gives no extension, while ".hidden" is all extension with an
    // empty base name.
    const Case cases[] = {
        {"a/b/c.txt", "a/b", "c.txt", "c", "txt"},
        {"c.txt", "", "c.txt", "c", "txt"},
        {"a.b/c", "a.b", "c", "c", ""},
        {"a/x.tar.gz", "a", "x.tar.gz", "x.tar", "gz"},
        {"a/", "a", "", "", ""},
        {"", "", "", "", ""},
        {"name.", "", "name.", "name", ""},
        {".hidden", "", ".hidden", "", "hidden"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FileSystem::GetDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(FileSystem::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(FileSystem::GetBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(FileSystem::GetExtension(c.path), c.extension) << c.path;
    }
}

TEST(FileSystemPathTest, ShortNumberedNames)
{
    struct Case
    {
        std::string name;
        unsigned n;
        std::string result;
    };
    // Directory and extension are dropped, and the base name is cut so that it fits into 8
    // characters together with "~" and the number. For 10 the tail "~10" takes 3, which leaves 5:
    // "ABCDE~10". The tail is never cut: 1234567 leaves no room for the name, and 4294967295 goes
    // beyond 8 characters.
    const Case cases[] = {
        {"LONGFILENAME.TXT", 1, "LONGFI~1"},
        {"AB", 12, "AB~12"},
        {"README", 3, "README~3"},
        {"ABCDEFGHIJ.TXT", 10, "ABCDE~10"},
        {"ABCDEF.TXT", 1, "ABCDEF~1"},
        {"ABCDEFG.TXT", 1, "ABCDEF~1"},
        {"dir/REPORT.TXT", 2, "REPORT~2"},
        {"ABC", 1234567, "~1234567"},
        {"ABC", 4294967295u, "~4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::shortNumberedName(c.name, c.n), c.result) << c.name << " " << c.n;
}

TEST(FileSystemPathTest, UniqueNamesTakeTheFirstFreeNumber)
{
    FileSystemTestRoot root;
    root.Write("FLASH/out/REPORT.TXT", "1");
    root.Write("FLASH/out/REPORT~1.TXT", "2");
    root.Write("FLASH/out/DATA", "3");
    root.Write("FLASH/TOP.LOG", "4");

    std::string out;
    // The result tells whether the wanted name itself was free; on false, out holds the numbered
    // name to use instead. REPORT.TXT and REPORT~1.TXT exist, so the number is 2.
    EXPECT_FALSE(FileSystem::uniqueFileNameShared(FileSystem::FLASH, "out", "REPORT.TXT", out));
    EXPECT_EQ(out, "REPORT~2.TXT");
    EXPECT_TRUE(FileSystem::uniqueFileNameShared(FileSystem::FLASH, "out", "OTHER.TXT", out));
    EXPECT_EQ(out, "OTHER.TXT");
    EXPECT_FALSE(FileSystem::uniqueFileNameShared(FileSystem::FLASH, "out", "DATA", out));
    // A name without an extension still gets the dot once it is numbered.
    EXPECT_EQ(out, "DATA~1.");
    EXPECT_FALSE(FileSystem::uniqueFileName(FileSystem::FLASH, "", "TOP.LOG", out));
    EXPECT_EQ(out, "TOP~1.LOG");

    // The same number comes out as before, since asking for a name does not create the file. The
    // directory stays in front of the result here.
    EXPECT_FALSE(FileSystem::uniquePath(FileSystem::FLASH, "out/REPORT.TXT", out));
    EXPECT_EQ(out, "out/REPORT~2.TXT");
    EXPECT_TRUE(FileSystem::uniquePath(FileSystem::FLASH, "NEW.TXT", out));
    EXPECT_EQ(out, "NEW.TXT");
}

TEST(FileSystemPathTest, TimeStampNamesCountWithinOneSecond)
{
    // The clock is set to a second of its own, so that the first name of it ends in 00; a run that
    // straddles a second is repeated with the next one.
    int64_t saved = OSUtil::GetTime();
    bool done = false;
    for (int64_t second = 0x5F3A2C00; !done && second < 0x5F3A2C00 + 100; ++second)
    {
        OSUtil::SetTime(second);
        std::string first = FileSystem::timeStampFileName("REG");
        std::string next = FileSystem::timeStampFileName("REG");
        std::string third = FileSystem::timeStampFileName("REG");
        // The clock moved on during the calls, so the names may belong to two seconds and prove
        // nothing.
        if (OSUtil::GetTime() != second)
            continue;
        char stamp[16];
        // Only the low 24 bits of the time go into the name: 0x5F3A2C00 gives "3A2C00", followed
        // by the two-digit counter, so the first name is "3A2C0000.REG".
        std::snprintf(stamp, sizeof stamp, "%06X", static_cast<unsigned>(second & 0xFFFFFF));
        EXPECT_EQ(first, std::string(stamp) + "00.REG");
        EXPECT_EQ(next, std::string(stamp) + "01.REG");
        EXPECT_EQ(third, std::string(stamp) + "02.REG");
        done = true;
    }
    OSUtil::SetTime(saved);
    EXPECT_TRUE(done) << "the clock never stood still for three calls";
}

TEST(FileSystemPathTest, TimeStampCounterWrapsAfter255)
{
    int64_t saved = OSUtil::GetTime();
    bool done = false;
    for (int64_t second = 0x7A0000; !done && second < 0x7A0000 + 100; ++second)
    {
        OSUtil::SetTime(second);
        std::string name;
        // The counter has two hex digits. Calls 1 to 256 use 00 to FF, so call 257 is the first to
        // show 00 again, and only the last name is kept for the check.
        for (int i = 0; i < 257; ++i)
            name = FileSystem::timeStampFileName("X");
        if (OSUtil::GetTime() != second)
            continue;
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%06X00.X", static_cast<unsigned>(second & 0xFFFFFF));
        EXPECT_EQ(name, stamp);
        done = true;
    }
    // The clock is put back before the check, whether or not an attempt succeeded.
    OSUtil::SetTime(saved);
    EXPECT_TRUE(done);
}
