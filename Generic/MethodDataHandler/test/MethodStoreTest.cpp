#include "FileSystem.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "MethodStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
const std::string ANNOTATION_PATH = std::string(MethodStore::ADMIN_FOLDER) + "/" + MethodStore::ANNOTATION_FILE;

// The annotation file is read when it holds one line of at most 999 characters (as long as a string
// argument can be) with or without its line feed; one that holds a zero byte, a longer line or a second
// line is named once, and the annotation is empty. A missing file is an empty annotation, unnamed.
TEST(MethodStoreTest, AnAnnotationFileThatHoldsNoAnnotationIsNamedAndTheAnnotationIsEmpty)
{
    const std::string longest(999, 'a');
    const struct
    {
        const char* name;
        std::optional<std::string> file;  // none: missing
        std::string annotation;
        const char* reason;  // none: read
    } cases[] = {
        {"one line", std::string("first run\n"), "first run", nullptr},
        {"a carriage return before its line feed", std::string("first run\r\n"), "first run", nullptr},
        {"no line feed", std::string("first run"), "first run", nullptr},
        {"the longest annotation", longest + "\r\n", longest, nullptr},
        {"an empty line", std::string("\n"), "", nullptr},
        {"empty", std::string(), "", nullptr},
        {"missing", std::nullopt, "", nullptr},
        {"other bytes", std::string("\x01\x7F\xE4\xFF\n"), "\x01\x7F\xE4\xFF", nullptr},
        {"a zero byte", std::string("first\0run\n", 10), "", "it holds a zero byte"},
        {"a line too long", longest + "a\n", "", "its line is longer than 999 characters"},
        {"a line too long without its end", std::string(50000, 'a'), "", "its line is longer than 999 characters"},
        {"a second line", std::string("first run\nsecond\n"), "", "it holds more than one line"},
        {"a long second line", "first run\n" + std::string(1 << 20, 'x'), "", "it holds more than one line"},
    };
    FileSystemTestRoot root;
    const std::string host = FileSystem::FullPath(FileSystem::FLASH, ANNOTATION_PATH);
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        std::filesystem::remove(host);
        if (each.file)
        {
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            std::ofstream(host, std::ios::binary) << *each.file;
        }
        FileSystemForcedLines lines;
        const MethodStore store(FileSystem::FLASH);
        EXPECT_EQ(each.annotation, store.readAnnotation());
        std::vector<std::string> expected;
        if (each.reason != nullptr)
            expected.push_back("MethodStore: " + ANNOTATION_PATH + " is not read, " + each.reason +
                               "; the annotation is empty");
        EXPECT_EQ(expected, lines.Get());
    }
}

// An annotation written is read back as it was, the longest too.
TEST(MethodStoreTest, AWrittenAnnotationReadsBack)
{
    FileSystemTestRoot root;
    MethodStore store(FileSystem::FLASH);
    for (const std::string& annotation : {std::string("first run"), std::string(), std::string(999, 'z')})
    {
        store.writeAnnotation(annotation);
        EXPECT_EQ(annotation, store.readAnnotation());
    }
}
}  // namespace
