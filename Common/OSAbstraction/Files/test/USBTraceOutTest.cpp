#include "USBTraceOut.h"
#include "USBTraceOutProcess.h"

#include "FileSystem.h"
#include "FileSystemRules.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "ProcessWait.h"
#include "TraceForced.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "USBTraceCommandFile.h"
#include "USBTraceFilePair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the text comes to in a trace file: a CR before every LF, then CR LF.
std::string InFile(const std::string& text)
{
    std::string bytes;
    for (char character : text)
    {
        if (character == '\n')
            bytes += '\r';
        bytes += character;
    }
    return bytes + "\r\n";
}

std::string Banner(const std::string& blockName)
{
    const std::string stars(68, '*');
    return stars + "\n" + stars + "\n" + stars + "\n" +
           "***                 USB Trace Out Process Started                ***\n" + stars + "\n" + stars + "\n" +
           stars + "\n" + "--------- Trace started for block: " + blockName + " ---------\n";
}

// A temporary C file holding the text, read from its start.
struct TemporaryFile
{
    explicit TemporaryFile(const std::string& text = std::string()) : file(std::tmpfile())
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
    }
    ~TemporaryFile() { std::fclose(file); }
    std::string Contents() const
    {
        std::rewind(file);
        std::string text;
        char buffer[256];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        return text;
    }
    FILE* file;
};

// The files on the USB drive of a test root.
class UsbDrive
{
public:
    explicit UsbDrive(const FileSystemTestRoot& root) : root(root) {}

    void Write(const std::string& name, const std::string& content) const { root.Write("USB/" + name, content); }
    bool Exists(const std::string& name) const { return root.HostExists("USB/" + name); }
    std::string Read(const std::string& name) const
    {
        std::ifstream file(root.Host("USB/" + name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The names of the trace files on the drive, each with its content.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root.Host("USB"), error))
            files[entry.path().filename().string()] = Read(entry.path().filename().string());
        return files;
    }

private:
    const FileSystemTestRoot& root;
};

// The output process of the tests. A held one stops itself at the end of its start hook: it halts at
// its first receive, before it takes its banner, until the test starts it again.
class TestUsbOutputProcess : public USBTraceOutProcess
{
public:
    TestUsbOutputProcess(uint32_t periodMs, bool held) : USBTraceOutProcess(periodMs), held(held) {}
    void onThreadStart() override
    {
        USBTraceOutProcess::onThreadStart();
        if (held)
            OSUtil::StopProcess(getPid());
    }

private:
    const bool held;
};

