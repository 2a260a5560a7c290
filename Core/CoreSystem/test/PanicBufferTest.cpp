/*
 * Writes pairs of old and current history files below a root of its own and compares what
 * PanicBuffer shows of them with expected lines. One table of cases feeds the console output and
 * both trace functions, so these views are held to the same rules. The output is caught by an
 * object that has to exist before the printing call. The tests without a root find trace functions
 * in the registry by their usage text and call them with a shell-like parameter string.
 */
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "PanicBuffer.h"
#include "PanicRecorder.h"
#include "StderrMessages.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
const std::string PANIC_TITLE = "show panic/assertion history\n";
const std::string RAMLOG_TITLE = "show ramlog history\n";
const std::string UNDERLINE = "============================\n";
const std::string NOTHING = "no assertion stored\n";

// The usage texts serve as lookup keys, so they have to match what getUsage() returns character
// for character, blanks included.
const char* const LAST_PANIC = "LastPanic()     -   show the last assertions/panics/errors";
const char* const RAMLOG = "Ramlog()     -   show ramlog(s) of last crash(es)";
const char* const TEST_CPU_ERROR = "TestCPUError() - Triggers an CPU exception (wrong aligned Float)";
const char* const TEST_PANIC = "TestPanic(\"<A Panic Text>\") - Triggers an panic, nothing else";

TraceFunction* FunctionWithUsage(const char* usage)
{
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        // Goes through std::string to compare characters; two const char pointers would compare
        // addresses. The first match wins.
        if (std::string(function->getUsage()) == usage)
            return function;
    }
    return nullptr;
}

// Calls the function as the shell's "call" does: the text from "(" on, split at blanks, parentheses
// and commas.
int Call(const char* usage, const std::string& parameters)
{
    TraceFunction* function = FunctionWithUsage(usage);
    EXPECT_NE(nullptr, function) << usage;
    // EXPECT_NE records the failure but lets the function go on, so the null pointer has to be
    // caught before the call.
    if (function == nullptr)
        return -1;
    StringTokenizer arguments(parameters, " (),");
    return function->call(arguments);
}

std::string Joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

// The contents of the two generations of a history; none: no such file.
struct Files
{
    std::optional<std::string> old;
    std::optional<std::string> current;
};

// A root of its own in which the history files of a case are written.
class PanicBufferTest : public ::testing::Test
{
protected:
    void Write(const char* oldPath, const char* currentPath, const Files& files)
    {
        std::error_code error;
        // The folder goes first, or a file of the previous case would still be there when this
        // case wants none. The overload with an error code keeps remove_all from throwing.
        std::filesystem::remove_all(root.Host("FLASH/System"), error);
        if (files.old)
            root.Write(std::string("FLASH/") + oldPath, *files.old);
        if (files.current)
            root.Write(std::string("FLASH/") + currentPath, *files.current);
    }

    FileSystemTestRoot root;
};

// Cases of history files and the lines shown after the two title lines.
struct HistoryCase
{
    const char* name;
    Files files;
    std::vector<std::string> lines;
};

// The closing "no assertion stored" depends on the current file alone: it comes when that file is
// missing, even after lines of the old one, and not when the file exists but is empty.
std::vector<HistoryCase> HistoryCases()
{
    // One shown line holds at most 999 characters of text. A line of 2500 is split into 999 + 999
    // + 502, each piece with a line end, while exactly 999 give one line and no empty one after
    // it.
    const std::string a999(999, 'a');
    const std::string b999(999, 'b');
    // Text with zero bytes needs an explicit length, as the plain constructor would stop at the
    // first zero. The 11 bytes make three lines: "ab" (the zero hides "cd"), "ef" and an empty
    // one.
    return {
        {"neither file", {std::nullopt, std::nullopt}, {NOTHING}},
        {"only the old one", {"o1\no2\n", std::nullopt}, {"o1\n", "o2\n", NOTHING}},
        {"only the current one", {std::nullopt, "c1\nc2\n"}, {"c1\n", "c2\n"}},
        {"both, the last line without line end", {"o1\n", "c1\nc2"}, {"o1\n", "c1\n", "c2\n"}},
        {"empty files", {"", ""}, {}},
        {"empty lines", {std::nullopt, "\n\nx\n"}, {"\n", "\n", "x\n"}},
        {"text that looks like a format", {std::nullopt, "100% %s %d\n"}, {"100% %s %d\n"}},
        {"a line of 2500 characters", {std::nullopt, a999 + a999 + std::string(502, 'a') + "\n"},
         {a999 + "\n", a999 + "\n", std::string(502, 'a') + "\n"}},
        {"a line of exactly 999 characters", {std::nullopt, b999 + "\nnext\n"}, {b999 + "\n", "next\n"}},
        {"a line of 1998 characters", {std::nullopt, a999 + b999 + "\n"}, {a999 + "\n", b999 + "\n"}},
        {"lines ended by CR LF", {"o1\r\n", "c1\r\nc2\r\n"}, {"o1\n", "c1\n", "c2\n"}},
        {"a lone CR stays", {std::nullopt, "a\rb\n"}, {"a\rb\n"}},
        {"zero bytes cut their line", {std::nullopt, std::string("ab\0cd\nef\n\0\n", 11)}, {"ab\n", "ef\n", "\n"}},
        {"bytes of every value",
         {std::nullopt, std::string("\x01\x7f\x80\xff\n", 5)},
         {std::string("\x01\x7f\x80\xff\n")}},
    };
}

