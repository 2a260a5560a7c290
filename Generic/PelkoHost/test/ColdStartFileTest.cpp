#include "ColdStartFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ColdStartFileTest, RewritesLineAfterColdStart)
{
    const struct
    {
        std::string before;
        std::string after;
    } cases[] = {
        {"ColdStart\nfalse\n", "ColdStart\ntrue\n"},
        {"Revision\n1.2\nColdStart\nfalse", "Revision\n1.2\nColdStart\ntrue\n"},
        {"ColdStart\r\nfalse\r\nX\r\n", "ColdStart\ntrue\nX\n"},
        {"ColdStart", "ColdStart\n"},
        {"", ""},
        {"ColdStart\nColdStart\nx\n", "ColdStart\ntrue\ntrue\n"},
        {"coldstart\nfalse\n", "coldstart\nfalse\n"},
        {" ColdStart\nfalse\n", " ColdStart\nfalse\n"},
        {"a\n\nColdStart\n\n", "a\n\nColdStart\ntrue\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.after, ColdStartFile::WithColdStartRequested(c.before)) << c.before;
}

TEST(ColdStartFileTest, FileRewrittenByteForByte)
{
    TestFolder folder("ColdStartFile");
    const std::string path = ColdStartFile::PathIn(folder.Path());
    EXPECT_EQ(folder.Path() + "/FLASH/VersInfo.txt", path);
    std::filesystem::create_directories(folder.Path() + "/FLASH");
    TestFolder::Write(path, "Type\r\nP5112K\r\nColdStart\r\nfalse\r\nBuild\r\n7");
    std::string error;
    ASSERT_TRUE(ColdStartFile::RequestColdStart(path, error)) << error;
    EXPECT_EQ("Type\nP5112K\nColdStart\ntrue\nBuild\n7\n", TestFolder::Read(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(ColdStartFileTest, MissingFileBecomesEmptyFile)
{
    TestFolder folder("ColdStartMissing");
    std::filesystem::create_directories(folder.Path() + "/FLASH");
    const std::string path = ColdStartFile::PathIn(folder.Path());
    std::string error;
    ASSERT_TRUE(ColdStartFile::RequestColdStart(path, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ("", TestFolder::Read(path));
}

TEST(ColdStartFileTest, UnwritableOrUnreadableFileFailsWithReasonAndKeepsFile)
{
    TestFolder folder("ColdStartUnwritable");
    std::string error;
    // No FLASH folder: nothing can be written.
    EXPECT_FALSE(ColdStartFile::RequestColdStart(ColdStartFile::PathIn(folder.Path()), error));
    EXPECT_NE(std::string::npos, error.find("cannot be written")) << error;

    // A folder in the file's place cannot be read; it is left alone.
    const std::string path = ColdStartFile::PathIn(folder.Path());
    std::filesystem::create_directories(path);
    error.clear();
    EXPECT_FALSE(ColdStartFile::RequestColdStart(path, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}