// A USB trace output process in the block, killed (waiting) at the end.
class RunningUsbOutput
{
public:
    RunningUsbOutput(int32_t block, uint32_t periodMs = 5000, bool held = false) : process(periodMs, held)
    {
        pid = OSUtil::CreateProcess(&process, "USBTraceOutProcess", 8000, 21, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~RunningUsbOutput() { Kill(); }
    bool Kill() { return OSUtil::KillProcess(pid, 5000); }
    // Waits until the start hook has run.
    bool Started() { return OSUtil::WaitForExecuting(&process, 5000, false); }
    // Waits until a held process has halted at its first receive.
    bool Halted()
    {
        return WaitUntil([this] { return ProcessWait::IsHalted(pid); }, "the held output halting at its first receive");
    }

    TestUsbOutputProcess process;
    int32_t pid = 0;
};

class USBTraceOutTest : public ::testing::Test
{
protected:
    // Writes one forced line from a process of the block.
    void Trace(const std::string& text) { block.Run([&] { TRACE_FORCE_STREAM(text); }); }
    bool ReadyAsUsbOutput(const RunningUsbOutput& output)
    {
        return WaitUntil([&] { return TraceServer::GetUSBOutPID(block.block) == output.pid; });
    }
    bool FileBecomes(const std::string& name, const std::string& content)
    {
        return WaitUntil([&] { return usb.Read(name) == content; });
    }

    TraceServerFixture trace;
    TraceTestBlock block{"UsbCore"};
    UsbDrive usb{trace.root};
};
}  // namespace

TEST(USBTraceCommandFileTest, SectionsCommentsAndSettings)
{
    const std::string longCommand = "list " + std::string(120, 'L');
    const struct
    {
        const char* name;
        std::string text;
        USBTraceCommandFile::Settings settings;
        std::vector<std::string> start;
        std::vector<std::string> end;
    } cases[] = {
        {"empty file", "", {100000, 5000, 10}, {}, {}},
        {"no section", "just text\r\nmore\n", {100000, 5000, 10}, {}, {}},
        {"settings with base prefix and blanks",
         "<CONFIG>\r\nFileSizeLimit=0x10\r\nPeriode = 250\r\nNumFile=-2\r\n</CONFIG>\r\n",
         {16, 250, -2},
         {},
         {}},
        {"unknown names and unreadable values change nothing",
         "<CONFIG>\nfilesizelimit=5\nPeriode=abc\nNumFile=\nFileSizeLimit=-1\nOther=3\n</CONFIG>\n",
         {100000, 5000, 10},
         {},
         {}},
        {"a comment opens nothing", "// <START>\nlist\n", {100000, 5000, 10}, {}, {}},
        {"comments inside a section are dropped", "<START>\nlist\n// clear\n</START>\n", {100000, 5000, 10}, {"list"}, {}},
        {"config and start opened on one line",
         "<CONFIG><START>\nNumFile=4\n</CONFIG>\nset A all\n</START>\nafter\n",
         {100000, 5000, 4},
         {"set A all"},
         {}},
        {"start wins over end on one line", "<START><END>\nx\n</START>\n", {100000, 5000, 10}, {"x"}, {}},
        {"end and start sections in file order",
         "<END>\r\niwarn 1\r\nflood 0\r\n</END>\r\n<START>\r\niwarn 0\r\n</START>\r\n",
         {100000, 5000, 10},
         {"iwarn 0"},
         {"iwarn 1", "flood 0"}},
        {"markers inside a section are lines of it", "<START>\n<END>\nx\n</START>\n", {100000, 5000, 10}, {"<END>", "x"}, {}},
        {"a last line without line end is not read", "<START>\nlist\nclear A all", {100000, 5000, 10}, {"list"}, {}},
        {"long lines are joined from their pieces", "<START>\n" + longCommand + "\r\n</START>\n", {100000, 5000, 10},
         {longCommand}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFile file(c.text);
        USBTraceCommandFile commands({100000, 5000, 10});
        commands.read(file.file);
        EXPECT_EQ(c.settings.fileSizeLimit, commands.getSettings().fileSizeLimit);
        EXPECT_EQ(c.settings.period, commands.getSettings().period);
        EXPECT_EQ(c.settings.fileCount, commands.getSettings().fileCount);
        EXPECT_EQ(c.start, commands.getStartCommands());
        EXPECT_EQ(c.end, commands.getEndCommands());
    }
}

TEST(USBTraceFilePairTest, LinesEndWithCrLfAndEveryLfGetsACr)
{
    const struct
    {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"", "\r\n"},
        {"x\r\n", "x\r\r\n\r\n"},
        {std::string("z\0y", 3), std::string("z\0y\r\n", 5)},
    };
    for (const auto& c : cases)
    {
        TemporaryFile file;
        USBTraceFilePair::writeLine(file.file, c.text);
        EXPECT_EQ(c.bytes, file.Contents());
    }
    EXPECT_EQ("TRC-0001.TXT", USBTraceFilePair::archiveName(1));
    EXPECT_EQ("TRC-0123.TXT", USBTraceFilePair::archiveName(123));
}

TEST(USBTraceFilePairTest, ArchivingKeepsTheLargerFileInARingWithOneFreeName)
{
    const struct
    {
        const char* name;
        int32_t fileCount;
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> after;
    } cases[] = {
        {"next free name, the one after it freed",
         10,
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC-0003.TXT", "3"}, {"TRC-0005.TXT", "5"},
          {"TRC_A.TXT", "aaa"}, {"TRC_B.TXT", "b"}},
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC-0003.TXT", "3"}, {"TRC-0004.TXT", "aaa"}}},
        {"the last name frees the first",
         3,
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC_A.TXT", "a"}},
         {{"TRC-0002.TXT", "2"}, {"TRC-0003.TXT", "a"}}},
        {"equal sizes keep TRC_B", 10, {{"TRC_A.TXT", "a"}, {"TRC_B.TXT", "b"}}, {{"TRC-0001.TXT", "b"}}},
        {"only TRC_B", 10, {{"TRC_B.TXT", "bb"}}, {{"TRC-0001.TXT", "bb"}}},
        {"no pair: nothing happens", 10, {{"TRC-0001.TXT", "1"}}, {{"TRC-0001.TXT", "1"}}},
        {"no archive names at all",
         0,
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC_A.TXT", "a"}, {"TRC_B.TXT", "b"}},
         {{"TRC-0002.TXT", "2"}}},
        {"a negative file count also drops the pair",
         -1,
         {{"TRC-0001.TXT", "1"}, {"TRC_A.TXT", "a"}, {"TRC_B.TXT", "b"}},
         {}},
        // The newest trace must survive a ring that NumFile made too small for the names on the stick.
        {"every name taken: the first is freed and the kept file stays",
         2,
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC_A.TXT", "a"}},
         {{"TRC-0002.TXT", "2"}, {"TRC_A.TXT", "a"}}},
        {"every name taken: only the smaller file of the pair goes",
         2,
         {{"TRC-0001.TXT", "1"}, {"TRC-0002.TXT", "2"}, {"TRC_A.TXT", "a"}, {"TRC_B.TXT", "bb"}},
         {{"TRC-0002.TXT", "2"}, {"TRC_B.TXT", "bb"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileSystemTestRoot root;
        UsbDrive usb(root);
        for (const auto& [name, content] : c.before)
            usb.Write(name, content);
        USBTraceFilePair::archive(c.fileCount);
        EXPECT_EQ(c.after, usb.Files());
    }
}

TEST_F(USBTraceOutTest, WithoutCommandFileNothingGoesToTheStick)
{
    RunningUsbOutput output(block.block);
    ASSERT_TRUE(output.Started());
    EXPECT_EQ(output.pid, output.process.getPid());
    EXPECT_EQ(0, TraceServer::GetUSBOutPID(block.block));
    Trace("not for the stick");
    ASSERT_TRUE(block.output.WaitForCount(1));
    EXPECT_TRUE(usb.Files().empty());
}

TEST_F(USBTraceOutTest, BannerThenEveryBatchIntoBothFilesInTurn)
{
    usb.Write("TRC_CMD.TXT", "<CONFIG>\r\nPeriode=10\r\n</CONFIG>\r\n");
    RunningUsbOutput output(block.block);
    ASSERT_TRUE(ReadyAsUsbOutput(output));
    const std::string banner = InFile(Banner("UsbCore"));
    ASSERT_TRUE(FileBecomes("TRC_A.TXT", banner));
    // The banner also goes to the block's own output.
    ASSERT_TRUE(block.output.WaitForCount(1));
    EXPECT_EQ(Banner("UsbCore"), block.Lines()[0]);
    Trace("a\nb");
    ASSERT_TRUE(FileBecomes("TRC_B.TXT", banner + InFile("a\nb")));
    Trace("c");
    ASSERT_TRUE(FileBecomes("TRC_A.TXT", banner + InFile("a\nb") + InFile("c")));
    EXPECT_EQ(banner + InFile("a\nb"), usb.Read("TRC_B.TXT"));
    EXPECT_EQ(3u, usb.Files().size());
}

TEST_F(USBTraceOutTest, LinesOfOnePeriodAreWrittenAsOneBatch)
{
    usb.Write("TRC_CMD.TXT", "<CONFIG>\nPeriode=300\n</CONFIG>\n");
    RunningUsbOutput output(block.block, 5000, true);
    ASSERT_TRUE(ReadyAsUsbOutput(output));
    ASSERT_TRUE(output.Halted());
    const std::string banner = InFile(Banner("UsbCore"));
    // The lines queued behind the banner are there when its period ends, and join its batch.
    Trace("one");
    Trace("two");
    OSUtil::StartProcess(output.pid);
    ASSERT_TRUE(FileBecomes("TRC_A.TXT", banner + InFile("one") + InFile("two")));
}

TEST_F(USBTraceOutTest, StartAndEndCommandsRunAndTheOutputIsSwitchedOff)
{
    usb.Write("TRC_CMD.TXT", "<START>\r\niwarn 0\r\n</START>\r\n<END>\r\niwarn 1\r\n</END>\r\n");
    RunningUsbOutput output(block.block);
    ASSERT_TRUE(ReadyAsUsbOutput(output));
    EXPECT_TRUE(WaitUntil([] { return !TraceServer::GetIntWarning(); }));
    // The end hook runs for a process whose start hook has finished.
    ASSERT_TRUE(output.Started());
    ASSERT_TRUE(output.Kill());
    EXPECT_TRUE(TraceServer::GetIntWarning());
    EXPECT_EQ(0, TraceServer::GetUSBOutPID(block.block));
}

TEST_F(USBTraceOutTest, OldPairIsArchivedAtStartAndTheNewOneBeyondTheLimit)
{
    usb.Write("TRC_CMD.TXT", "<CONFIG>\nFileSizeLimit=0x20\nPeriode=5\nNumFile=3\n</CONFIG>\n");
    usb.Write("TRC_A.TXT", "old a");
    usb.Write("TRC_B.TXT", "older b");
    RunningUsbOutput output(block.block);
    ASSERT_TRUE(ReadyAsUsbOutput(output));
    const std::string banner = InFile(Banner("UsbCore"));
    // The banner alone is above 32 bytes: its pair goes to the next archive name after its batch.
    ASSERT_TRUE(WaitUntil([&] { return usb.Exists("TRC-0002.TXT"); }));
    EXPECT_TRUE(WaitUntil([&] {
        return usb.Files() == std::map<std::string, std::string>{{"TRC-0001.TXT", "older b"},
                                                                 {"TRC-0002.TXT", banner},
                                                                 {"TRC_CMD.TXT", usb.Read("TRC_CMD.TXT")}};
    }));
}

TEST_F(USBTraceOutTest, KillDuringThePauseClosesTheFile)
{
    usb.Write("TRC_CMD.TXT", "<CONFIG>\nPeriode=60000\n</CONFIG>\n");
    RunningUsbOutput output(block.block);
    ASSERT_TRUE(ReadyAsUsbOutput(output));
    // The banner's batch waits in its pause with TRC_A.TXT open.
    ASSERT_TRUE(output.Started());
    ASSERT_TRUE(WaitUntil([&] { return usb.Exists("TRC_A.TXT") && FileSystemRules::OpenHandleCount() > 0; }));
    Trace("queued");
    EXPECT_TRUE(output.Kill());
    EXPECT_EQ(0, FileSystemRules::OpenHandleCount());
    EXPECT_EQ(0, TraceServer::GetUSBOutPID(block.block));
    EXPECT_EQ("", usb.Read("TRC_A.TXT"));
}

TEST_F(USBTraceOutTest, MountStartsOneProcessPerBlockAndUnmountStopsThem)
{
    usb.Write("TRC_CMD.TXT", "<CONFIG>\nPeriode=10\n</CONFIG>\n");
    TraceTestBlock second("UsbSecond");
    configureUSBTraceOut(21, 8000, 10);
    startUSBTraceOutProcesses();
    for (int32_t each : {block.block, second.block})
    {
        ASSERT_TRUE(WaitUntil([&] { return TraceServer::GetUSBOutPID(each) != 0; })) << each;
        int32_t pid = TraceServer::GetUSBOutPID(each);
        EXPECT_EQ("USBTraceOutProcess", OSUtil::GetProcessName(pid));
        EXPECT_EQ(each, OSUtil::GetBlockOfPid(pid));
    }
    // A process killed inside its start hook runs no end hook, so both hooks must be over before the
    // stop. The banners do not tell: the two start at once, and a line traced while the other process
    // changes the output table is dropped (reported as a trace gap instead). With both outputs set no
    // table changes any more: a line from each block is handled, and so written to the stick, only once
    // its process has left its start hook. (Without folders per core, both use the same pair and archive.)
    block.Run([] { TRACE_FORCE_STREAM("after the start of UsbCore"); });
    second.Run([] { TRACE_FORCE_STREAM("after the start of UsbSecond"); });
    ASSERT_TRUE(WaitUntil([&] {
        std::string written;
        for (const auto& [name, content] : usb.Files())
            written += content;
        return written.find("after the start of UsbCore\r\n") != std::string::npos &&
               written.find("after the start of UsbSecond\r\n") != std::string::npos;
    }));
    stopUSBTraceOutProcesses();
    for (int32_t each : {block.block, second.block})
        EXPECT_EQ(0, TraceServer::GetUSBOutPID(each)) << each;
    int32_t pid = 0;
    EXPECT_FALSE(OSUtil::Hunt("USBTraceOutProcess", 0, &pid, nullptr));
    configureUSBTraceOut(21, 8000, 5000);
    // A second stop finds nothing to stop.
    stopUSBTraceOutProcesses();
}
