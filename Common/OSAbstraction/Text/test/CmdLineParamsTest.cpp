/*
 * Checks how a command line held as one string is split into words, searched for options, stored
 * for the process and put together from program arguments. The split and lookup tests build
 * CmdLineParams straight from a text, while the store test goes through SetCmdLineParams and
 * GetCmdLineParams. The stored text is shared by the whole process, so a test that changes it has
 * to put it back to empty for the tests that follow. The last test feeds the line made by
 * JoinCommandLine back into CmdLineParams.
 */
#include "CmdLineParams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Puts the stored command line back to empty at the end of a test.
class StoredCommandLine
{
public:
    explicit StoredCommandLine(const char* text) { SetCmdLineParams(text); }
    ~StoredCommandLine() { SetCmdLineParams(""); }
};
}  // namespace

TEST(CmdLineParamsTest, SplitsAtBlanksOnly)
{
    // Only the blank splits, so a tab or newline stays inside its word. Quotes do not group: the
    // quoted path with one blank gives two words, each holding one of the two quote characters.
    const struct
    {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {"a  b   c", {"a", "b", "c"}},
        {"  leading and trailing  ", {"leading", "and", "trailing"}},
        {"tab\there new\nline", {"tab\there", "new\nline"}},
        {"\"C:/Program Files/x\" /ROOTDIR", {"\"C:/Program", "Files/x\"", "/ROOTDIR"}},
    };
    for (const auto& c : cases)
    {
        CmdLineParams params(c.text);
        EXPECT_EQ(c.words, params.GetWords()) << c.text;
        EXPECT_EQ(c.text, params.GetText());
    }
}

TEST(CmdLineParamsTest, ValueIsTheWordAfterTheFirstMatchIgnoringCase)
{
    // The pair holds the next word and whether there is one. An option must match a whole word, so
    // neither /ROOTDIRX nor /ROOT answers to /ROOTDIR. The next word counts even when it looks
    // like an option, as /NOCAP does after /PIPE. Bytes 0xC4 and 0xE4 do not match each other, so
    // case folding stops short of them.
    const struct
    {
        std::string text;
        std::string option;
        std::pair<std::string, bool> value;
        bool hasWord;
    } cases[] = {
        {"/usr/bin/PelkoHost /IPADDR 10.0.0.7", "/ipaddr", {"10.0.0.7", true}, true},
        {"/usr/bin/PelkoHost /IPADDR 10.0.0.7", "/IpAddr", {"10.0.0.7", true}, true},
        {"prog /a  b   c", "/a", {"b", true}, true},
        {"prog a  b   c", "b", {"c", true}, true},
        {"prog /PIPE /NOCAP", "/PIPE", {"/NOCAP", true}, true},
        {"prog /TYPE G7167A /TYPE G7129A", "/TYPE", {"G7167A", true}, true},
        {"prog /AUTOSTART", "/AUTOSTART", {"", false}, true},
        {"prog /ROOTDIR", "/ROOTDIR", {"", false}, true},
        {"prog /ROOTDIRX here", "/ROOTDIR", {"", false}, false},
        {"prog /ROOT here", "/ROOTDIR", {"", false}, false},
        {"", "/ROOTDIR", {"", false}, false},
        {"prog /\xC4X value", "/\xE4x", {"", false}, false},
    };
    for (const auto& c : cases)
    {
        CmdLineParams params(c.text);
        EXPECT_EQ(c.value, params.GetValue(c.option)) << c.text << " / " << c.option;
        EXPECT_EQ(c.value.second, params.HasValue(c.option)) << c.text << " / " << c.option;
        EXPECT_EQ(c.hasWord, params.HasWord(c.option)) << c.text << " / " << c.option;
    }
}

TEST(CmdLineParamsTest, OverlongWordsAreKeptWhole)
{
    std::string path(100000, 'p');
    std::string value(70000, 'v');
    CmdLineParams params(path + " /ROOTDIR " + value);
    ASSERT_EQ(3u, params.GetWords().size());
    EXPECT_EQ(path, params.GetWords()[0]);
    EXPECT_EQ(std::make_pair(value, true), params.GetValue("/rootdir"));
    EXPECT_FALSE(params.HasWord(path + "x"));
}

TEST(CmdLineParamsTest, StoreIsEmptyUntilSetAndReplacedAsAWhole)
{
    // Holds only while no earlier test in this process has left a text in the store.
    EXPECT_EQ("", GetCmdLineParams());
    EXPECT_FALSE(CmdLineParams(GetCmdLineParams()).HasValue("/IPADDR"));
    {
        StoredCommandLine stored("prog /IPADDR 127.0.0.1 /NOCAP");
        CmdLineParams earlier(GetCmdLineParams());
        EXPECT_EQ("prog /IPADDR 127.0.0.1 /NOCAP", GetCmdLineParams());
        SetCmdLineParams("prog /HOSTNAME localhost");
        EXPECT_EQ("prog /HOSTNAME localhost", GetCmdLineParams());
        EXPECT_FALSE(CmdLineParams(GetCmdLineParams()).HasWord("/NOCAP"));
        // An object made earlier keeps its own copy.
        EXPECT_TRUE(earlier.HasWord("/NOCAP"));
        // A null pointer empties the store just as an empty text does.
        SetCmdLineParams(nullptr);
        EXPECT_EQ("", GetCmdLineParams());
    }
    EXPECT_EQ("", GetCmdLineParams());
}

TEST(CmdLineParamsTest, HostArgumentsAreJoinedWithSingleBlanks)
{
    // The count of 5 leaves out the closing null pointer. The empty fourth argument still gets its
    // blank on both sides, hence the two blanks before /NOCAP in the joined line.
    const char* const arguments[] = {"/opt/pelko/PelkoHost", "/ROOTDIR", "/tmp/root dir", "", "/NOCAP", nullptr};
    const std::string line = JoinCommandLine(5, arguments);
    EXPECT_EQ("/opt/pelko/PelkoHost /ROOTDIR /tmp/root dir  /NOCAP", line);
    // A value holding a blank reaches the firmware as two words, as it did from the dialog's own line.
    CmdLineParams params(line);
    EXPECT_EQ(std::make_pair(std::string("/tmp/root"), true), params.GetValue("/rootdir"));
    EXPECT_TRUE(params.HasWord("/NOCAP"));
    EXPECT_EQ("", JoinCommandLine(0, arguments));
    EXPECT_EQ("", JoinCommandLine(1, nullptr));
}
