/*
 * Runs the shell commands of the file system and checks their result codes, their effect on the
 * host folders and the lines they force out. Call finds a registered TraceFunction by the start of
 * its usage text, splits the parameter text and calls the function directly; one test instead
 * sends whole command lines through TraceServer. The fixture supplies a fresh root and a collector
 * whose Take hands over the lines gathered so far and starts anew. A test that checks lines after
 * several commands therefore has to take them in step with its calls.
 */
#include "FileSystem.h"
#include "FileSystemFlashShell.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char* const COPY_FLASH_TO_USB =
    "FileSysCopyFlashToUSB (path = \"\") - copies all files from Flash/path to USB/path";
// The blank at the end belongs to the text, since registered usages are compared as a whole.
const char* const COPY_USB_TO_FLASH =
    "FileSysCopyUSBToFlash (path = \"\") - copies all files from USB/path to Flash/path ";
const char* const DELETE =
    "FileSysDelete (path = \"<path/filename.ext>\") - deletes all files and dirs that match, allows *.* and "
    "*.<ext> as file specifier";
const char* const DELETE_DIR = "FileSysDeleteDir (path = \"\") - deletes all files and directory on flash";

// Folders are read in no fixed order, so trees and lines that depend on it are sorted before
// comparing.
std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The registered function whose usage text begins with the whole name.
TraceFunction* Find(const std::string& name)
{
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        const std::string usage = function->getUsage();
        // The character after the name must not be a letter or digit. FileSysDelete thus matches
        // "FileSysDelete (path" but not "FileSysDeleteDir (path", where a D follows. The cast
        // keeps isalnum within its defined range for characters that are negative as char.
        if (usage.compare(0, name.size(), name) == 0 &&
            (usage.size() == name.size() || !std::isalnum(static_cast<unsigned char>(usage[name.size()]))))
            return function;
    }
    return nullptr;
}

// Calls the function as the shell does: parameters split at blanks, parentheses and commas.
int Call(const std::string& name, const std::string& parameters)
{
    TraceFunction* function = Find(name);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the null pointer is kept from the call below. The -1 matches neither of the codes 0 and
    // 1 that the table of delete cases expects.
    EXPECT_NE(function, nullptr) << name;
    if (function == nullptr)
        return -1;
    // Quotes are no separators, so they reach the command as part of the argument. That is how a
    // path command can accept "System" or 'in' and refuse a bare word.
    StringTokenizer arguments(parameters, " (),");
    return function->call(arguments);
}

// A root of its own with the forced lines of the commands collected.
class FileSystemShellTest : public ::testing::Test
{
protected:
    std::vector<std::string> FlashTree() { return HostTree("FLASH"); }
    // Lists files and folders below a host folder by their relative paths. Through the error code
    // a missing folder gives an empty list instead of an exception, so a deleted drive can be
    // compared like an empty one. Links to folders are listed but not entered.
    std::vector<std::string> HostTree(const std::string& folder)
    {
        std::vector<std::string> entries;
        const std::string top = root.Host(folder);
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top, error))
            entries.push_back(entry.path().lexically_relative(top).string());
        return Sorted(entries);
    }

    // Members are built in this order and destroyed in reverse, so the collector exists only while
    // the root is in place.
    FileSystemTestRoot root;
    FileSystemForcedLines forced;
};
}  // namespace

TEST_F(FileSystemShellTest, EveryCommandIsRegisteredWithItsUsage)
{
    const std::vector<std::string> usages = {
        "FFXCreateFile(UInt32 size)",
        "FFXDeleteFile",
        "FFXEnableEraseTrace(bool on=1, off=0)",
        "FFXEnableWriteTrace(bool on=1, off=0)",
        "FFXTestEraseRatio( UInt32 num, UInt32 size )",
        COPY_FLASH_TO_USB,
        COPY_USB_TO_FLASH,
        DELETE,
        DELETE_DIR,
        "FileSysTargetCheck executes test functions on target",
        "FileSysListAllFiles lists all files and directories of all drives",
    };
    std::vector<std::string> registered;
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        registered.push_back(function->getUsage());
    // Exactly one match is required: a missing command fails, and so does one registered twice.
    // Other registered functions do not matter.
    for (const std::string& usage : usages)
        EXPECT_EQ(std::count(registered.begin(), registered.end(), usage), 1) << usage;
}

