/*
 * Runs real commands through SystemCommand::Run and checks the three outcomes: ended within the
 * time limit, still running when it expired, or not started. Tests that start a child then poll
 * /proc until this process has no children, so a child left as a zombie fails them too.
 */
#include "SystemCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// Child processes of this program that still exist (running or zombie).
int childCount()
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // A count of -1 never equals 0, so an unreadable /proc makes the wait below time out instead
    // of passing.
    if (tasks == nullptr)
        return -1;
    while (dirent* task = readdir(tasks))
    {
        if (task->d_name[0] == '.')
            continue;
        // The kernel lists children under the thread that created them, so the lists of all
        // threads are added up.
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        int pid;
        while (children >> pid)
            ++count;
    }
    closedir(tasks);
    return count;
}

bool waitForNoChildren()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (childCount() == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
} // namespace

TEST(SystemCommandTest, RunsProgramWithArguments)
{
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) / ("SystemCommandTest" + std::to_string(getpid()));
    // Removed first, so that its existence afterwards proves the command ran.
    std::filesystem::remove(file);
    // Leading blanks, a tab and a trailing blank must all act as separators, or touch would get
    // another path.
    std::string line = "  touch\t" + file.string() + " ";
    EXPECT_EQ(SystemCommand::ENDED, SystemCommand::Run(line.c_str(), 1000));
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
    EXPECT_TRUE(waitForNoChildren());
}

TEST(SystemCommandTest, RefusesWhatCannotStart)
{
    EXPECT_EQ(SystemCommand::NOT_STARTED, SystemCommand::Run(nullptr, 1000));
    EXPECT_EQ(SystemCommand::NOT_STARTED, SystemCommand::Run("", 1000));
    EXPECT_EQ(SystemCommand::NOT_STARTED, SystemCommand::Run(" \t ", 1000));
    EXPECT_EQ(SystemCommand::NOT_STARTED, SystemCommand::Run("/nonexistent/program arg", 1000));
    EXPECT_EQ(SystemCommand::NOT_STARTED, SystemCommand::Run(std::string(100000, 'x').c_str(), 1000));
}

TEST(SystemCommandTest, LineEndsAtItsFirstZero)
{
    // The 26 characters are "true", the zero, the 20 of the path and the literal's own terminator.
    EXPECT_EQ(SystemCommand::ENDED, SystemCommand::Run(std::string("true\0/nonexistent/program", 26).c_str(), 1000));
    EXPECT_TRUE(waitForNoChildren());
}

TEST(SystemCommandTest, LongCommandRunsOnAndIsReaped)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SystemCommand::STILL_RUNNING, SystemCommand::Run("sleep 0.1", 20));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(20));
    // Less than the 100 ms the child sleeps, so Run cannot have waited for its end.
    EXPECT_LT(waited, std::chrono::milliseconds(95));
    EXPECT_TRUE(waitForNoChildren());
}
