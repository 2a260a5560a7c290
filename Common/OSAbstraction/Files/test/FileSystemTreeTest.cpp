/*
 * Exercises the calls that work on whole folder trees: listing, deleting and copying between FLASH
 * and USB. Each test writes a small tree through FileSystemTestRoot, makes the call and then looks
 * at the host folders directly, so the result is not judged by the code under test alone. The
 * order in which a host folder returns its entries is not fixed, so lists are sorted before they
 * are compared, or checked by size or by single entries. The copy test goes further and rebuilds
 * the expected target names from the order recorded in the names file.
 */
#include "FileSystem.h"
#include "FileSystemBlockThread.h"
#include "FileSystemTestRoot.h"
#include "FileSystemForcedLines.h"
#include "OSUtilBlock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}


// The file names below a host folder, as paths relative to it.
std::vector<std::string> HostTree(const std::string& folder)
{
    // Only regular files are collected, so an empty folder that was left behind does not show
    // here; tests that care ask HostExists. The folder must exist, as the iterator throws
    // otherwise.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    return Sorted(files);
}

}  // namespace

TEST(FileSystemTreeTest, ListTreeGivesTheFilesOfEveryLevel)
{
    FileSystemTestRoot root;
    root.Write("FLASH/t/a.txt", "a");
    root.Write("FLASH/t/b.log", "bb");
    root.Write("FLASH/t/sub/c.txt", "ccc");
    root.Write("FLASH/t/sub/deeper/d.bin", "dddd");
    // A folder whose own name ends in .txt, holding a file that does not: it separates matching at
    // the first level from matching each file.
    root.Write("FLASH/t/dir.txt/e.log", "e");
    std::filesystem::create_directories(root.Host("FLASH/t/emptysub"));
    root.Write("FLASH/outside.txt", "o");

    std::vector<FileSystem::FindData> files;
    FileSystem::listTree(FileSystem::FLASH, "t", files);
    std::vector<std::string> paths;
    for (const FileSystem::FindData& file : files)
    {
        EXPECT_EQ(file.isFile, 1) << file.path;
        // The listed path starts with the searched folder but has no drive, such as "t/a.txt", so
        // the drive is put in front to read the file back.
        EXPECT_EQ(file.size, root.Read("FLASH/" + file.path).size()) << file.path;
        paths.push_back(file.path);
    }
    EXPECT_EQ(Sorted(paths),
              (std::vector<std::string>{"t/a.txt", "t/b.log", "t/dir.txt/e.log", "t/sub/c.txt", "t/sub/deeper/d.bin"}));

    files.clear();
    FileSystem::listTreeShared(FileSystem::FLASH, "", files);
    // The five files below t and outside.txt; emptysub adds no entry.
    EXPECT_EQ(files.size(), 6u);

    // The pattern selects at the first level; a folder it selects is listed whole.
    std::vector<std::string> selected;
    // "txt" selects a.txt and the folder dir.txt, so e.log is listed despite its extension. The
    // folder sub is not selected, so sub/c.txt is absent although it would match.
    FileSystem::listTreePaths(FileSystem::FLASH, "t", selected, "txt");
    EXPECT_EQ(Sorted(selected), (std::vector<std::string>{"t/a.txt", "t/dir.txt/e.log"}));
    selected.clear();
    FileSystem::listTreePathsShared(FileSystem::FLASH, "t", selected, "*");
    EXPECT_EQ(selected.size(), 5u);
    selected.clear();
    FileSystem::listTreePathsShared(FileSystem::FLASH, "missing", selected, "*");
    EXPECT_TRUE(selected.empty());
}

TEST(FileSystemTreeTest, DeleteRemovesTheTreeAndLeavesItsSiblings)
{
    FileSystemTestRoot root;
    root.Write("FLASH/parent/victim/a.txt", "a");
    root.Write("FLASH/parent/victim/sub/b.txt", "b");
    root.Write("FLASH/parent/victim/sub/deep/c.txt", "c");
    // Made read-only by the next statement: the delete has to remove such a file too.
    root.Write("FLASH/parent/victim/locked.txt", "l");
    ::chmod(root.Host("FLASH/parent/victim/locked.txt").c_str(), 0444);
    root.Write("FLASH/parent/sibling.txt", "s");
    // The name begins with "victim", so a delete that matched by prefix would take this folder as
    // well.
    root.Write("FLASH/parent/victim2/keep.txt", "k");
    root.Write("FLASH/top.txt", "t");

    FileSystem::deleteDirectory(FileSystem::FLASH, "parent/victim");
    EXPECT_FALSE(root.HostExists("FLASH/parent/victim"));
    EXPECT_EQ(HostTree(root.Host("FLASH")),
              (std::vector<std::string>{"parent/sibling.txt", "parent/victim2/keep.txt", "top.txt"}));

    // A folder that does not exist: nothing happens.
    FileSystem::deleteDirectoryShared(FileSystem::FLASH, "parent/none");
    EXPECT_EQ(HostTree(root.Host("FLASH")).size(), 3u);

    // The empty folder is the drive folder itself.
    FileSystem::deleteDirectoryShared(FileSystem::FLASH, "");
    EXPECT_FALSE(root.HostExists("FLASH"));
    EXPECT_TRUE(root.HostExists("USB"));
}

