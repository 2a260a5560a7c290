#include "LinkFreePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(LinkFreePathTest, APathHoldsOnlyWhenEveryNameExistsAndNoneIsALink)
{
    char pattern[] = "/tmp/LinkFreePathTestXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/a/b");
    std::ofstream(folder + "/a/b/file.txt") << "f";
    std::filesystem::create_directory_symlink("b", folder + "/a/dirlink");
    std::filesystem::create_symlink("b/file.txt", folder + "/a/filelink");
    std::filesystem::create_symlink("none.txt", folder + "/a/dangling");
    struct Case
    {
        std::string path;
        bool holds;
    };
    const Case cases[] = {
        {"/a/b/file.txt", true},
        {"/a/b", true},
        {"/a//b/./file.txt", true},
        {"/a/dirlink/file.txt", false},
        {"/a/dirlink", false},
        {"/a/filelink", false},
        {"/a/dangling", false},
        {"/a/none.txt", false},
        {"/a/b/file.txt/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkFreePath::Holds(folder + c.path), c.holds) << c.path;
    std::filesystem::remove_all(folder);
}
