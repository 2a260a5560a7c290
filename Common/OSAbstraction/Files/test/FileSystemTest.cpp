/*
 * Checks the core of FileSystem against real host folders: Init and Deinit, the turning of drive
 * paths into host paths, the count of open files, single-file operations, copies, and the right of
 * a core to use FLASH. A FileSystemTestRoot gives a test a root of its own that is already
 * initialised, and the host view through std::filesystem shows what an operation really did. The
 * root, the number of Inits and the count of open files are shared by the whole process. Tests
 * that call Deinit themselves therefore call Init again, and those that change the working folder
 * set it back.
 */
#include "FileSystem.h"
#include "FileSystemBlockThread.h"
#include "FileSystemForcedLines.h"
#include "FileSystemRules.h"
#include "FileSystemTestRoot.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The answer of FullPath for a path that it refuses. It is itself a relative path, so the
// operations must recognise it and not open it as a name.
const std::string ERROR_PATH = ":?/_Error";
// The folders of the drives that Init prepares below the root.
const char* const DRIVE_FOLDERS[] = {"USB", "FLASH", "RAM", "CompactFlash"};

using ForcedLines = FileSystemForcedLines;

// Every entry below a host folder: its relative path, and for a file its content and whether the owner
// may write it.
std::vector<std::string> HostTree(const std::string& folder)
{
    std::vector<std::string> entries;
    // This form throws if the folder does not exist, so a wrong folder cannot pass as an empty
    // tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        std::string line = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path());
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bool writable = (entry.status().permissions() & std::filesystem::perms::owner_write) !=
                            std::filesystem::perms::none;
            // A writable f.txt with the content "f" becomes "f.txt f rw". Two equal lists thus
            // mean the same names, contents and write permissions.
            line += " " + content + (writable ? " rw" : " r");
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}
}  // namespace

TEST(FileSystemTest, InitPreparesTheDriveFoldersOncePerRoot)
{
    FileSystemTestRoot root;
    // The constructor of the root has already run Init, so the folders must exist before the test
    // calls anything.
    for (const char* folder : DRIVE_FOLDERS)
        EXPECT_TRUE(std::filesystem::is_directory(root.Host(folder))) << folder;
    EXPECT_FALSE(root.HostExists("FLASH/AccessTestTempFile2714280_z.txt"));

    // A file in RAM shows whether the folders are prepared again, because that empties RAM. It
    // survives the second Init and its matching Deinit, which only move the count from 1 to 2 and
    // back.
    root.Write("RAM/keep/file.bin", "x");
    FileSystem::Init(false);  // same root: only counted
    EXPECT_TRUE(root.HostExists("RAM/keep/file.bin"));
    FileSystem::Deinit(false);
    EXPECT_TRUE(root.HostExists("RAM/keep/file.bin"));

    // After the last Deinit the next Init prepares the folders again and empties RAM.
    FileSystem::Deinit(false);
    root.Write("FLASH/stays.txt", "y");
    // Starts from a count of 0, so RAM is emptied while FLASH keeps its file. It also gives the
    // root object back the Init that was taken from it above.
    FileSystem::Init(false);
    EXPECT_FALSE(root.HostExists("RAM/keep"));
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("RAM")));
    EXPECT_TRUE(root.HostExists("FLASH/stays.txt"));
}

TEST(FileSystemTest, InitTakesTheProgramFolderAsDefaultRoot)
{
    const std::string previous = GetFileSystemRoot();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The slash stays at the end, as the root is put directly before the name of a drive folder.
    const std::string programFolder = program.substr(0, program.rfind('/') + 1);
    // The drive folders that Init makes beside the program go again at the end; those there before stay.
    std::vector<std::string> made;
    // Notes only the folders that are missing now, so that the end of the test does not remove one
    // that was there before.
    for (const char* folder : DRIVE_FOLDERS)
        if (!std::filesystem::exists(programFolder + folder))
            made.push_back(programFolder + folder);
    SetFileSystemRoot("");
    FileSystem::Init(false);
    // Init has filled in the root itself, and it can be read back with its final slash.
    EXPECT_EQ(GetFileSystemRoot(), programFolder);
    FileSystem::Deinit(false);
    // The root belongs to the process, so the value found at the start is put back for other
    // tests.
    SetFileSystemRoot(previous.c_str());
    for (const std::string& folder : made)
        EXPECT_TRUE(std::filesystem::remove(folder)) << folder;  // empty: only an empty folder goes
}

TEST(FileSystemTest, InitReplacesBackslashesOfTheRoot)
{
    FileSystemTestRoot root;
    // Releases the Init of the root object, so that the next one prepares the new root and is not
    // merely counted.
    FileSystem::Deinit(false);
    // The doubled signs are single backslashes in the text. Init turns "\sub\" into "/sub/" and
    // also creates the folder sub, which did not exist.
    std::string withBackslashes = root.Folder() + "\\sub\\";
    SetFileSystemRoot(withBackslashes.c_str());
    FileSystem::Init(false);
    EXPECT_EQ(GetFileSystemRoot(), root.Folder() + "/sub/");
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("sub/FLASH")));
}

