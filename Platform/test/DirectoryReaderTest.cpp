#include "DirectoryReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A fresh temporary folder, removed with everything in it at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/DirectoryReaderTestXXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

std::vector<DirectoryReader::Entry> ReadAll(const std::string& folder)
{
    std::vector<DirectoryReader::Entry> entries;
    DirectoryReader reader(folder);
    DirectoryReader::Entry entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}
}  // namespace

TEST(DirectoryReaderTest, EntriesWithoutTheDotEntries)
{
    TemporaryFolder folder;
    std::ofstream(folder.path + "/data.bin") << "12345";
    ::chmod((folder.path + "/data.bin").c_str(), 0444);
    std::filesystem::create_directory(folder.path + "/sub");
    std::filesystem::create_directory_symlink("sub", folder.path + "/sublink");
    std::filesystem::create_symlink("data.bin", folder.path + "/datalink");
    std::filesystem::create_symlink("missing", folder.path + "/broken");
    struct stat info = {};
    ASSERT_EQ(::stat((folder.path + "/data.bin").c_str(), &info), 0);

    std::vector<DirectoryReader::Entry> entries = ReadAll(folder.path);
    ASSERT_EQ(entries.size(), 5u);
    const DirectoryReader::Entry& broken = entries[0];
    const DirectoryReader::Entry& data = entries[1];
    const DirectoryReader::Entry& dataLink = entries[2];
    const DirectoryReader::Entry& sub = entries[3];
    const DirectoryReader::Entry& subLink = entries[4];
    EXPECT_EQ(broken.name, "broken");
    EXPECT_FALSE(broken.isFolder);
    EXPECT_EQ(data.name, "data.bin");
    EXPECT_FALSE(data.isFolder);
    EXPECT_EQ(data.size, 5u);
    EXPECT_TRUE(data.readOnly);
    EXPECT_EQ(data.timeWrite, info.st_mtime);
    EXPECT_EQ(data.timeAccess, info.st_atime);
    EXPECT_NE(data.timeCreate, 0);
    EXPECT_EQ(dataLink.size, 5u);
    EXPECT_TRUE(dataLink.readOnly);
    EXPECT_FALSE(dataLink.isFolder);
    EXPECT_TRUE(sub.isFolder);
    EXPECT_FALSE(sub.readOnly);
    EXPECT_FALSE(subLink.isFolder);
}

TEST(DirectoryReaderTest, MissingAndClosedFoldersReadNothing)
{
    TemporaryFolder folder;
    std::ofstream(folder.path + "/a") << "";
    DirectoryReader::Entry entry;

    DirectoryReader missing(folder.path + "/none");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Next(entry));
    EXPECT_FALSE(missing.Close());

    DirectoryReader reader(folder.path);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.Next(entry));
    EXPECT_FALSE(reader.Close());

    std::filesystem::create_directory(folder.path + "/nothing");
    EXPECT_TRUE(ReadAll(folder.path + "/nothing").empty());
}
