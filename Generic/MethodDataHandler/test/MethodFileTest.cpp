/*
 * Checks the text forms that methods and data files are stored in, and the parsing of command
 * words, by comparing results with literal strings and values. Method text is built from a flat
 * list of answers and turned back into instructions; data files go through a write and a read as
 * key and value pairs. The cases need no file system and share no state, so they can run in any
 * order.
 */
#include "DataFile.h"
#include "MethodCommandWords.h"
#include "MethodFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

TEST(MethodFileTest, ASaveWritesTheAnnotationAndOneMarkedGroupPerListAnswer)
{
    // An empty string closes a group, and the first string of a group becomes its marker line.
    // "TT", "AT 1.00,'PPMP:DIVO 0.0'", "" thus gives "@@TT" followed by one instruction line.
    const Strings answers = {"HOME", "PPMP:DIVO 0.0", "FLOW 1.000", "", "TT", "AT 1.00,'PPMP:DIVO 0.0'", "",
                             "COSY:LIST 5", "COSY:ISEQ 5,'STRT'", ""};
    EXPECT_EQ("@@ANNOTATION\nfirst run\n"
              "@@HOME\nPPMP:DIVO 0.0\nFLOW 1.000\n"
              "@@TT\nAT 1.00,'PPMP:DIVO 0.0'\n"
              "@@COSY:LIST 5\nCOSY:ISEQ 5,'STRT'\n",
              MethodFile::write("first run", answers));
    // The annotation marker and its line are written even when both inputs are empty, hence the
    // two line feeds.
    EXPECT_EQ("@@ANNOTATION\n\n", MethodFile::write("", {}));
}

TEST(MethodFileTest, AReplaySendsTheLinesAndTurnsTheMarkersIntoTheirInstructions)
{
    const MethodFile::Replay replay = MethodFile::replay(
        "@@ANNOTATION\nfirst run\n@@TT\nAT 1.00,'PPMP:DIVO 0.0'\n@@HOME\nFLOW 1.000\n@@COSY:LIST 5\nCOSY:ISEQ 5,'STRT'\n");
    // "@@TT" becomes "AT:DEL" and "@@COSY:LIST 5" becomes "COSY:NEW LIST 5", each ahead of its
    // group's lines, while "@@HOME" adds no instruction.
    EXPECT_EQ((Strings{"AT:DEL", "AT 1.00,'PPMP:DIVO 0.0'", "FLOW 1.000", "COSY:NEW LIST 5", "COSY:ISEQ 5,'STRT'"}),
              replay.instructions);
    EXPECT_TRUE(replay.hasAnnotation);
    EXPECT_EQ("first run", replay.annotation);
    // A round trip gives back what the list jobs answered, less the group heads.
    const MethodFile::Replay saved = MethodFile::replay(MethodFile::write("x", {"SYS", "EXTN 1", ""}));
    EXPECT_EQ(Strings{"EXTN 1"}, saved.instructions);
}

TEST(MethodFileTest, TextsWithoutInstructionsOrAnnotation)
{
    struct Case
    {
        const char* text;
        Strings instructions;
        std::string annotation;
    };
    // Markers such as "@@" and "@@X" yield nothing, but a single "@" is an ordinary instruction.
    // With two annotations a replay keeps the last, unlike the listing below.
    const Case cases[] = {
        {"", {}, ""},
        {"@@ANNOTATION\n", {}, ""},
        {"@@ANNOTATION\r\nwindows\r\n", {}, "windows"},
        {"@@\n@@X\n@", {"@"}, ""},
        {"no marker\n@@ANNOTATION\nlate\n@@ANNOTATION\nlater\n", {"no marker"}, "later"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const MethodFile::Replay replay = MethodFile::replay(c.text);
        EXPECT_EQ(c.instructions, replay.instructions);
        EXPECT_EQ(c.annotation, replay.annotation);
    }
    // The listing shows the first annotation.
    EXPECT_EQ("late", MethodFile::annotationOf("no marker\n@@ANNOTATION\nlate\n@@ANNOTATION\nlater\n"));
    EXPECT_EQ("", MethodFile::annotationOf("@@HOME\nFLOW 1.000\n"));
}

TEST(MethodFileTest, DataFilesHoldSortedPairsAndReadUpToTheFirstLineThatIsNoPair)
{
    const DataFile::Pairs pairs = {{"KEY2", "y"}, {"KEY1", "x"}, {"A", ""}};
    EXPECT_EQ("@@A\n\n@@KEY1\nx\n@@KEY2\ny\n", DataFile::write(pairs));
    EXPECT_EQ(pairs, DataFile::read(DataFile::write(pairs)));
    EXPECT_TRUE(DataFile::read("KEY1\nx\n").empty());
    // A repeated key keeps its last value, and a final key without a value line is left out.
    EXPECT_EQ((DataFile::Pairs{{"K", "2"}}), DataFile::read("@@K\n1\n@@K\n2\n@@DROPPED"));
    // "end" stands where a key line is due, so reading stops there and L is never reached.
    EXPECT_EQ((DataFile::Pairs{{"K", "1"}}), DataFile::read("@@K\n1\nend\n@@L\n2\n"));
    EXPECT_EQ("", DataFile::write({}));
}

TEST(MethodFileTest, NextKeyWalksTheKeysInOrder)
{
    const DataFile::Pairs pairs = {{"A", "1"}, {"B", "2"}};
    std::string next = "unchanged";
    // An empty key asks for the first one. After the last key the call still succeeds but gives an
    // empty next key; false means no pairs or an unknown key.
    EXPECT_FALSE(DataFile::nextKey({}, "", next));
    EXPECT_TRUE(DataFile::nextKey(pairs, "", next));
    EXPECT_EQ("A", next);
    EXPECT_TRUE(DataFile::nextKey(pairs, "A", next));
    EXPECT_EQ("B", next);
    EXPECT_TRUE(DataFile::nextKey(pairs, "B", next));
    EXPECT_EQ("", next);
    EXPECT_FALSE(DataFile::nextKey(pairs, "C", next));
}

TEST(MethodFileTest, SectionListsAndFlagWords)
{
    struct Sections
    {
        const char* text;
        bool valid;
    };
    // Section words are upper case, and a list name must follow "COSY:" directly: a comma or blank
    // between them makes the list invalid.
    const Sections sections[] = {{"HOME, TT", true},         {"home", false},        {"COSY:MYLIST", true},
                                 {"COSY,MYLIST", false},     {"", true},             {" ,:\t", true},
                                 {"SYS,HOME,TT,COSY", true}, {"COSY:my list", false}, {"COSY: MYLIST", false},
                                 {"COSY:", true}};
    for (const Sections& c : sections)
        EXPECT_EQ(c.valid, MethodCommandWords::checkSectionList(c.text)) << c.text;
    struct Flags
    {
        const char* text;
        uint32_t bits;
    };
    // Bit 0x1000 marks an unknown word and ends the parsing, so "FOO,LOAD" lacks the LOAD bit 0x1.
    // Blanks are not trimmed: in "LOAD, ON" the second word is unknown, giving 0x1 + 0x1000 =
    // 0x1001.
    const Flags flags[] = {{"load,on", 0x3},      {"LOAD,ON,FOO", 0x1003}, {"LOAD, ON", 0x1001}, {"", 0},
                           {"off,run,can", 0x1c}, {"FOO,LOAD", 0x1000},    {"LOAD,", 0x1001}};
    for (const Flags& c : flags)
        EXPECT_EQ(c.bits, MethodCommandWords::parseFlags(c.text)) << c.text;
}
}  // namespace