TEST(FileSystemTest, InitWithoutWriteAccessEndsTheProgramWithAFailure)
{
    // In this style the child starts the test program anew and runs this test from its beginning,
    // instead of going on from a fork in the middle.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A root below a file that is no folder, so that no folder can be made there. The child that the
    // death test starts runs this body again and ends without destructors, so it makes no folder of its own.
    const std::string unwritable = "/dev/null/";
    // The child has to end with code 1 and print the message on the error output. The text is a
    // regular expression, hence the escaped full stops.
    EXPECT_EXIT(
        {
            SetFileSystemRoot(unwritable.c_str());
            FileSystem::Init(false);
        },
        testing::ExitedWithCode(1),
        "FileSystem::Init failed\nNo write access in directory\\. Application needs write access in current "
        "directory\\. Exit\\.\n");
}

TEST(FileSystemTest, OpenCreatesFoldersForWritingOnly)
{
    FileSystemTestRoot root;
    // Opening for reading must not leave folders behind when the file is missing.
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "missing/dir/f.txt", "r"), nullptr);
    EXPECT_FALSE(root.HostExists("FLASH/missing"));

    // Opening for writing creates both missing folders, new and dir.
    FILE* file = FileSystem::fopen(FileSystem::FLASH, "new/dir/f.txt", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("hello", file);
    // The text may still wait in the stream's buffer; only after the close can the host's view of
    // the file be relied on.
    EXPECT_TRUE(FileSystem::fclose(file));
    EXPECT_EQ(root.Read("FLASH/new/dir/f.txt"), "hello");

    file = FileSystem::fopenShared(FileSystem::FLASH, "new/dir/f.txt", "a");
    ASSERT_NE(file, nullptr);
    std::fputs(" world", file);
    EXPECT_TRUE(FileSystem::fclose(file));
    EXPECT_EQ(root.Read("FLASH/new/dir/f.txt"), "hello world");

    // A drive of NONE, the number 6 forced into the drive type and a null mode are all answered
    // with a null pointer.
    EXPECT_EQ(FileSystem::fopen(FileSystem::NONE, "x.txt", "w"), nullptr);
    EXPECT_EQ(FileSystem::fopen(static_cast<FileSystem::Drive>(6), "x.txt", "w"), nullptr);
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "x.txt", nullptr), nullptr);
}

TEST(FileSystemTest, OpenHandlesAreCountedAndReportedByTheLastDeinit)
{
    FileSystemTestRoot root;
    // The count is kept for the whole process, so the test compares with its value at the start.
    int32_t start = FileSystemRules::OpenHandleCount();
    FILE* first = FileSystem::fopen(FileSystem::FLASH, "first.txt", "w");
    FILE* second = FileSystem::fopen(FileSystem::USB, "second.txt", "w");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start + 2);
    EXPECT_TRUE(FileSystem::fclose(first));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start + 1);

    {
        ForcedLines lines;
        // Raises the number of Inits to 2, so the first Deinit below is not the last and must stay
        // silent.
        FileSystem::Init(false);
        FileSystem::Deinit(false);  // not the last: no report
        EXPECT_TRUE(lines.Get().empty());
        FileSystem::Deinit(false);
        // Only the file still open is named, by its full host path; first.txt was closed before.
        std::vector<std::string> expected = {"FileSystem::Deinit(): open files ...", root.Host("USB/second.txt")};
        EXPECT_EQ(lines.Get(), expected);
    }
    // The report does not close the file. It can still be closed after the last Deinit, and only
    // then does the count fall back to its start.
    EXPECT_TRUE(FileSystem::fclose(second));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start);
    FileSystem::Init(false);

    // The same steps with no file open: the last Deinit has nothing to report.
    ForcedLines lines;
    FileSystem::Init(false);
    FileSystem::Deinit(false);
    FileSystem::Deinit(false);
    EXPECT_TRUE(lines.Get().empty());
    // Leaves one Init in force, as the root object expects when it is destroyed.
    FileSystem::Init(false);
}