std::vector<std::string> Expected(const std::string& title, const std::vector<std::string>& lines)
{
    std::vector<std::string> expected = {title, UNDERLINE};
    expected.insert(expected.end(), lines.begin(), lines.end());
    return expected;
}
}  // namespace

TEST_F(PanicBufferTest, ThePanicHistoryOnTheConsole)
{
    StderrMessages console;
    for (const HistoryCase& c : HistoryCases())
    {
        Write(PanicBuffer::OLD_PANIC_HISTORY_FILE, PanicBuffer::PANIC_HISTORY_FILE, c.files);
        // Drops what the case before printed, since the text is compared as a whole.
        console.Take();
        PanicBuffer::PrintPanicHistory();
        EXPECT_EQ(Joined(Expected(PANIC_TITLE, c.lines)), console.Text()) << c.name;
    }
}

TEST_F(PanicBufferTest, ThePanicHistoryAsForcedTraceLines)
{
    FileSystemForcedLines forced;
    for (const HistoryCase& c : HistoryCases())
    {
        Write(PanicBuffer::OLD_PANIC_HISTORY_FILE, PanicBuffer::PANIC_HISTORY_FILE, c.files);
        forced.Take();
        EXPECT_EQ(TraceFunction::SUCCESS, Call(LAST_PANIC, "()"));
        // Compared as a list and not joined, so a line split in the wrong place or two lines
        // traced as one would fail here.
        EXPECT_EQ(Expected(PANIC_TITLE, c.lines), forced.Take()) << c.name;
    }
}

TEST_F(PanicBufferTest, TheCrashLogAsForcedTraceLines)
{
    FileSystemForcedLines forced;
    for (const HistoryCase& c : HistoryCases())
    {
        Write(PanicBuffer::OLD_RAMLOG_FILE, PanicBuffer::RAMLOG_FILE, c.files);
        forced.Take();
        EXPECT_EQ(TraceFunction::SUCCESS, Call(RAMLOG, "()"));
        EXPECT_EQ(Expected(RAMLOG_TITLE, c.lines), forced.Take()) << c.name;
    }
}

TEST_F(PanicBufferTest, EachViewReadsOnlyItsOwnFiles)
{
    Write(PanicBuffer::OLD_PANIC_HISTORY_FILE, PanicBuffer::PANIC_HISTORY_FILE, {"panic old\n", "panic\n"});
    // Written through the root directly, because a second call of Write would first delete
    // FLASH/System and what the first call put there.
    root.Write(std::string("FLASH/") + PanicBuffer::OLD_RAMLOG_FILE, "ramlog old\n");
    root.Write(std::string("FLASH/") + PanicBuffer::RAMLOG_FILE, "ramlog\n");
    FileSystemForcedLines forced;
    PanicBuffer::TracePanicHistory();
    EXPECT_EQ(Expected(PANIC_TITLE, {"panic old\n", "panic\n"}), forced.Take());
    PanicBuffer::TraceRamlog();
    EXPECT_EQ(Expected(RAMLOG_TITLE, {"ramlog old\n", "ramlog\n"}), forced.Take());
}

TEST_F(PanicBufferTest, AFullHistoryIsShownLineByLine)
{
    std::string old;
    std::string current;
    std::vector<std::string> lines;
    for (int index = 0; index < 3000; ++index)
    {
        const std::string line = "PANIC " + std::to_string(index) + " file.cpp line " + std::to_string(index * 7);
        (index < 1500 ? old : current) += line + "\n";
        lines.push_back(line + "\n");
    }
    Write(PanicBuffer::OLD_PANIC_HISTORY_FILE, PanicBuffer::PANIC_HISTORY_FILE, {old, current});
    FileSystemForcedLines forced;
    PanicBuffer::TracePanicHistory();
    EXPECT_EQ(Expected(PANIC_TITLE, lines), forced.Take());
}

