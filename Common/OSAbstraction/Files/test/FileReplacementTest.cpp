#include "FileReplacement.h"
#include "FileSystemTestRoot.h"
#include "PendingWrites.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const TARGET = "System/Settings.txt";

// Replaces the target with the text; answers whether the replacement was committed.
bool Replace(const std::string& text)
{
    FileReplacement replacement(FileSystem::FLASH, TARGET, FileReplacement::SHARED, "w");
    if (replacement.File() == nullptr)
        return false;
    std::fputs(text.c_str(), replacement.File());
    return replacement.Commit();
}

// The number of the host file, 0 when there is none.
ino_t FileNumber(const std::string& host)
{
    struct stat status
    {
    };
    return ::stat(host.c_str(), &status) == 0 ? status.st_ino : 0;
}
}  // namespace

TEST(FileReplacementTest, ACommitReplacesTheTargetWholeAndLeavesNoTemporaryFile)
{
    FileSystemTestRoot root;
    root.Write("FLASH/System/Settings.txt", "old\n");
    EXPECT_TRUE(Replace("new\n"));
    EXPECT_EQ("new\n", root.Read("FLASH/System/Settings.txt"));
    EXPECT_FALSE(root.HostExists("FLASH/System/Settings.txt.tmp"));
}

TEST(FileReplacementTest, WithoutCommitOrWhenTheTemporaryFileCannotBeMadeTheTargetStaysAsItWas)
{
    FileSystemTestRoot root;
    root.Write("FLASH/System/Settings.txt", "old\n");
    {
        FileReplacement abandoned(FileSystem::FLASH, TARGET, FileReplacement::SHARED, "w");
        ASSERT_NE(nullptr, abandoned.File());
        std::fputs("half", abandoned.File());
        EXPECT_EQ(1, PendingWrites::Count());
    }
    EXPECT_EQ(0, PendingWrites::Count());
    EXPECT_EQ("old\n", root.Read("FLASH/System/Settings.txt"));
    EXPECT_FALSE(root.HostExists("FLASH/System/Settings.txt.tmp"));

    std::filesystem::create_directories(root.Host("FLASH/System/Settings.txt.tmp"));
    EXPECT_FALSE(Replace("new\n"));
    EXPECT_EQ("old\n", root.Read("FLASH/System/Settings.txt"));
}

// The leftovers of replacements cut short are removed by their ending, in the folder and below it;
// every other file stays. A replacement with an ending of its own writes and commits under it.
TEST(FileReplacementTest, LeftoversAreRemovedByTheirEndingAndOtherFilesStay)
{
    FileSystemTestRoot root;
    for (const char* file : {"FLASH/Store/a.tmp", "FLASH/Store/deep/b.txt.tmp", "FLASH/Store/c.ld.tmp",
                             "FLASH/Store/keep.txt", "FLASH/Store/tmp", "FLASH/Other/d.tmp"})
        root.Write(file, "x");
    FileReplacement::RemoveLeftovers(FileSystem::FLASH, "Store", FileReplacement::SHARED);
    for (const char* gone : {"FLASH/Store/a.tmp", "FLASH/Store/deep/b.txt.tmp", "FLASH/Store/c.ld.tmp"})
        EXPECT_FALSE(root.HostExists(gone)) << gone;
    for (const char* kept : {"FLASH/Store/keep.txt", "FLASH/Store/tmp", "FLASH/Other/d.tmp"})
        EXPECT_TRUE(root.HostExists(kept)) << kept;

    root.Write("FLASH/Store/e.ld.tmp", "x");
    root.Write("FLASH/Store/f.tmp", "x");
    FileReplacement::RemoveLeftovers(FileSystem::FLASH, "Store", FileReplacement::SHARED, ".ld.tmp");
    EXPECT_FALSE(root.HostExists("FLASH/Store/e.ld.tmp"));
    EXPECT_TRUE(root.HostExists("FLASH/Store/f.tmp"));

    root.Write("FLASH/System/Settings.txt.tmp", "cut");
    FileReplacement::RemoveLeftover(FileSystem::FLASH, TARGET, FileReplacement::SHARED);
    EXPECT_FALSE(root.HostExists("FLASH/System/Settings.txt.tmp"));

    FileReplacement own(FileSystem::FLASH, TARGET, FileReplacement::SHARED, "w", ".ld.tmp");
    ASSERT_NE(nullptr, own.File());
    EXPECT_TRUE(root.HostExists("FLASH/System/Settings.txt.ld.tmp"));
    std::fputs("own\n", own.File());
    EXPECT_TRUE(own.Commit());
    EXPECT_EQ("own\n", root.Read("FLASH/System/Settings.txt"));
    EXPECT_FALSE(root.HostExists("FLASH/System/Settings.txt.ld.tmp"));
}