TEST(FileSystemTest, ASearchIsNoOpenHandle)
{
    FileSystemTestRoot root;
    root.Write("FLASH/x.txt", "x");
    // The later checks compare with 0 directly, so a file left open by an earlier test has to stop
    // this one here.
    ASSERT_EQ(FileSystemRules::OpenHandleCount(), 0);
    FileSystem::FindData data;
    FileSystem::SearchHandle search = FileSystem::fFirst(FileSystem::FLASH, "", data, "*");
    ASSERT_NE(search, FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
    {
        // A search left open is no open file for the last Deinit.
        ForcedLines lines;
        // This is the last Deinit, the one that reports open files, and the search is still open.
        FileSystem::Deinit(false);
        EXPECT_TRUE(lines.Get().empty());
    }
    FileSystem::Init(false);
    // The search handle outlives the Deinit and the Init after it and can still be closed.
    EXPECT_TRUE(FileSystem::fClose(search));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
    // Searches that run inside other operations leave the count as well.
    FileSystem::listDirectory(FileSystem::FLASH, "", "*");
    EXPECT_TRUE(FileSystem::isFile(FileSystem::FLASH, "x.txt"));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
}

TEST(FileSystemTest, CloseNeverCountsBelowZeroAndRefusesNoFile)
{
    FileSystemTestRoot root;
    ASSERT_EQ(FileSystemRules::OpenHandleCount(), 0);
    root.Write("FLASH/plain.txt", "x");
    // Opened without FileSystem, so it was never counted. Closing it through FileSystem works, but
    // must not take the count from 0 to -1.
    FILE* foreign = std::fopen(root.Host("FLASH/plain.txt").c_str(), "r");
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(FileSystem::fclose(foreign));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
    // A null file is refused and leaves the count alone as well.
    EXPECT_FALSE(FileSystem::fclose(nullptr));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
}

TEST(FileSystemTest, AFailedCloseStillEndsTheAccountingOfItsFile)
{
    // On Linux every write to this device fails as if the disk were full, which makes a failing
    // close repeatable.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full";
    FileSystemTestRoot root;
    const std::string workingFolder = std::filesystem::current_path().string();
    // Paths on DIRECT start at the working folder, so it is moved into the root, where the link to
    // the device is made.
    std::filesystem::current_path(root.Folder());
    std::filesystem::create_symlink("/dev/full", "full");
    const int32_t start = FileSystemRules::OpenHandleCount();

    FILE* kept = FileSystem::fopen(FileSystem::FLASH, "kept.txt", "w");
    FILE* full = FileSystem::fopen(FileSystem::DIRECT, "full", "w");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start + 2);
    // The byte waits in the buffer; writing it out at the close fails.
    std::fputc('x', full);
    // The close reports the failure, yet the file must leave the count: fclose gives up the stream
    // even when it fails, so no second close is allowed.
    EXPECT_FALSE(FileSystem::fclose(full));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start + 1);
    {
        ForcedLines lines;
        FileSystem::Deinit(false);
        // The last Deinit names only kept.txt; the file whose close failed has left the list too.
        const std::vector<std::string> expected = {"FileSystem::Deinit(): open files ...", root.Host("FLASH/kept.txt")};
        EXPECT_EQ(lines.Get(), expected);
    }
    FileSystem::Init(false);
    EXPECT_TRUE(FileSystem::fclose(kept));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start);
    // The root folder is the working folder until here, so this is set back before the test ends.
    std::filesystem::current_path(workingFolder);
}

TEST(FileSystemTest, TheErrorPathNamesNoFile)
{
    FileSystemTestRoot root;
    std::string workingFolder = std::filesystem::current_path().string();
    // DIRECT works from the working folder, so a file created by mistake would appear in the root,
    // where the checks below look for it.
    std::filesystem::current_path(root.Folder());

    // Read as plain text, a/../b would mean b. A path with a parent step is refused instead, and
    // neither a nor b is created.
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "a/../b", "w"), nullptr);
    EXPECT_EQ(FileSystem::fopenShared(FileSystem::FLASH, "a/../b", "w"), nullptr);
    EXPECT_EQ(FileSystem::fopen(FileSystem::DIRECT, "a/../b", "w"), nullptr);
    // Nor below the error path, where a caller may have put a name of its own.
    for (FileSystem::Drive drive : {FileSystem::FLASH, FileSystem::DIRECT})
    {
        EXPECT_EQ(FileSystem::fopenShared(drive, ERROR_PATH + "/x.txt", "w"), nullptr);
        FileSystem::mkdirShared(drive, ERROR_PATH + "/sub");
        std::string out;
        // A refusal still fills the output, with the wished name unchanged, so only the return
        // value tells a caller whether the name can be used.
        EXPECT_FALSE(FileSystem::uniqueFileNameShared(drive, ERROR_PATH, "x.txt", out));
        EXPECT_EQ(out, "x.txt");
    }
    EXPECT_FALSE(root.HostExists(":?"));
    EXPECT_FALSE(root.HostExists("FLASH/:?"));
    EXPECT_FALSE(root.HostExists("FLASH/b"));
    EXPECT_FALSE(root.HostExists("b"));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);

    // Even a host file of that very name is out of reach.
    root.Write("FLASH/:?/_Error", "x");
    root.Write(":?/_Error", "x");
    for (FileSystem::Drive drive : {FileSystem::FLASH, FileSystem::DIRECT})
    {
        // Now that the file exists, a failure here can no longer come from a missing file: the
        // path itself must be refused by each operation.
        EXPECT_EQ(FileSystem::fopenShared(drive, ERROR_PATH, "r"), nullptr);
        EXPECT_FALSE(FileSystem::existsShared(drive, ERROR_PATH));
        EXPECT_FALSE(FileSystem::exists(drive, ERROR_PATH));
        EXPECT_FALSE(FileSystem::removeShared(drive, ERROR_PATH));
        EXPECT_FALSE(FileSystem::renameShared(drive, ERROR_PATH, ":?/other"));
        EXPECT_FALSE(FileSystem::setReadOnlyShared(drive, ERROR_PATH, true));
        EXPECT_FALSE(FileSystem::copyFileShared(drive, ERROR_PATH, FileSystem::USB, "copy.txt"));
        FileSystem::FindData data;
        EXPECT_EQ(FileSystem::fFirstShared(drive, ERROR_PATH, data, "*"), FileSystem::INVALID_SEARCH_HANDLE);
        EXPECT_FALSE(FileSystem::getFileInfoShared(drive, ERROR_PATH, data));
        // These two calls give no answer, so their effect is judged by the host files after the
        // loop.
        FileSystem::mkdirShared(drive, "x/../y");
        FileSystem::deleteDirectoryShared(drive, ERROR_PATH);
    }
    EXPECT_TRUE(root.HostExists("FLASH/:?/_Error"));
    EXPECT_TRUE(root.HostExists(":?/_Error"));
    EXPECT_FALSE(root.HostExists("USB/copy.txt"));
    EXPECT_FALSE(root.HostExists("y"));
    EXPECT_FALSE(root.HostExists("FLASH/y"));
    std::filesystem::current_path(workingFolder);
}

