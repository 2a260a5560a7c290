/*
 * Checks how registry entries appear in trace output, both as direct text and through the trace
 * commands. Values are set by update jobs that run in named cores; the dump tests then compare the
 * registry's own strings with the lines a collecting block receives. The last test follows a real
 * write through the registry process and checks the lines its trace scope produces. As output
 * arrives asynchronously, the tests wait for a known last line before they compare.
 */
#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegistry.h"
#include "RegistryTestSupport.h"
#include "Trace.h"
#include "TraceTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
CARegEntry dumpFirst(CAVariant(0), "DumpTestGroup", "First");
CARegEntry dumpSecond(CAVariant(VARIANT_OBJECT), "DumpTestGroup", "Second");
// Has a group to itself, so that a job on it causes the write of one group file, and the expected
// trace can be listed in full.
CARegEntry writeTraced(CAVariant(0.5), "DumpTestWritten", "Traced");

const char* const kEndMarker = "end of answer";

// Holds a trace server and a block that collects lines. The server is declared first, so it is
// built before the block and destroyed after it.
class RegistryDumpTest : public ::testing::Test
{
protected:
    // Runs the command in the collecting block and answers the forced lines it produced.
    std::vector<std::string> Run(const std::string& command)
    {
        // Drops the lines of earlier commands, so that the result starts with those of this one.
        block.output.Clear();
        block.Run([&] {
            TraceServer::ExecuteCommand(command);
            TRACE_FORCE_STREAM(kEndMarker);
        });
        // The marker is sent after the command from the same block, so once it is the last line,
        // the lines of the command have arrived.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return !lines.empty() && lines.back().ends_with(kEndMarker);
        }));
        std::vector<std::string> lines = block.Lines();
        // Takes off the end marker, which is not part of the answer.
        lines.pop_back();
        return lines;
    }

    // The line with which the server repeats a command before it runs it; it is the first line of
    // each answer.
    static std::string Echo(const std::string& command)
    {
        return "\nCOMMAND TraceServer: " + command + "\n==============================================";
    }

    TraceServerFixture server;
    TraceTestBlock block{"DumpCollector", TraceServer::BLOCK_SHARED};
};

// Values of the dump group for two cores.
void SetDumpValues()
{
    // The first core sets one entry and the second core both, so the text of First has two records
    // to join and that of Second has one from these cores.
    RunInCore("DumpCoreA", true, [] {
        CARegUpdateJob job;
        job.Set(dumpFirst, CAVariant(1));
    });
    CAVariant object(VARIANT_OBJECT);
    object["k"] = "v";
    RunInCore("DumpCoreB", true, [&] {
        CARegUpdateJob job;
        job.Set(dumpFirst, CAVariant(2));
        job.Set(dumpSecond, object);
    });
}

// No line break stands between the end of one record and the start of the next.
const std::string kFirstText = "   *Block <DumpCoreA>, Key <First>\n      1\n   *End <DumpCoreA>"
                               "   *Block <DumpCoreB>, Key <First>\n      2\n   *End <DumpCoreB>";
const std::string kSecondText = "   *Block <DumpCoreB>, Key <Second>\n      {\"k\":\"v\"}\n   *End <DumpCoreB>";
}  // namespace

TEST_F(RegistryDumpTest, EntryRecordsOfTwoCoresFollowOnOneLine)
{
    SetDumpValues();
    // Other cores of the program (loaded by other tests) may add records before and after these.
    EXPECT_NE(std::string::npos, dumpFirst.Text().find(kFirstText));
    EXPECT_NE(std::string::npos, dumpSecond.Text().find(kSecondText));
    // A group's dump joins the texts of its entries directly, while the full dump puts a line
    // break between them and frames them with the group's name.
    EXPECT_EQ(dumpFirst.Text() + dumpSecond.Text(), CARegistry::Instance().DumpGroup("DumpTestGroup"));
    EXPECT_NE(std::string::npos, CARegistry::Instance().Dump().find("*Group <DumpTestGroup>\n" + dumpFirst.Text() +
                                                                      "\n" + dumpSecond.Text() +
                                                                      "\n*End <DumpTestGroup>\n"));
    // An unknown group gives an empty text, not an error.
    EXPECT_EQ("", CARegistry::Instance().DumpGroup("NoSuchDumpGroup"));
}