// A write puts exactly the text in place; only a target that holds that very text already keeps its
// file (it is written over in place), any other is replaced by a new one.
TEST(FileReplacementTest, AWriteKeepsOnlyATargetThatHoldsTheSameTextAndReplacesAnyOther)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> before;
        std::string text;
        bool sameFile;
    };
    const Case cases[] = {
        {"same text", "2\nkey\nvalue\n", "2\nkey\nvalue\n", true},
        {"same empty text", "", "", true},
        {"other text of the same length", "2\nkey\nvalue\n", "2\nkey\nVALUE\n", false},
        {"longer target", "2\nkey\nvalue\nmore\n", "2\nkey\nvalue\n", false},
        {"shorter target", "2\nkey\n", "2\nkey\nvalue\n", false},
        {"no target", std::nullopt, "1\n", false},
    };
    for (const Case& c : cases)
    {
        FileSystemTestRoot root;
        const std::string host = root.Host("FLASH/System/Settings.txt");
        // The old file stays open under its name, so that a new file cannot take its number.
        std::optional<std::ifstream> held;
        if (c.before)
        {
            root.Write("FLASH/System/Settings.txt", *c.before);
            held.emplace(host);
        }
        const ino_t fileBefore = FileNumber(host);
        EXPECT_TRUE(FileReplacement::Write(FileSystem::FLASH, TARGET, FileReplacement::SHARED, c.text)) << c.name;
        EXPECT_EQ(c.text, root.Read("FLASH/System/Settings.txt")) << c.name;
        EXPECT_EQ(c.sameFile, FileNumber(host) == fileBefore) << c.name;
        EXPECT_FALSE(root.HostExists("FLASH/System/Settings.txt.tmp")) << c.name;
        EXPECT_EQ(0, PendingWrites::Count()) << c.name;
    }
}

// A writer killed at random moments while it replaces the file again and again leaves either the old
// or the new text, never a part of one.
TEST(FileReplacementTest, AWriterKilledAtAnyMomentLeavesAWholeFile)
{
    FileSystemTestRoot root;
    const std::string first(64 * 1024, 'a');
    const std::string second(96 * 1024, 'b');
    ASSERT_TRUE(Replace(first));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    for (int round = 0; round < 40; ++round)
    {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
        {
            for (unsigned count = 0;; ++count)
                Replace(count % 2 == 0 ? second : first);
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        const std::string text = root.Read("FLASH/System/Settings.txt");
        EXPECT_TRUE(text == first || text == second) << round << ": " << text.size() << " bytes";
    }
}

TEST(PendingWritesTest, TheWaitEndsWhenTheLastPendingWriteEnds)
{
    EXPECT_TRUE(PendingWrites::WaitUntilNone(0));
    PendingWrites::Begin();
    PendingWrites::Begin();
    EXPECT_FALSE(PendingWrites::WaitUntilNone(10));
    std::thread writer(
        []
        {
            PendingWrites::End();
            PendingWrites::End();
        });
    EXPECT_TRUE(PendingWrites::WaitUntilNone(60000));
    writer.join();
    EXPECT_EQ(0, PendingWrites::Count());
}