TEST(FileSystemTest, NoLinkLeadsOutOfTheRoot)
{
    FileSystemTestRoot root;
    char pattern[] = "/tmp/FileSystemOutsideXXXXXX";
    const std::string outside = ::mkdtemp(pattern);
    std::ofstream(outside + "/secret.txt") << "secret";
    // One link leads out of the root, the other from FLASH to USB and so stays inside it. Its
    // relative target is resolved from the folder FLASH.
    std::filesystem::create_directory_symlink(outside, root.Host("FLASH/out"));
    std::filesystem::create_directory_symlink("../USB", root.Host("FLASH/in"));

    EXPECT_EQ(FileSystem::FullPath(FileSystem::FLASH, "out/secret.txt"), ERROR_PATH);
    // The link itself is refused too, not only the names below it.
    EXPECT_EQ(FileSystem::FullPath(FileSystem::FLASH, "out"), ERROR_PATH);
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "out/secret.txt", "r"), nullptr);
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "out/new.txt", "w"), nullptr);
    EXPECT_FALSE(FileSystem::exists(FileSystem::FLASH, "out/secret.txt"));
    EXPECT_FALSE(FileSystem::remove(FileSystem::FLASH, "out/secret.txt"));
    // Must neither follow the link nor empty its target; the file outside is checked next.
    FileSystem::deleteDirectoryShared(FileSystem::FLASH, "out");
    EXPECT_TRUE(std::filesystem::exists(outside + "/secret.txt"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/new.txt"));
    std::filesystem::remove_all(outside);

    // The path is returned as it was written, not replaced by the link's target, although the file
    // opened through it appears on USB.
    EXPECT_EQ(FileSystem::FullPath(FileSystem::FLASH, "in/a.txt"), root.Host("FLASH/in/a.txt"));
    FILE* file = FileSystem::fopen(FileSystem::FLASH, "in/a.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileSystem::fclose(file));
    EXPECT_TRUE(root.HostExists("USB/a.txt"));
}

// A link whose target does not exist (yet) cannot be followed to see where it leads: a file created
// through it would appear there, so such a path is never given, inside or outside the root.
TEST(FileSystemTest, ALinkToNothingIsNeverFollowed)
{
    FileSystemTestRoot root;
    char pattern[] = "/tmp/FileSystemOutsideXXXXXX";
    const std::string outside = ::mkdtemp(pattern);
    std::filesystem::create_symlink(outside + "/made.txt", root.Host("FLASH/away.txt"));
    std::filesystem::create_directory_symlink(outside + "/none", root.Host("FLASH/gone"));
    // This link points to a missing name beside it, inside the root, and is refused like the two
    // that lead outside.
    std::filesystem::create_symlink("later.txt", root.Host("FLASH/soon.txt"));

    for (const char* path : {"away.txt", "gone/x.txt", "soon.txt"})
        EXPECT_EQ(FileSystem::FullPath(FileSystem::FLASH, path), ERROR_PATH) << path;
    // A plain open for writing would follow the link and create its target, here outside the root.
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "away.txt", "w"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(outside + "/made.txt"));
    EXPECT_FALSE(root.HostExists("FLASH/later.txt"));
    std::filesystem::remove_all(outside);
}

// Wherever a link sits below the root, and however the names around it are written, the path is
// judged by where the link leads; a path without links is the root's as it reads.
TEST(FileSystemTest, ALinkAnywhereBelowTheRootIsFollowedBeforeThePathIsGiven)
{
    FileSystemTestRoot root;
    char pattern[] = "/tmp/FileSystemOutsideXXXXXX";
    const std::string outside = ::mkdtemp(pattern);
    root.Write("FLASH/a/b/file.txt", "f");
    std::filesystem::create_directory_symlink(outside, root.Host("FLASH/a/b/out"));
    // From FLASH/a/b three steps up reach the root, so this link ends in USB and stays inside.
    std::filesystem::create_directory_symlink("../../../USB", root.Host("FLASH/a/b/in"));
    std::filesystem::remove_all(root.Host("RAM"));
    // Here the drive folder itself is the link, so each path on RAM is refused, even that of the
    // drive's top.
    std::filesystem::create_directory_symlink(outside, root.Host("RAM"));
    struct Case
    {
        FileSystem::Drive drive;
        std::string path;
        bool given;
    };
    // Doubled slashes and a "." do not hide a link. In a/none/out/x the folder none does not
    // exist, so this out is not the link and the path is given. A path below a plain file is given
    // as well: the answer says where a path leads, not whether it can be opened.
    const Case cases[] = {
        {FileSystem::FLASH, "a/b/out/x.txt", false},
        {FileSystem::FLASH, "a//b/out", false},
        {FileSystem::FLASH, "a/./b/out/x", false},
        {FileSystem::RAM, "", false},
        {FileSystem::RAM, "x.txt", false},
        {FileSystem::FLASH, "a/b/in/x.txt", true},
        {FileSystem::FLASH, "a/b/file.txt", true},
        {FileSystem::FLASH, "a/b/file.txt/x", true},
        {FileSystem::FLASH, "a/none/out/x", true},
        {FileSystem::FLASH, "a//b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::FullPath(c.drive, c.path) != ERROR_PATH, c.given) << c.path;
    std::filesystem::remove_all(outside);
}

TEST(FileSystemTest, SingleFileOperations)
{
    FileSystemTestRoot root;
    root.Write("FLASH/a/x.txt", "x");
    root.Write("FLASH/top.txt", "t");

    EXPECT_TRUE(FileSystem::exists(FileSystem::FLASH, "a/x.txt"));
    EXPECT_TRUE(FileSystem::existsShared(FileSystem::FLASH, "a"));
    EXPECT_TRUE(FileSystem::exists(FileSystem::FLASH, ""));
    EXPECT_FALSE(FileSystem::exists(FileSystem::FLASH, "a/none.txt"));
    EXPECT_FALSE(FileSystem::exists(FileSystem::NONE, "a/x.txt"));

    struct RenameCase
    {
        std::string from;
        std::string to;
        bool renamed;
    };
    // The rows run in order on the same files. A rename works only within one folder, so the first
    // two fail and must leave a/x.txt in place for the third. The last names a source that does
    // not exist.
    const RenameCase renames[] = {
        {"a/x.txt", "b/y.txt", false},
        {"a/x.txt", "y.txt", false},
        {"a/x.txt", "a/y.txt", true},
        {"top.txt", "top2.txt", true},
        {"a/none.txt", "a/z.txt", false},
    };
    for (const RenameCase& c : renames)
        EXPECT_EQ(FileSystem::rename(FileSystem::FLASH, c.from, c.to), c.renamed) << c.from << " " << c.to;
    EXPECT_TRUE(root.HostExists("FLASH/a/y.txt"));
    EXPECT_FALSE(root.HostExists("FLASH/a/x.txt"));
    // A refused rename does not create the target's folder either.
    EXPECT_FALSE(root.HostExists("FLASH/b"));
    EXPECT_TRUE(root.HostExists("FLASH/top2.txt"));
    EXPECT_FALSE(FileSystem::renameShared(FileSystem::NONE, "top2.txt", "top3.txt"));

    // All three levels are made in one call, and repeating it on existing folders changes nothing.
    FileSystem::mkdir(FileSystem::ATA, "m/n/o");
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("CompactFlash/m/n/o")));
    FileSystem::mkdirShared(FileSystem::ATA, "m/n/o");
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("CompactFlash/m/n/o")));

    // The flag is kept as the owner's write permission of the host file, so it is checked there in
    // both directions.
    EXPECT_TRUE(FileSystem::setReadOnly(FileSystem::FLASH, "a/y.txt", true));
    EXPECT_EQ(std::filesystem::status(root.Host("FLASH/a/y.txt")).permissions() &
                  std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_TRUE(FileSystem::setReadOnlyShared(FileSystem::FLASH, "a/y.txt", false));
    EXPECT_NE(std::filesystem::status(root.Host("FLASH/a/y.txt")).permissions() &
                  std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_FALSE(FileSystem::setReadOnly(FileSystem::FLASH, "a/none.txt", true));
    EXPECT_FALSE(FileSystem::setReadOnly(FileSystem::NONE, "a/y.txt", true));

    EXPECT_TRUE(FileSystem::remove(FileSystem::FLASH, "a/y.txt"));
    EXPECT_FALSE(FileSystem::remove(FileSystem::FLASH, "a/y.txt"));
    // Remove also takes a folder, here one that the removal of y.txt has just emptied.
    EXPECT_TRUE(FileSystem::removeShared(FileSystem::FLASH, "a"));
    EXPECT_FALSE(root.HostExists("FLASH/a"));
    EXPECT_FALSE(FileSystem::remove(FileSystem::NONE, "top2.txt"));
}

TEST(FileSystemTest, FileSizeKeepsThePosition)
{
    FileSystemTestRoot root;
    root.Write("FLASH/ten.bin", "0123456789");
    FILE* file = FileSystem::fopen(FileSystem::FLASH, "ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    // The position is moved to 3 first. A size found by seeking to the end without going back
    // would leave 10 here.
    std::fseek(file, 3, SEEK_SET);
    EXPECT_EQ(FileSystem::getFileSize(file), 10u);
    EXPECT_EQ(std::ftell(file), 3);
    EXPECT_TRUE(FileSystem::fclose(file));
    // A null file has size 0, so this answer alone does not tell it from an empty file.
    EXPECT_EQ(FileSystem::getFileSize(nullptr), 0u);
}

TEST(FileSystemTest, DriveStateVolumeAndFormat)
{
    FileSystemTestRoot root;
    for (FileSystem::Drive drive : {FileSystem::USB, FileSystem::FLASH, FileSystem::RAM, FileSystem::ATA})
        EXPECT_EQ(FileSystem::GetDriveState(drive), FileSystem::MOUNTED) << drive;
    // NONE and DIRECT have no drive folder of their own and are never mounted.
    EXPECT_EQ(FileSystem::GetDriveState(FileSystem::NONE), FileSystem::UNMOUNTED);
    EXPECT_EQ(FileSystem::GetDriveState(FileSystem::DIRECT), FileSystem::UNMOUNTED);

    uint32_t size = 0;
    uint32_t free = 0;
    EXPECT_TRUE(FileSystem::GetVolumeInfo(FileSystem::USB, size, free));
    // Fixed figures, not those of the host disk. The free value decides in copyFile which files
    // fit.
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(free, 512u);

    root.Write("RAM/r.txt", "r");
    // Of the drives tried here only FLASH can be formatted; a refused format must leave the
    // content alone.
    EXPECT_EQ(FileSystem::FormatVolume(FileSystem::RAM), FileSystem::FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(FileSystem::FormatVolume(FileSystem::ATA), FileSystem::FORMAT_NOT_SUPPORTED);
    EXPECT_TRUE(root.HostExists("RAM/r.txt"));

    root.Write("FLASH/sub/deep/f.txt", "f");
    root.Write("FLASH/g.txt", "g");
    EXPECT_EQ(FileSystem::FormatVolume(FileSystem::FLASH), FileSystem::FORMAT_DONE);
    // Formatting removes the FLASH folder itself, so the drive counts as unmounted until an open
    // for writing creates the folder again.
    EXPECT_FALSE(root.HostExists("FLASH"));
    EXPECT_EQ(FileSystem::GetDriveState(FileSystem::FLASH), FileSystem::UNMOUNTED);
    FILE* file = FileSystem::fopen(FileSystem::FLASH, "again.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileSystem::fclose(file));
    EXPECT_EQ(FileSystem::GetDriveState(FileSystem::FLASH), FileSystem::MOUNTED);
}

TEST(FileSystemTest, CopiesMustFitTheReportedFreeSpace)
{
    FileSystemTestRoot root;
    // The limit lies between the two sizes. 523264 is 511 * 1024, one step of 1024 below the 512
    // reported as free: a file of that size is refused, one byte less is copied.
    const std::string fits(523263, 'a');
    root.Write("FLASH/fits.bin", fits);
    root.Write("FLASH/toobig.bin", std::string(523264, 'b'));
    int32_t start = FileSystemRules::OpenHandleCount();

    // The missing folder dir on USB is created for the copy.
    EXPECT_TRUE(FileSystem::copyFileShared(FileSystem::FLASH, "fits.bin", FileSystem::USB, "dir/fits.bin"));
    EXPECT_EQ(root.Read("USB/dir/fits.bin"), fits);
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::FLASH, "toobig.bin", FileSystem::USB, "toobig.bin"));
    // A refused copy leaves no empty or partial target behind.
    EXPECT_FALSE(root.HostExists("USB/toobig.bin"));
    EXPECT_TRUE(FileSystem::copyFile(FileSystem::FLASH, "fits.bin", FileSystem::FLASH, "copy.bin"));
    EXPECT_EQ(root.Read("FLASH/copy.bin"), fits);

    // Refused because source and target are the same file; opening it for writing would empty it
    // before it was read.
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::FLASH, "fits.bin", FileSystem::FLASH, "fits.bin"));
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::NONE, "fits.bin", FileSystem::USB, "n.bin"));
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::FLASH, "fits.bin", FileSystem::NONE, "n.bin"));
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::FLASH, "none.bin", FileSystem::USB, "n.bin"));
    std::filesystem::create_directories(root.Host("FLASH/folder"));
    // A folder is no source for a file copy, and like the other refusals it must leave no target.
    EXPECT_FALSE(FileSystem::copyFileShared(FileSystem::FLASH, "folder", FileSystem::USB, "n.bin"));
    EXPECT_FALSE(root.HostExists("USB/n.bin"));
    // No copy, whether done or refused, may leave one of its files open.
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), start);
}

