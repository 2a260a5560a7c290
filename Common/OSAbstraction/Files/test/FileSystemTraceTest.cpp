/*
 * Runs open, close, search and delete calls on a test root and compares the trace text they
 * produce with exact expected lines. Setup comes before the collector is created, so the lines of
 * preparing calls stay out of the comparison. The handle numbers expected in the text are built
 * from counts read at run time, so no test relies on starting with zero open files.
 */
#include "AsyncTraceLines.h"
#include "FileSystem.h"
#include "FileSystemRules.h"
#include "FileSystemTestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Takes the level-1 lines of the file-system scopes for the calling block while it lives.
class FileSystemTraceLines : public AsyncTraceLines
{
public:
    FileSystemTraceLines()
        : AsyncTraceLines({"FileSystem_Open", "FileSystem_Close", "FileSystem_fFirst", "FileSystem_fClose",
                           "FileSystem_Delete", "FileSystem_FormatVolume"},
                          TraceScope::ASYNC | TraceScope::LEVEL1)
    {
    }
};
}  // namespace

TEST(FileSystemTraceTest, OpenAndCloseTraceTheHandleCount)
{
    FileSystemTestRoot root;
    FileSystemTraceLines trace;
    int32_t start = FileSystemRules::OpenHandleCount();
    const std::string host = root.Host("FLASH/dir/f.txt");

    FILE* file = FileSystem::fopen(FileSystem::FLASH, "dir/f.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileSystem::fclose(file));
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "none/g.txt", "r"), nullptr);
    // A path with ".." is refused even for writing; its trace line shows ":?/_Error" in place of a
    // host path.
    EXPECT_EQ(FileSystem::fopen(FileSystem::FLASH, "a/../b", "w"), nullptr);
    EXPECT_FALSE(FileSystem::fclose(nullptr));

    // With a start count of 0 the first two lines end in 1 and 0. The three failing calls report
    // an error text instead of a count.
    std::vector<std::string> expected = {
        "fopen(" + host + ", w) - NumOpenHnd = " + std::to_string(start + 1),
        "fclose - NumOpenHnd = " + std::to_string(start),
        "fopen(" + root.Host("FLASH/none/g.txt") + ", r) - FAILED: No such file or directory",
        "fopen(:?/_Error, w) - FAILED: No such file or directory",
        "fclose - FAILED: Bad file descriptor",
    };
    EXPECT_EQ(trace.Take(), expected);
}

TEST(FileSystemTraceTest, SearchLinesShowTheCountWhichSearchesLeaveAlone)
{
    FileSystemTestRoot root;
    root.Write("USB/s/a.txt", "a");
    // Opened before the collector exists, so its own fopen line is not among the expected ones.
    // The held file also keeps the count at 1 or more: with 1, the search lines show 2 and 0.
    FILE* open = FileSystem::fopen(FileSystem::USB, "held.txt", "w");
    ASSERT_NE(open, nullptr);
    const int32_t count = FileSystemRules::OpenHandleCount();
    FileSystemTraceLines trace;

    FileSystem::FindData data;
    FileSystem::SearchHandle search = FileSystem::fFirstShared(FileSystem::USB, "s", data, "*");
    ASSERT_NE(search, FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), count);
    // The failed search adds no line, which is why two lines are expected for three calls.
    EXPECT_EQ(FileSystem::fFirstShared(FileSystem::USB, "none", data, "*"), FileSystem::INVALID_SEARCH_HANDLE);
    EXPECT_TRUE(FileSystem::fClose(search));
    EXPECT_EQ(FileSystemRules::OpenHandleCount(), count);
    // The lines are written with the count of open files plus one and minus one.
    std::vector<std::string> expected = {"fFirst - NumOpenHnd = " + std::to_string(count + 1),
                                         "fClose - NumOpenHnd = " + std::to_string(count - 1)};
    EXPECT_EQ(trace.Take(), expected);
    EXPECT_TRUE(FileSystem::fclose(open));
}

TEST(FileSystemTraceTest, DeleteTracesWhatItRemoved)
{
    FileSystemTestRoot root;
    root.Write("RAM/d/a.txt", "a");
    std::filesystem::create_directories(root.Host("RAM/d/e"));
    FileSystemTraceLines trace;
    FileSystem::deleteDirectoryShared(FileSystem::RAM, "d");

    std::vector<std::string> deletions;
    for (const std::string& line : trace.Take())
    {
        // rfind with position 0 matches only at the start of the line, so this is a prefix test
        // that drops whatever else the collected scopes wrote.
        if (line.rfind("delete ", 0) == 0)
            deletions.push_back(line);
    }
    // The folder itself goes last; its entries come in the host's order.
    ASSERT_EQ(deletions.size(), 3u);
    EXPECT_EQ(deletions.back(), "delete dir d");
    deletions.pop_back();
    std::sort(deletions.begin(), deletions.end());
    EXPECT_EQ(deletions, (std::vector<std::string>{"delete dir d/e", "delete file d/a.txt"}));
}