TEST(FileSystemTreeTest, DeletingTheFolderOfOneCoreLeavesTheOtherCores)
{
    FileSystemTestRoot root(true);
    root.Write("FLASH/CoreA/a.txt", "a");
    root.Write("FLASH/CoreA/sub/b.txt", "b");
    root.Write("FLASH/CoreB/c.txt", "c");
    root.Write("FLASH/top.txt", "t");
    int32_t block = OSUtil::CreateBlock("CoreABlock", 0, "CoreA", true);
    // Inside this block the empty path means FLASH/CoreA, not the whole drive folder, so CoreB and
    // top.txt must survive.
    RunInBlock(block, [] { FileSystem::deleteDirectory(FileSystem::FLASH, ""); });
    OSUtil::KillBlock(block);
    EXPECT_FALSE(root.HostExists("FLASH/CoreA"));
    EXPECT_EQ(HostTree(root.Host("FLASH")), (std::vector<std::string>{"CoreB/c.txt", "top.txt"}));
}

TEST(FileSystemTreeTest, CopyToUsbNumbersLongNames)
{
    FileSystemTestRoot root;
    root.Write("FLASH/logs/VeryLongName.log", "very");
    root.Write("FLASH/logs/AnotherLongName.log", "another");
    root.Write("FLASH/logs/short.log", "short");
    // The base name has exactly 8 characters, the longest that is copied without a number.
    root.Write("FLASH/logs/EIGHTCHR.TXT", "eight");
    root.Write("FLASH/logs/sub/LongerFileName.txt", "longer");
    root.Write("FLASH/logs/sub/NoExtensionLong", "plain");

    // The names file lies outside logs, so it is not part of the tree being copied.
    FILE* namesFile = FileSystem::fopenShared(FileSystem::FLASH, "names.txt", "wb");
    ASSERT_NE(namesFile, nullptr);
    std::vector<std::string> traced;
    {
        FileSystemForcedLines forced;
        FileSystem::copyDirectoryShared(FileSystem::FLASH, FileSystem::USB, "logs", namesFile);
        traced = forced.Get();
    }
    // Closing flushes the buffered lines; the file is read back from the host further down and
    // could be incomplete before this.
    ASSERT_TRUE(FileSystem::fclose(namesFile));

    std::vector<std::string> copied = HostTree(root.Host("USB"));
    EXPECT_EQ(copied.size(), 6u);
    // Which of the two long names gets 00000 depends on the host's order, so only the resulting
    // names are checked here. The loop below ties each number to its source.
    for (const char* name : {"logs/00000.log", "logs/00001.log", "logs/EIGHTCHR.TXT", "logs/short.log"})
        EXPECT_NE(std::find(copied.begin(), copied.end(), name), copied.end()) << name;

    // Every file has one line "source target\r\n"; the numbers follow the order of the lines.
    std::istringstream names(root.Read("FLASH/names.txt"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(names, line, '\n'))
    {
        // getline removes the newline but leaves the carriage return. The check for an empty line
        // must come first, because back() and pop_back() need at least one character.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6u);
    unsigned topCounter = 0;
    unsigned subCounter = 0;
    for (const std::string& entry : lines)
    {
        std::string source = entry.substr(0, entry.find(' '));
        std::string target = entry.substr(entry.find(' ') + 1);
        if (FileSystem::GetBaseName(source).size() <= 8)
        {
            EXPECT_EQ(target, source);
        }
        else
        {
            // A reference, so the increment below advances the counter of the right folder:
            // numbering starts again at 00000 in logs/sub.
            unsigned& counter = FileSystem::GetDirectory(source) == "logs" ? topCounter : subCounter;
            char number[16];
            std::snprintf(number, sizeof number, "%05u.", counter++);
            // The first long .log file in logs gives "logs/" + "00000." + "log"; the dot comes
            // from the number format.
            EXPECT_EQ(target, FileSystem::GetDirectory(source) + "/" + number + FileSystem::GetExtension(source));
        }
        // All six files have different contents, so two swapped targets would be noticed.
        EXPECT_EQ(root.Read("USB/" + target), root.Read("FLASH/" + source)) << entry;
    }
    EXPECT_EQ(topCounter, 2u);
    EXPECT_EQ(subCounter, 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "logs/short.log logs/short.log"), lines.end());

    std::vector<std::string> expectedLines;
    for (const std::string& entry : lines)
        expectedLines.push_back("copy " + entry.substr(0, entry.find(' ')));
    // One line for entering the subfolder and none for logs itself, which with the six copy lines
    // makes seven.
    expectedLines.push_back("cd logs/sub");
    EXPECT_EQ(Sorted(traced), Sorted(expectedLines));
}

TEST(FileSystemTreeTest, CopyFromUsbKeepsEveryName)
{
    FileSystemTestRoot root;
    root.Write("USB/in/VeryLongName.log", "very");
    root.Write("USB/in/sub/AnotherLongName.log", "another");
    FILE* namesFile = FileSystem::fopenShared(FileSystem::FLASH, "names.txt", "wb");
    ASSERT_NE(namesFile, nullptr);
    FileSystem::copyDirectory(FileSystem::USB, FileSystem::FLASH, "in", namesFile);
    ASSERT_TRUE(FileSystem::fclose(namesFile));
    EXPECT_EQ(HostTree(root.Host("FLASH/in")), (std::vector<std::string>{"VeryLongName.log", "sub/AnotherLongName.log"}));
    // Copying in this direction renames nothing and writes no name lines, so the file stays empty.
    EXPECT_EQ(root.Read("FLASH/names.txt"), "");

    // Nothing to copy: nothing happens.
    FileSystem::copyDirectoryShared(FileSystem::USB, FileSystem::FLASH, "missing", nullptr);
    EXPECT_FALSE(root.HostExists("FLASH/missing"));
}