TEST(FileSystemTest, ACoreWithoutFlashAccessIsRefusedEveryFlashOperation)
{
    // With this argument the unshared operations work in a folder named after the core, so f.txt
    // on FLASH means FLASH/SlaveCore/f.txt.
    FileSystemTestRoot root(true);
    root.Write("FLASH/SlaveCore/f.txt", "f");
    root.Write("FLASH/SlaveCore/d/g.txt", "g");
    // On USB the folder of the core has only the first eight letters, SlaveCor for SlaveCore.
    root.Write("USB/SlaveCor/u.txt", "u");
    // A picture of all names, contents and write permissions. It is compared at the end, so a
    // single change by a refused operation would show.
    const std::vector<std::string> before = HostTree(root.Folder());
    // The last argument withholds the right to use FLASH from the core that this block belongs to.
    int32_t block = OSUtil::CreateBlock("SlaveBlock", 0, "SlaveCore", false);
    const std::vector<std::string> refusal = {"FLASH access not allowed for this type of core"};
    using Drive = FileSystem::Drive;
    const Drive FLASH = FileSystem::FLASH;
    const Drive USB = FileSystem::USB;
    struct Case
    {
        const char* name;
        std::function<bool()> fails;  // true when the operation answered a failure (or has no answer)
    };
    // The cases capture these objects by reference, so they are declared first and stay alive
    // until the checks after the block.
    std::vector<FileSystem::FindData> records;
    std::vector<std::string> paths;
    std::string out;
    FileSystem::FindData data;
    // Operations without a return value simply answer true here. For them the proof is the
    // recorded refusal, together with the unchanged folders and empty lists checked at the end.
    const std::vector<Case> refused = {
        {"fopen", [&] { return FileSystem::fopen(FLASH, "f.txt", "r") == nullptr; }},
        {"fopen for writing", [&] { return FileSystem::fopen(FLASH, "new.txt", "w") == nullptr; }},
        {"exists", [&] { return !FileSystem::exists(FLASH, "f.txt"); }},
        {"remove", [&] { return !FileSystem::remove(FLASH, "f.txt"); }},
        {"rename", [&] { return !FileSystem::rename(FLASH, "f.txt", "h.txt"); }},
        {"mkdir", [&] { FileSystem::mkdir(FLASH, "m"); return true; }},
        {"setReadOnly", [&] { return !FileSystem::setReadOnly(FLASH, "f.txt", true); }},
        {"copyFile from", [&] { return !FileSystem::copyFile(FLASH, "f.txt", USB, "f.txt"); }},
        {"copyFile to", [&] { return !FileSystem::copyFile(USB, "u.txt", FLASH, "u.txt"); }},
        {"copyFile within", [&] { return !FileSystem::copyFile(FLASH, "f.txt", FLASH, "h.txt"); }},
        {"fFirst", [&] { return FileSystem::fFirst(FLASH, "", data, "*") == FileSystem::INVALID_SEARCH_HANDLE; }},
        {"getFileInfo", [&] { return !FileSystem::getFileInfo(FLASH, "f.txt", data); }},
        {"isFile", [&] { return !FileSystem::isFile(FLASH, "f.txt"); }},
        {"isDirectory", [&] { return !FileSystem::isDirectory(FLASH, "d"); }},
        {"listDirectory", [&] { return FileSystem::listDirectory(FLASH, "", "*").empty(); }},
        {"listTree", [&] { FileSystem::listTree(FLASH, "", records); return records.empty(); }},
        {"listTreePaths", [&] { FileSystem::listTreePaths(FLASH, "", paths, "*"); return paths.empty(); }},
        {"deleteDirectory", [&] { FileSystem::deleteDirectory(FLASH, "d"); return true; }},
        {"deleteDirectory of the core folder", [&] { FileSystem::deleteDirectory(FLASH, ""); return true; }},
        {"copyDirectory from", [&] { FileSystem::copyDirectory(FLASH, USB, "", nullptr); return true; }},
        {"copyDirectory to", [&] { FileSystem::copyDirectory(USB, FLASH, "", nullptr); return true; }},
        {"uniqueFileName", [&] { return !FileSystem::uniqueFileName(FLASH, "", "n.txt", out); }},
        {"uniquePath", [&] { return !FileSystem::uniquePath(FLASH, "d/n.txt", out); }},
        // The shared operations that open or copy files on FLASH.
        {"fopenShared", [&] { return FileSystem::fopenShared(FLASH, "SlaveCore/f.txt", "r") == nullptr; }},
        {"copyFileShared", [&] { return !FileSystem::copyFileShared(USB, "SlaveCor/u.txt", FLASH, "u.txt"); }},
        {"copyDirectoryShared", [&] {
             FileSystem::copyDirectoryShared(FLASH, USB, "SlaveCore", nullptr);
             return true;
         }},
    };
    // The right is looked up for the block that is running, so the operations have to be called
    // from inside it.
    RunInBlock(block, [&] {
        for (const Case& c : refused)
        {
            // A new recorder for each case makes the comparison exact: one refusal and no second
            // one, even for a copy whose source and target both lie on FLASH.
            PanicRecorder panics;
            EXPECT_TRUE(c.fails()) << c.name;
            EXPECT_EQ(panics.Texts(), refusal) << c.name;
            for (const PanicRecorder::Report& report : panics.Reports())
                EXPECT_EQ(std::filesystem::path(report.file).filename(), "FileSystem.cpp") << c.name;
        }
        // The other drives work in the core's folder, and shared look-ups on FLASH are no per-core work.
        PanicRecorder panics;
        // The same core reaches u.txt on USB without a refusal, so the right concerns FLASH alone.
        EXPECT_TRUE(FileSystem::exists(USB, "u.txt"));
        EXPECT_EQ(FileSystem::listDirectory(USB, "", "*"), std::vector<std::string>{"u.txt"});
        // The shared form takes the path from the drive's top, so the folder of the core has to be
        // written out.
        EXPECT_TRUE(FileSystem::existsShared(FLASH, "SlaveCore/f.txt"));
        EXPECT_TRUE(panics.Texts().empty());
    });
    OSUtil::KillBlock(block);
    // The listings that were refused have added nothing to their output lists.
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(HostTree(root.Folder()), before);
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), 0);
}

