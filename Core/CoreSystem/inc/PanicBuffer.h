#pragma once

// The debug-shell view of the module's failure history: the panic and assertion history
// ("System/PanicHistory.txt", previous generation "System/PanicHistory.old") and the crash log
// ("System/Ramlog.txt", previous generation "System/Ramlog.old") on the FLASH drive. The shell
// commands "lastpanic?" and "lastassertion?" print the panic history on the console; the trace
// functions LastPanic and Ramlog write the histories as forced trace lines, TestPanic raises a panic
// and TestCPUError does nothing on the PC. Its commands and functions run on the thread of the shell or
// trace command that calls them.
class PanicBuffer
{
public:
    static const char* const PANIC_HISTORY_FILE;
    static const char* const OLD_PANIC_HISTORY_FILE;
    static const char* const RAMLOG_FILE;
    static const char* const OLD_RAMLOG_FILE;

    // Registers "lastpanic?" and "lastassertion?" with the command shell.
    static void RegisterCommands();

    // The panic history on the console.
    static void PrintPanicHistory();
    // The panic history as forced trace lines.
    static void TracePanicHistory();
    // The crash log as forced trace lines.
    static void TraceRamlog();

    // The reason of the last watchdog reset; the PC has no watchdog.
    static const char* GetWatchdogReason();
};
