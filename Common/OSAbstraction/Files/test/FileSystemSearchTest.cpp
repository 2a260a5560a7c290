/*
 * Checks how FileSystem searches a drive's folder and looks up single entries. Each test builds
 * its own FileSystemTestRoot, lays out files, folders or links on the host below a drive's folder
 * such as FLASH, and compares the FileSystem answers with that layout. A search runs from fFirst,
 * which already delivers the first entry into a FindData record, over fNext to fClose, while the
 * directory listings return the names alone. Host folders are read in no fixed order, so longer
 * listings are sorted before they are compared.
 */
#include "FileSystem.h"
#include "FileSystemTestRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Works on a copy, so the caller's list keeps its order. The order is by byte value, which puts
// upper-case letters before lower-case ones.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(FileSystemSearchTest, AnEmptyFolderHasNoFirstEntry)
{
    FileSystemTestRoot root;
    std::filesystem::create_directories(root.Host("FLASH/empty"));
    FileSystem::FindData data;
    // An empty folder, a missing folder and a drive of NONE give the same invalid handle, so the
    // handle alone does not tell a caller which of them it met. A null pattern is accepted as
    // well.
    EXPECT_EQ(FileSystem::fFirstShared(FileSystem::FLASH, "empty", data, "*"), FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(FileSystem::fFirstShared(FileSystem::FLASH, "missing", data, "*"), FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(FileSystem::fFirstShared(FileSystem::NONE, "", data, "*"), FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(FileSystem::fFirstShared(FileSystem::FLASH, "empty", data, nullptr),
              FileSystem::INVALID_SEARCH_HANDLE);
    // The invalid handle may be passed on: both calls answer false, so a failed fFirst needs no
    // close.
    EXPECT_FALSE(FileSystem::fNext(FileSystem::INVALID_SEARCH_HANDLE, data));
    EXPECT_FALSE(FileSystem::fClose(FileSystem::INVALID_SEARCH_HANDLE));
    EXPECT_TRUE(FileSystem::listDirectoryShared(FileSystem::FLASH, "empty", "*").empty());
}

TEST(FileSystemSearchTest, TheEntryOfAFolderWithOneFile)
{
    FileSystemTestRoot root;
    root.Write("USB/one/data.bin", "12345");
    ::chmod(root.Host("USB/one/data.bin").c_str(), 0444);
    // The host's own record is taken after the chmod and before the search, as the reference for
    // the times below.
    struct stat info = {};
    ASSERT_EQ(::stat(root.Host("USB/one/data.bin").c_str(), &info), 0);

    FileSystem::FindData data;
    FileSystem::SearchHandle search = FileSystem::fFirstShared(FileSystem::USB, "one", data, "*");
    ASSERT_NE(search, FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(data.name, "data.bin");
    EXPECT_EQ(data.path, "one/data.bin");
    EXPECT_EQ(data.drive, FileSystem::USB);
    EXPECT_EQ(data.size, 5u);
    EXPECT_EQ(data.isFile, 1);
    // Follows from mode 0444, which clears the owner's write bit.
    EXPECT_TRUE(data.readOnly);
    EXPECT_EQ(data.timeWrite, static_cast<uint32_t>(info.st_mtime));
    EXPECT_EQ(data.timeAccess, static_cast<uint32_t>(info.st_atime));
    // The stat record is not used for a creation time here; the field only has to be filled.
    EXPECT_NE(data.timeCreate, 0u);
    // fFirst has used up the single entry, so the first fNext is already the end. The search still
    // has to be closed, and that close succeeds.
    EXPECT_FALSE(FileSystem::fNext(search, data));
    EXPECT_TRUE(FileSystem::fClose(search));

    // At the drive's top the path is the name alone; a folder is no file.
    search = FileSystem::fFirst(FileSystem::USB, "", data, "*");
    ASSERT_NE(search, FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(data.name, "one");
    EXPECT_EQ(data.path, "one");
    EXPECT_EQ(data.isFile, 0);
    EXPECT_FALSE(data.readOnly);
    EXPECT_FALSE(FileSystem::fNext(search, data));
    EXPECT_TRUE(FileSystem::fClose(search));
}

TEST(FileSystemSearchTest, DotEntriesAreHiddenOnEveryRead)
{
    FileSystemTestRoot root;
    std::vector<std::string> expected;
    // With the folder made below this gives 61 names. A "." or ".." let through by any read of the
    // folder, not just the first, would make the sorted lists differ.
    for (int i = 0; i < 60; ++i)
    {
        expected.push_back("f" + std::to_string(i));
        root.Write("RAM/many/" + expected.back(), "");
    }
    std::filesystem::create_directories(root.Host("RAM/many/sub"));
    expected.push_back("sub");
    EXPECT_EQ(Sorted(FileSystem::listDirectory(FileSystem::RAM, "many", "*")), Sorted(expected));
}

TEST(FileSystemSearchTest, PatternsSelectByExtensionWithoutRegardToCase)
{
    FileSystemTestRoot root;
    for (const char* name : {"a.txt", "b.TXT", "c.log", "txt", "d.txt.bak", "e.Txt"})
        root.Write(std::string("FLASH/p/") + name, "");
    std::filesystem::create_directories(root.Host("FLASH/p/folder.txt"));

    const std::vector<std::string> texts = {"a.txt", "b.TXT", "e.Txt", "folder.txt"};
    struct Case
    {
        const char* pattern;
        std::vector<std::string> names;
    };
    // A pattern is an extension, with or without its dot. Only the last extension counts, so
    // d.txt.bak answers to bak and not to txt, and the file called txt has none. Folders are
    // selected like files.
    const Case cases[] = {
        {"txt", texts},
        {".txt", texts},
        {"TXT", texts},
        {"log", {"c.log"}},
        {"bak", {"d.txt.bak"}},
        {"none", {}},
        {"*", {"a.txt", "b.TXT", "c.log", "d.txt.bak", "e.Txt", "folder.txt", "txt"}},
        {".*", {"a.txt", "b.TXT", "c.log", "d.txt.bak", "e.Txt", "folder.txt", "txt"}},
    };
    // Only the result is sorted, so the names of a case must be written in byte order already.
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(FileSystem::listDirectoryShared(FileSystem::FLASH, "p", c.pattern)), c.names) << c.pattern;
}

TEST(FileSystemSearchTest, FileInfoComparesTheNameExactly)
{
    FileSystemTestRoot root;
    root.Write("FLASH/a/b.txt", "abc");
    root.Write("FLASH/top.txt", "t");
    std::filesystem::create_directories(root.Host("FLASH/a/sub"));

    FileSystem::FindData data;
    // Unlike the extension patterns, a look-up by name respects case: B.TXT does not find b.txt.
    EXPECT_FALSE(FileSystem::getFileInfoShared(FileSystem::FLASH, "a/B.TXT", data));
    ASSERT_TRUE(FileSystem::getFileInfoShared(FileSystem::FLASH, "a/b.txt", data));
    EXPECT_EQ(data.path, "a/b.txt");
    EXPECT_EQ(data.size, 3u);
    ASSERT_TRUE(FileSystem::getFileInfo(FileSystem::FLASH, "top.txt", data));
    EXPECT_EQ(data.path, "top.txt");
    EXPECT_FALSE(FileSystem::getFileInfo(FileSystem::FLASH, "a/none", data));
    EXPECT_FALSE(FileSystem::getFileInfo(FileSystem::FLASH, "none/b.txt", data));

    EXPECT_TRUE(FileSystem::isFile(FileSystem::FLASH, "a/b.txt"));
    EXPECT_FALSE(FileSystem::isDirectory(FileSystem::FLASH, "a/b.txt"));
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::FLASH, "a/sub"));
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::FLASH, "a"));
    EXPECT_FALSE(FileSystem::isFile(FileSystem::FLASH, "a/sub"));
    // A missing entry is no file either, so a false answer does not mean that the entry is a
    // folder.
    EXPECT_FALSE(FileSystem::isFile(FileSystem::FLASH, "a/none"));
}

TEST(FileSystemSearchTest, ALinkIsNeverAFolder)
{
    FileSystemTestRoot root;
    root.Write("FLASH/target/inner.txt", "1234");
    // Relative targets are resolved from the link's own folder, here FLASH, so both links stay
    // inside the root.
    std::filesystem::create_directory_symlink("target", root.Host("FLASH/folderlink"));
    std::filesystem::create_symlink("target/inner.txt", root.Host("FLASH/filelink"));

    FileSystem::FindData data;
    ASSERT_TRUE(FileSystem::getFileInfoShared(FileSystem::FLASH, "folderlink", data));
    EXPECT_EQ(data.isFile, 1);
    ASSERT_TRUE(FileSystem::getFileInfoShared(FileSystem::FLASH, "filelink", data));
    EXPECT_EQ(data.isFile, 1);
    // The size is that of the target, the 4 bytes of "1234", and not the 16 characters of the
    // link's text.
    EXPECT_EQ(data.size, 4u);
}