TEST(FileSystemTest, TheBlockInformationOfACoreDecidesItsFlashRight)
{
    // The core mains store the information of the block they make for a core; the file system reads
    // it afresh on every open.
    FileSystemTestRoot root(true);
    // The block starts with the right, in contrast to the test before.
    int32_t block = OSUtil::CreateBlock("CoreBlock", 0, "Core5", true);
    RunInBlock(block, [&] {
        PanicRecorder panics;
        EXPECT_TRUE(FileSystem::CoreMayUseFlash());
        FILE* file = FileSystem::fopen(FileSystem::FLASH, "a.txt", "w");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileSystem::fclose(file));
        // Changes the right while the block is running. The next open must already follow it, so a
        // value remembered from the first open would fail here.
        OSUtil::SetBlockInfo({"CoreBlock", "Core5", false});
        // Asking is no refusal.
        EXPECT_FALSE(FileSystem::CoreMayUseFlash());
        EXPECT_TRUE(panics.Texts().empty());
        // The file exists and was just written by this core, so the null pointer can only come
        // from the lost right. The one recorded text belongs to this open, not to the question
        // before it.
        EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "a.txt", "r"), nullptr);
        EXPECT_EQ(panics.Texts().size(), 1u);
    });
    OSUtil::KillBlock(block);
    // The file written earlier stays, in the folder named after the core.
    EXPECT_TRUE(root.HostExists("FLASH/Core5/a.txt"));
}