// Uses no fixture class, because TraceServerFixture brings the root along; the files are therefore
// written through server.root.
TEST(FileSystemShellCallTest, TheShellAnswersSuccessAndParameterErrors)
{
    TraceServerFixture server;
    TraceTestBlock block("FileShellBlock");
    server.root.Write("FLASH/gone.txt", "g");
    server.root.Write("FLASH/gone/keep.txt", "k");
    const std::vector<std::string> lines = block.RunAndCollect([] {
        // Three outcomes in order: a quoted path is deleted, a bare word is a parameter error, and
        // the last command, given no path, removes the whole drive folder.
        TraceServer::ExecuteCommand("call FileSysDelete(\"gone.txt\")");
        TraceServer::ExecuteCommand("call FileSysDelete(gone)");
        TraceServer::ExecuteCommand("call FileSysDeleteDir()");
    });
    // Keeps the answers of the shell and the deletion lines and drops other output. Four are
    // expected: one deletion and three answers. Removing the tree with keep.txt adds no deletion
    // line of its own.
    std::vector<std::string> answers;
    for (const std::string& line : lines)
    {
        if (line.find("executed") != std::string::npos || line.find("Parameter error") != std::string::npos ||
            line.find("delete file") != std::string::npos)
            answers.push_back(line);
    }
    // The name FileSysDelete chooses its own command, not the longer FileSysDeleteDir.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].ends_with("delete file gone.txt")) << answers[0];
    EXPECT_TRUE(answers[1].ends_with(std::string("Successfully executed '") + DELETE + "'\n")) << answers[1];
    EXPECT_TRUE(answers[2].ends_with(std::string("Parameter error when executing '") + DELETE + "'\n"))
        << answers[2];
    EXPECT_TRUE(answers[3].ends_with(std::string("Successfully executed '") + DELETE_DIR + "'\n")) << answers[3];
    EXPECT_FALSE(server.root.HostExists("FLASH"));
}

TEST_F(FileSystemShellTest, CopyFlashToUsbNumbersLongNamesAndKeepsTheNames)
{
    root.Write("FLASH/System/VeryLongName.log", "v");
    root.Write("FLASH/System/short.log", "s");
    root.Write("FLASH/Other/x.txt", "x");

    // A path without quotes is refused before anything reaches USB.
    EXPECT_EQ(Call("FileSysCopyFlashToUSB", "(abc)"), TraceFunction::PARAMETER_ERROR);
    EXPECT_EQ(HostTree("USB"), std::vector<std::string>{});

    EXPECT_EQ(Call("FileSysCopyFlashToUSB", "(\"System\")"), TraceFunction::SUCCESS);
    // VeryLongName.log arrives under the number 00000.log with its extension kept, while short.log
    // keeps its name. F_NAMES.TXT lies at the top of USB, not in the copied folder.
    EXPECT_EQ(HostTree("USB"), (std::vector<std::string>{"F_NAMES.TXT", "System", "System/00000.log",
                                                         "System/short.log"}));
    EXPECT_EQ(root.Read("USB/System/00000.log"), "v");
    const std::string names = root.Read("USB/F_NAMES.TXT");
    // Each line gives the source path, a blank and the path on USB. The two lines may come in
    // either order, so they are searched for one by one; the total size then proves that the file
    // holds nothing else.
    EXPECT_NE(names.find("System/VeryLongName.log System/00000.log\r\n"), std::string::npos) << names;
    EXPECT_NE(names.find("System/short.log System/short.log\r\n"), std::string::npos) << names;
    EXPECT_EQ(names.size(), std::string("System/VeryLongName.log System/00000.log\r\n"
                                        "System/short.log System/short.log\r\n")
                                .size());
    // The reported lines carry the names on FLASH, not the numbers used on USB.
    EXPECT_EQ(Sorted(forced.Take()), (std::vector<std::string>{"copy System/VeryLongName.log",
                                                               "copy System/short.log"}));

    // Without a parameter the whole drive is copied.
    EXPECT_EQ(Call("FileSysCopyFlashToUSB", ""), TraceFunction::SUCCESS);
    EXPECT_TRUE(root.HostExists("USB/Other/x.txt"));
    const std::vector<std::string> lines = forced.Take();
    // The two folders may be visited in either order, so each line is looked for on its own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cd Other"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cd System"), lines.end());
}