TEST_F(PanicBufferTest, AFolderInPlaceOfAHistoryFileIsNoHistory)
{
    // A file below the history's name makes that name a folder. With both names taken this way the
    // output is that of two missing files.
    root.Write("FLASH/System/PanicHistory.old/inner.txt", "not shown\n");
    root.Write("FLASH/System/PanicHistory.txt/inner.txt", "not shown\n");
    StderrMessages console;
    PanicBuffer::PrintPanicHistory();
    EXPECT_EQ(PANIC_TITLE + UNDERLINE + NOTHING, console.Text());
}

TEST_F(PanicBufferTest, TheShellCommandsPrintThePanicHistoryAndAnswer0)
{
    // Registered for this test and taken out again at its end, so that later tests in the same
    // program do not find the commands.
    PanicBuffer::RegisterCommands();
    Write(PanicBuffer::OLD_PANIC_HISTORY_FILE, PanicBuffer::PANIC_HISTORY_FILE, {"o\n", std::nullopt});
    StderrMessages console;
    for (const char* command : {"lastpanic?", "lastassertion?"})
    {
        console.Take();
        EXPECT_EQ(0, TraceShell::Execute(command)) << command;
        EXPECT_EQ(PANIC_TITLE + UNDERLINE + "o\n" + NOTHING, console.Text()) << command;
    }
    console.Take();
    TraceShell::PrintCommands();
    const std::string listing = console.Text();
    // The listing pads the name on the left to 21 characters: 11 blanks before the 10 of
    // lastpanic?, 7 before the 14 of lastassertion?.
    EXPECT_NE(std::string::npos, listing.find("           lastpanic? lastpanic? - show panic/assertion history\n"));
    EXPECT_NE(std::string::npos,
              listing.find("       lastassertion? lastassertion? - show panic/assertion history\n"));
    TraceShell::UnregisterCommand("lastpanic?");
    TraceShell::UnregisterCommand("lastassertion?");
}

TEST(PanicBufferFunctionTest, EveryTraceFunctionIsRegisteredOnce)
{
    std::vector<std::string> usages;
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        usages.push_back(function->getUsage());
    // A count of 1 rules out both a missing and a doubled registration; the test itself registers
    // nothing.
    for (const char* usage : {LAST_PANIC, RAMLOG, TEST_CPU_ERROR, TEST_PANIC})
        EXPECT_EQ(1, std::count(usages.begin(), usages.end(), usage)) << usage;
}

TEST(PanicBufferFunctionTest, TestPanicPanicsWithItsFirstArgument)
{
    // Quotes around an argument are removed and hold blanks and commas together: ("a b, c") panics
    // with a b, c but (abc def) with abc. A single quote inside double ones stays, and without an
    // argument the text is empty.
    const struct
    {
        const char* parameters;
        const char* text;
    } cases[] = {
        {"(\"abc\")", "abc"},       {"(abc)", "abc"},   {"('abc')", "abc"},         {"(\"a b, c\")", "a b, c"},
        {"(\"abc\", \"def\")", "abc"}, {"(abc def)", "abc"}, {"()", ""},            {"", ""},
        {"(\"\")", ""},             {"(\"it's\")", "it's"},
    };
    for (const auto& c : cases)
    {
        PanicRecorder panics;
        EXPECT_EQ(TraceFunction::SUCCESS, Call(TEST_PANIC, c.parameters)) << c.parameters;
        const std::vector<PanicRecorder::Report> reports = panics.Reports();
        ASSERT_EQ(1u, reports.size()) << c.parameters;
        EXPECT_EQ(c.text, reports[0].text) << c.parameters;
        // Just the end of the path is compared, as the part before it depends on how the build
        // names the source file.
        EXPECT_TRUE(reports[0].file.ends_with("PanicBuffer.cpp")) << reports[0].file;
    }
}

TEST(PanicBufferFunctionTest, TestCPUErrorDoesNothingOnThePC)
{
    PanicRecorder panics;
    EXPECT_EQ(TraceFunction::SUCCESS, Call(TEST_CPU_ERROR, "()"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(PanicBufferFunctionTest, TheWatchdogReasonOfThePC)
{
    EXPECT_STREQ("<PC version: WatchdogReason not implemented yet>", PanicBuffer::GetWatchdogReason());
}