TEST(FileSystemTest, AReportFileIsWrittenWholeInTheRootOutsideTheAccounting)
{
    FileSystemTestRoot root;
    // The old text is longer than the new one, so a write that did not empty the file first would
    // leave its tail behind.
    root.Write("Report.txt", "an older and much longer report\n");
    const int32_t handles = FileSystemRules::OpenHandleCount();
    ForcedLines lines;
    // The answer is the full host path of the file, directly in the root and not in a drive
    // folder.
    EXPECT_EQ(root.Host("Report.txt"), FileSystem::writeReportFile("Report.txt", "\nfirst\nsecond\n"));
    EXPECT_EQ("\nfirst\nsecond\n", root.Read("Report.txt"));
    // The file was not counted as open, and no line about it was forced out either.
    EXPECT_EQ(handles, FileSystemRules::OpenHandleCount());
    EXPECT_TRUE(lines.Get().empty());

    // A root folder that has gone: nothing is written and no path is claimed.
    const std::string gone = root.Host("gone/");
    // Only the root's name is changed, with no Init, which would create the folder.
    SetFileSystemRoot(gone.c_str());
    // An empty answer tells the caller that there is no report, and the missing folder is not
    // created on the way.
    EXPECT_EQ("", FileSystem::writeReportFile("Report.txt", "text"));
    EXPECT_FALSE(root.HostExists("gone"));
}
