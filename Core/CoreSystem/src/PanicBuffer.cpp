#include "PanicBuffer.h"

#include "Assertion.h"
#include "Console.h"
#include "HistoryFile.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceShell.h"

#include <string>

namespace
{
const char* const PANIC_HISTORY_TITLE = "show panic/assertion history\n";
const char* const RAMLOG_TITLE = "show ramlog history\n";
const char* const UNDERLINE = "============================\n";
const char* const NOTHING_STORED = "no assertion stored\n";

void toConsole(const std::string& text)
{
    consolePrint(text.c_str());
}

void toTrace(const std::string& text)
{
    TRACE_FORCE_STREAM(text);
}

// The title, the lines of the old generation (if any), then those of the current file, or the note
// that nothing is stored when it cannot be opened.
void showHistory(const char* title, const char* oldPath, const char* currentPath, HistoryFile::Output output)
{
    output(title);
    output(UNDERLINE);
    HistoryFile::Show(oldPath, output);
    if (!HistoryFile::Show(currentPath, output))
        output(NOTHING_STORED);
}

int panicHistoryCommand(int, char**)
{
    PanicBuffer::PrintPanicHistory();
    return 0;
}

int lastPanic(StringTokenizer&)
{
    PanicBuffer::TracePanicHistory();
    return TraceFunction::SUCCESS;
}

int ramlog(StringTokenizer&)
{
    PanicBuffer::TraceRamlog();
    return TraceFunction::SUCCESS;
}

// The PC cannot raise a processor exception on purpose.
int testCpuError(StringTokenizer&)
{
    return TraceFunction::SUCCESS;
}

// Panics with the first argument: a quoted text without its quotes, else the plain word; no argument
// gives an empty text.
int testPanic(StringTokenizer& arguments)
{
    std::string text;
    if (!arguments.GetQuoted(0, text))
        text = arguments.At(0);
    PANIC(text.c_str());
    return TraceFunction::SUCCESS;
}

TraceFunction lastPanicFunction(&lastPanic, "LastPanic()     -   show the last assertions/panics/errors");
TraceFunction ramlogFunction(&ramlog, "Ramlog()     -   show ramlog(s) of last crash(es)");
TraceFunction testCpuErrorFunction(&testCpuError, "TestCPUError() - Triggers an CPU exception (wrong aligned Float)");
TraceFunction testPanicFunction(&testPanic, "TestPanic(\"<A Panic Text>\") - Triggers an panic, nothing else");
}  // namespace

const char* const PanicBuffer::PANIC_HISTORY_FILE = "System/PanicHistory.txt";
const char* const PanicBuffer::OLD_PANIC_HISTORY_FILE = "System/PanicHistory.old";
const char* const PanicBuffer::RAMLOG_FILE = "System/Ramlog.txt";
const char* const PanicBuffer::OLD_RAMLOG_FILE = "System/Ramlog.old";

void PanicBuffer::RegisterCommands()
{
    TraceShell::RegisterCommand("lastpanic?", "lastpanic?", "show panic/assertion history", &panicHistoryCommand);
    TraceShell::RegisterCommand("lastassertion?", "lastassertion?", "show panic/assertion history",
                                &panicHistoryCommand);
}

void PanicBuffer::PrintPanicHistory()
{
    showHistory(PANIC_HISTORY_TITLE, OLD_PANIC_HISTORY_FILE, PANIC_HISTORY_FILE, &toConsole);
}

void PanicBuffer::TracePanicHistory()
{
    showHistory(PANIC_HISTORY_TITLE, OLD_PANIC_HISTORY_FILE, PANIC_HISTORY_FILE, &toTrace);
}

void PanicBuffer::TraceRamlog()
{
    showHistory(RAMLOG_TITLE, OLD_RAMLOG_FILE, RAMLOG_FILE, &toTrace);
}

const char* PanicBuffer::GetWatchdogReason()
{
    return "<PC version: WatchdogReason not implemented yet>";
}