TEST_F(FileSystemShellTest, CopyUsbToFlashKeepsEveryName)
{
    root.Write("USB/in/VeryLongName.log", "v");
    // Single quotes mark a path as well as double ones.
    EXPECT_EQ(Call("FileSysCopyUSBToFlash", "('in')"), TraceFunction::SUCCESS);
    // In this direction nothing is renamed, and the next checks expect no list of names on either
    // drive.
    EXPECT_EQ(root.Read("FLASH/in/VeryLongName.log"), "v");
    EXPECT_FALSE(root.HostExists("FLASH/F_NAMES.TXT"));
    EXPECT_FALSE(root.HostExists("USB/F_NAMES.TXT"));
    EXPECT_EQ(Call("FileSysCopyUSBToFlash", "(in)"), TraceFunction::PARAMETER_ERROR);
}

TEST_F(FileSystemShellTest, DeleteSelectsByExactNameOrExtension)
{
    // One call: the parameter text, the result code, the tree left on FLASH and the deletion
    // lines. The tree and the lines are compared with sorted results, so both must be written in
    // byte order, A.TXT before b.log.
    struct Case
    {
        const char* parameters;
        int result;
        std::vector<std::string> remaining;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> all = {"logs", "logs/A.TXT", "logs/b.log", "logs/c.txt", "logs/sub",
                                          "logs/sub/d.txt"};
    // Only *.* and *.ext work as wildcards, and they take the files of the named folder, leaving
    // sub and its d.txt alone. The extension ignores case, so *.txt also takes A.TXT, but a full
    // name must match exactly: C.txt does not delete c.txt. A quoted folder goes with its content
    // and without deletion lines. Patterns that select nothing still answer 0; a bare or missing
    // parameter answers 1.
    const Case cases[] = {
        {"(\"logs/*.*\")", 0, {"logs", "logs/sub", "logs/sub/d.txt"},
         {"delete file logs/A.TXT", "delete file logs/b.log", "delete file logs/c.txt"}},
        {"(\"logs/*.txt\")", 0, {"logs", "logs/b.log", "logs/sub", "logs/sub/d.txt"},
         {"delete file logs/A.TXT", "delete file logs/c.txt"}},
        {"(\"logs/c.txt\")", 0, {"logs", "logs/A.TXT", "logs/b.log", "logs/sub", "logs/sub/d.txt"},
         {"delete file logs/c.txt"}},
        {"('logs')", 0, {}, {}},
        {"(\"logs/C.txt\")", 0, all, {}},
        {"(\"logs/*\")", 0, all, {}},
        {"(\"logs/a*.txt\")", 0, all, {}},
        {"(\"logs/*.\")", 0, all, {}},
        {"(\"\")", 0, all, {}},
        {"(logs)", 1, all, {}},
        {"", 1, all, {}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same tree, as the one before may have deleted any part of it.
        // The read-only c.txt shows that a missing write permission does not stop a deletion.
        std::filesystem::remove_all(root.Host("FLASH"));
        for (const char* file : {"logs/A.TXT", "logs/b.log", "logs/c.txt", "logs/sub/d.txt"})
            root.Write(std::string("FLASH/") + file, "x");
        ::chmod(root.Host("FLASH/logs/c.txt").c_str(), 0444);
        // Drops whatever was collected earlier, so that the lines below belong to this call alone.
        forced.Take();
        EXPECT_EQ(Call("FileSysDelete", c.parameters), c.result) << c.parameters;
        EXPECT_EQ(FlashTree(), c.remaining) << c.parameters;
        std::vector<std::string> deleted;
        // Other lines of the command are ignored; only the reports of deleted files count.
        for (const std::string& line : forced.Take())
        {
            if (line.rfind("delete file", 0) == 0)
                deleted.push_back(line);
        }
        EXPECT_EQ(Sorted(deleted), c.lines) << c.parameters;
    }
}

TEST_F(FileSystemShellTest, UserPathsStayInsideTheirDrive)
{
    root.Write("outside.txt", "o");
    root.Write("USB/usb.txt", "u");
    root.Write("FLASH/logs/a.txt", "a");
    // mkdtemp writes the folder's name over the X characters, so it needs a writable array instead
    // of a string literal.
    char pattern[] = "/tmp/FileSystemShellOutsideXXXXXX";
    const std::string outside = ::mkdtemp(pattern);
    root.Write("FLASH/dummy", "");
    // The link gives FLASH an entry whose target lies outside the root. Paths through it contain
    // no "..", so checking the text alone would not catch them.
    std::filesystem::create_directory_symlink(outside, root.Host("FLASH/link"));
    std::filesystem::create_directories(outside + "/victim");
    std::ofstream(outside + "/victim/v.txt") << "v";

    // Ways of leaving the drive: parent steps at the start or in the middle, with slash or
    // backslash, a full host path, a leading slash, a wildcard above the drive and paths through
    // the link. The leading slash is refused even though logs/a.txt exists on FLASH.
    for (const std::string& path : {std::string("../outside.txt"), std::string("../USB/usb.txt"),
                                    std::string("logs/../../outside.txt"), std::string("..\\outside.txt"),
                                    root.Host("outside.txt"), std::string("/") + "logs/a.txt",
                                    std::string("../*.*"), std::string("link/victim"), std::string("link/*.*"),
                                    std::string("link/victim/v.txt")})
    {
        // All four path commands must give a parameter error, the ones that copy as well as the
        // ones that delete.
        EXPECT_EQ(Call("FileSysDelete", "(\"" + path + "\")"), TraceFunction::PARAMETER_ERROR) << path;
        EXPECT_EQ(Call("FileSysDeleteDir", "(\"" + path + "\")"), TraceFunction::PARAMETER_ERROR) << path;
        EXPECT_EQ(Call("FileSysCopyUSBToFlash", "(\"" + path + "\")"), TraceFunction::PARAMETER_ERROR) << path;
        EXPECT_EQ(Call("FileSysCopyFlashToUSB", "(\"" + path + "\")"), TraceFunction::PARAMETER_ERROR) << path;
    }
    EXPECT_TRUE(root.HostExists("outside.txt"));
    EXPECT_TRUE(root.HostExists("USB/usb.txt"));
    EXPECT_TRUE(root.HostExists("FLASH/logs/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(outside + "/victim/v.txt"));
    // The tree is complete, with the link itself still there. It shows as one entry, because the
    // listing does not enter linked folders.
    EXPECT_EQ(FlashTree(), (std::vector<std::string>{"dummy", "link", "logs", "logs/a.txt"}));
    // This folder is not below the test root, so it is removed here. The checks above do not end
    // the test when they fail, so this line is reached all the same.
    std::filesystem::remove_all(outside);
}

TEST_F(FileSystemShellTest, DeleteDirRemovesATreeOrTheWholeFlashDrive)
{
    root.Write("FLASH/a/b/c.txt", "c");
    root.Write("FLASH/d.txt", "d");
    EXPECT_EQ(Call("FileSysDeleteDir", "(a)"), TraceFunction::PARAMETER_ERROR);
    // Only the named tree goes; d.txt beside it stays.
    EXPECT_EQ(Call("FileSysDeleteDir", "(\"a\")"), TraceFunction::SUCCESS);
    EXPECT_EQ(FlashTree(), std::vector<std::string>{"d.txt"});
    // Empty parentheses leave no argument after splitting, which stands for the whole drive: the
    // FLASH folder itself disappears, USB does not.
    EXPECT_EQ(Call("FileSysDeleteDir", "()"), TraceFunction::SUCCESS);
    EXPECT_FALSE(root.HostExists("FLASH"));
    EXPECT_TRUE(root.HostExists("USB"));
}

TEST_F(FileSystemShellTest, TargetCheckReportsTheDrivesAndItsTestTree)
{
    // A drive counts as mounted while its folder exists, and CompactFlash is the folder of ATA.
    // Removing it gives the UNMOUNTED line expected below.
    std::filesystem::remove_all(root.Host("CompactFlash"));
    EXPECT_EQ(Call("FileSysTargetCheck", ""), TraceFunction::SUCCESS);
    std::vector<std::string> lines = forced.Take();
    // Three lines for the drive states and one for each of the 4 * 4 * 4 = 64 files of the test
    // tree.
    ASSERT_EQ(lines.size(), 67u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"USB state: MOUNTED", "FLASH state: MOUNTED", "ATA state: UNMOUNTED"}));
    // Built in sorted order already, since each number has a single digit, so only the reported
    // lines need sorting.
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                expected.push_back("test/" + std::to_string(i) + "/" + std::to_string(j) + "/file" +
                                   std::to_string(k) + ".txt");
    EXPECT_EQ(Sorted(std::vector<std::string>(lines.begin() + 3, lines.end())), expected);
    // The command clears its test tree away again.
    EXPECT_FALSE(root.HostExists("FLASH/test"));
}

TEST_F(FileSystemShellTest, ListAllFilesListsFlashRamAndUsb)
{
    root.Write("FLASH/dir/inner.bin", "12345");
    root.Write("FLASH/top.txt", "");
    root.Write("USB/u.txt", "uu");
    // Must not appear: the listing covers FLASH, RAM and USB, and the exact line count below would
    // reveal a further drive.
    root.Write("CompactFlash/never.txt", "n");
    // Without its folder RAM gets the line "Drive not mounted" in place of entries.
    std::filesystem::remove_all(root.Host("RAM"));
    EXPECT_EQ(Call("FileSysListAllFiles", ""), TraceFunction::SUCCESS);
    std::vector<std::string> lines = forced.Take();
    // FLASH gives its title and three lines, RAM its title and one, USB its title and one: 4 + 2 +
    // 2 = 8.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "\r\n\r\nFileSystem::FLASH ");
    // The three FLASH lines are searched, not compared in place, because dir and top.txt may come
    // in either order.
    std::vector<std::string> flash(lines.begin() + 1, lines.begin() + 4);
    // A folder's header comes right before its files.
    auto header = std::find(flash.begin(), flash.end(), "##### Dir: dir #####");
    // Both assertions must hold before the line after the header is read, or the iterator would be
    // used at or past the end.
    ASSERT_NE(header, flash.end());
    ASSERT_NE(header + 1, flash.end());
    EXPECT_EQ(*(header + 1), "dir/inner.bin  5");
    EXPECT_NE(std::find(flash.begin(), flash.end(), "top.txt  0"), flash.end());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              (std::vector<std::string>{"\r\n\r\nFileSystem::RAM ", "Drive not mounted", "\r\n\r\nFileSystem::USB ",
                                        "u.txt  2"}));
}

TEST_F(FileSystemShellTest, FlashFilesOfAGivenSize)
{
    EXPECT_EQ(Call("FFXCreateFile", "(3)"), TraceFunction::SUCCESS);
    // The bytes count down to zero: byte i of a file of n bytes is the low byte of n - 1 - i, so 3
    // bytes give 2, 1, 0. The length is passed because the text contains a zero byte.
    EXPECT_EQ(root.Read("FLASH/xxxyyy"), std::string("\x02\x01\x00", 3));
    EXPECT_EQ(Call("FFXCreateFile", "(1000)"), TraceFunction::SUCCESS);
    const std::string thousand = root.Read("FLASH/xxxyyy");
    ASSERT_EQ(thousand.size(), 1000u);
    // For 1000 bytes the first value is 999, whose low byte is 231. Byte 743 stands for 256 and
    // byte 999 for 0, and both are stored as 0.
    EXPECT_EQ(static_cast<uint8_t>(thousand[0]), 999 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(thousand[743]), 256 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(thousand[999]), 0);
    EXPECT_EQ(Call("FFXCreateFile", "(abc)"), TraceFunction::SUCCESS);
    EXPECT_EQ(Call("FFXCreateFile", ""), TraceFunction::SUCCESS);
    // A text that is no number and a missing size both answer SUCCESS, yet the file of 1000 bytes
    // stays as it was.
    EXPECT_EQ(root.Read("FLASH/xxxyyy").size(), 1000u);
    EXPECT_EQ(Call("FFXDeleteFile", ""), TraceFunction::SUCCESS);
    EXPECT_FALSE(root.HostExists("FLASH/xxxyyy"));

    EXPECT_EQ(Call("FFXTestEraseRatio", "(3, 4)"), TraceFunction::SUCCESS);
    EXPECT_EQ(forced.Take(), (std::vector<std::string>{"TestFFXEraseRatio Start num files = 3, size = 4",
                                                      "TestFFXEraseRatio End"}));
    EXPECT_FALSE(root.HostExists("FLASH/temp"));
    // With the second number missing the test does not start: the End line comes without a Start
    // line, and the answer is still SUCCESS.
    EXPECT_EQ(Call("FFXTestEraseRatio", "(3)"), TraceFunction::SUCCESS);
    EXPECT_EQ(forced.Take(), std::vector<std::string>{"TestFFXEraseRatio End"});

    // Files up to 1 MiB and up to 100 writes of one test; beyond, the shell is refused and nothing written.
    EXPECT_EQ(Call("FFXCreateFile", "(1048576)"), TraceFunction::SUCCESS);
    EXPECT_EQ(root.Read("FLASH/xxxyyy").size(), 1048576u);
    // One byte over the limit; the file of exactly 1 MiB from the call before must remain.
    EXPECT_EQ(Call("FFXCreateFile", "(1048577)"), TraceFunction::PARAMETER_ERROR);
    EXPECT_EQ(root.Read("FLASH/xxxyyy").size(), 1048576u);
    EXPECT_EQ(Call("FFXTestEraseRatio", "(100, 1)"), TraceFunction::SUCCESS);
    (void)forced.Take();
    // Each limit is exceeded on its own: 101 files, 1048577 bytes, and a hexadecimal count far
    // above 100. A refusal still prints the End line but leaves no temp folder.
    for (const char* beyond : {"(101, 1)", "(1, 1048577)", "(0x40000001, 5)"})
    {
        EXPECT_EQ(Call("FFXTestEraseRatio", beyond), TraceFunction::PARAMETER_ERROR) << beyond;
        EXPECT_EQ(forced.Take(), std::vector<std::string>{"TestFFXEraseRatio End"}) << beyond;
        EXPECT_FALSE(root.HostExists("FLASH/temp"));
    }
}

TEST_F(FileSystemShellTest, EraseAndWriteTracesAreSwitchedFromTheShell)
{
    // Ties a command to the functions that return its current hook and its count, so both traces
    // go through the same checks. The line is the expected output up to the running number.
    struct Trace
    {
        const char* command;
        FileSystemFlashShell::Hook (*hook)();
        uint32_t (*count)();
        const char* line;
    };
    const Trace traces[] = {
        {"FFXEnableEraseTrace", &FileSystemFlashShell::EraseHook, &FileSystemFlashShell::EraseCount,
         "FFX Erase at: 0x0001F000, len:    512, # "},
        {"FFXEnableWriteTrace", &FileSystemFlashShell::WriteHook, &FileSystemFlashShell::WriteCount,
         "FFX Write at: 0x0001F000, len:    512, # "},
    };
    for (const Trace& trace : traces)
    {
        EXPECT_EQ(Call(trace.command, "(1)"), TraceFunction::SUCCESS);
        FileSystemFlashShell::Hook hook = trace.hook();
        ASSERT_NE(hook, nullptr) << trace.command;
        // Calls the hook directly, without any flash operation. The two calls report the same
        // address and length, so the lines differ only in the number at their end, 1 and then 2.
        hook(0x1F000, 512);
        hook(0x1F000, 512);
        EXPECT_EQ(trace.count(), 2u);
        EXPECT_EQ(forced.Take(), (std::vector<std::string>{std::string(trace.line) + "1",
                                                          std::string(trace.line) + "2"}));
        // Zero, no parameter and a text that is no number all switch off. The trace is switched on
        // again before each of them; otherwise the second and third would find it off already.
        // Switching off also sets the count back to 0.
        for (const char* off : {"(0)", "", "(x)"})
        {
            EXPECT_EQ(Call(trace.command, "(1)"), TraceFunction::SUCCESS);
            EXPECT_EQ(Call(trace.command, off), TraceFunction::SUCCESS);
            EXPECT_EQ(trace.hook(), nullptr) << trace.command << off;
            EXPECT_EQ(trace.count(), 0u);
        }
    }
    // Each trace is switched on its own.
    EXPECT_EQ(Call("FFXEnableWriteTrace", "(7)"), TraceFunction::SUCCESS);
    // The value 7 switched the write trace on, so any number but 0 does, and the erase trace
    // stayed off.
    EXPECT_EQ(FileSystemFlashShell::EraseHook(), nullptr);
    EXPECT_NE(FileSystemFlashShell::WriteHook(), nullptr);
    // The hook is not part of the fixture and would stay set for the tests that follow.
    EXPECT_EQ(Call("FFXEnableWriteTrace", "(0)"), TraceFunction::SUCCESS);
}