TEST_F(RegistryDumpTest, DumpFunctionsWriteOneForcedLine)
{
    SetDumpValues();
    const std::string allUsage = "DumpRegistry() - dumps all registry entries to trace";
    std::vector<std::string> lines = Run("call DumpRegistry()");
    // The three lines are the echo, the dump and the report of success. The dump itself contains
    // line breaks but counts as one trace line.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(CARegistry::Instance().Dump(), lines[1]);
    EXPECT_EQ("Successfully executed '" + allUsage + "'\n", lines[2]);

    const std::string groupUsage = "DumpRegistryEntry( string <groupName> )";
    for (const char* command : {"call DumpRegistryEntry( \"DumpTestGroup\" )", "call DumpRegistryEntry('DumpTestGroup')"})
    {
        SCOPED_TRACE(command);
        EXPECT_EQ((std::vector<std::string>{Echo(command), CARegistry::Instance().DumpGroup("DumpTestGroup"),
                                            "Successfully executed '" + groupUsage + "'\n"}),
                  Run(command));
    }
    // Without quotes the name is not accepted as a string: the answer is a parameter error in
    // place of the dump.
    const std::string unquoted = "call DumpRegistryEntry( DumpTestGroup )";
    lines = Run(unquoted);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(Echo(unquoted), lines[0]);
    EXPECT_EQ("Parameter error when executing '" + groupUsage + "'\n", lines[1]);
}

TEST_F(RegistryDumpTest, TheWriterTracesEveryFileAndEntryUnderItsScope)
{
    CARegistry::Instance().LoadCoreFiles("DumpCoreWritten");
    RegistryProcessFixture registry;
    // The registry's block is shared: its lines go to every block that wants them.
    RunInProcess(registry.block, [] { TraceServer::ExecuteCommand("set RegistryWrite stream flow"); });
    // Turns the stream and flow lines on for the collecting block as well; the command before did
    // so in the registry's own block.
    Run("set RegistryWrite stream flow");
    // Removes the answer to the set command before the write that is to be observed.
    block.output.Clear();
    RunInCore("DumpCoreWritten", true, [] {
        CARegUpdateJob job;
        job.Set(writeTraced, CAVariant(1.5));
    });
    // Forces the write to happen now and waits for the registry's answer.
    ASSERT_TRUE(registry.Flush());
    // The registry has sent its last line when the flush is answered; the output process may not have
    // taken it yet.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> received = block.Lines();
            return std::find(received.begin(), received.end(), "Exit  RegistryWrite") != received.end();
        },
        "the writer's exit line"));
    // Turns the trace off again in the registry's block before the collected lines are examined.
    RunInProcess(registry.block, [] { TraceServer::ExecuteCommand("clear RegistryWrite all"); });
    const std::string path = "DumpCoreWritten/Registry/Reg_DumpTestWritten.REG";
    std::vector<std::string> lines;
    // Leaves out the echoes of commands and the end markers, so that what remains can be compared
    // as one complete list, in order.
    for (const std::string& line : block.Lines())
        if (line.find(kEndMarker) == std::string::npos && line.find("COMMAND TraceServer") == std::string::npos)
            lines.push_back(line);
    EXPECT_NE(std::string::npos,
              writeTraced.Text().find("   *Block <DumpCoreWritten>, Key <Traced>\n      1.5\n   *End <DumpCoreWritten>"));
    // The scope's enter and exit lines enclose the file's start and end lines, and the entry's
    // text lies between those.
    EXPECT_EQ((std::vector<std::string>{"Enter RegistryWrite", ">> Registry WR " + path,
                                        writeTraced.Text(),
                                        "<< Registry WR " + path, "Exit  RegistryWrite"}),
              lines);
}
