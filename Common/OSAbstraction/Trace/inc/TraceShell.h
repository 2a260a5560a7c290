#pragma once

#include <cstdint>

// The command shell: named commands that subsystems register at run time, started by a command line
// (the dialog's command box, the trace server, the block-command shell word). Each command runs in a
// process "CmdHandler" of its own, so that it may send, receive and hunt like any process. Any thread
// may call it; each command runs on the thread of its own process.
class TraceShell
{
public:
    typedef int (*CommandFunction)(int argc, char** argv);

    // Result of a command line that names no known command, or whose command has no function.
    static constexpr int UNKNOWN_COMMAND = 20;
    // Limits of a command line: longer lines are refused with a console message.
    static constexpr int MAX_WORDS = 100;
    static constexpr int MAX_WORD_LENGTH = 99;

    // Enters or replaces the command; a null function removes the name instead.
    static void RegisterCommand(const char* name, const char* usage, const char* help,
                                CommandFunction function);
    static void UnregisterCommand(const char* name);

    // Runs the command of the line in a "CmdHandler" process of the shell block and answers its
    // result once it has returned; UNKNOWN_COMMAND for an unknown or refused line.
    static int Execute(const char* commandLine);
    // The period in which Execute looks whether its command has returned: DONE_POLL_MS unless a test
    // sets a shorter one.
    static constexpr uint32_t DONE_POLL_MS = 100;
    static void SetDonePoll(uint32_t milliseconds);

    // One console line per command in name order: " %20s %s - %s\n" with name, usage and help.
    static void PrintCommands();

    // The block in which command processes are made; 0 means the block of the caller of Execute.
    static void SetShellBlock(int32_t block);
    static int32_t GetShellBlock();
    static void SetShellBlockToCurrent();
};
