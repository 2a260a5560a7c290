#include "TraceShell.h"

#include "CmdHandler.h"
#include "Console.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct Command
{
    std::string usage;
    std::string help;
    TraceShell::CommandFunction function;
};

// The command table, in byte order of the names.
struct CommandTable
{
    std::mutex lock;
    std::map<std::string, Command> commands;
};

CommandTable& commandTable()
{
    static CommandTable table;
    return table;
}

std::atomic<int32_t> shellBlock{0};
std::atomic<uint32_t> donePollMs{TraceShell::DONE_POLL_MS};

// Kills the command's process and waits for its end before the process object goes, also when the
// caller of Execute is itself ended while it waits for the command.
struct RunningCommand
{
    std::unique_ptr<CmdHandler> handler;
    ~RunningCommand()
    {
        if (handler->GetPid() != 0 && handler->GetPid() != -1)
            (void)OSUtil::KillProcess(handler->GetPid());  // another process, no time limit: never false
    }
};

int32_t blockForCommands()
{
    int32_t block = shellBlock.load();
    if (block != 0)
    {
        std::vector<int32_t> blocks = OSUtil::GetBlockList();
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
        {
            // The shell block has no processes any more: fall back to the caller's block.
            shellBlock.store(0);
            block = 0;
        }
    }
    return block;
}
} // namespace

void TraceShell::RegisterCommand(const char* name, const char* usage, const char* help, CommandFunction function)
{
    if (name == nullptr)
        return;
    CommandTable& table = commandTable();
    std::lock_guard<std::mutex> guard(table.lock);
    if (function == nullptr)
        table.commands.erase(name);
    else
        table.commands[name] = Command{usage != nullptr ? usage : "", help != nullptr ? help : "", function};
}

void TraceShell::UnregisterCommand(const char* name)
{
    if (name == nullptr)
        return;
    CommandTable& table = commandTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.commands.erase(name);
}

int TraceShell::Execute(const char* commandLine)
{
    const std::string line = commandLine != nullptr ? commandLine : "";
    StringTokenizer words(line, " \t");
    if (words.Count() > static_cast<unsigned>(MAX_WORDS))
    {
        consolePrintf("ERROR: TraceShell - command line refused: more than %d words\n", MAX_WORDS);
        return UNKNOWN_COMMAND;
    }
    std::vector<std::string> arguments;
    for (unsigned index = 0; index < words.Count(); ++index)
    {
        arguments.emplace_back(words.At(index));
        if (arguments.back().size() > static_cast<size_t>(MAX_WORD_LENGTH))
        {
            consolePrintf("ERROR: TraceShell - command line refused: word %u longer than %d characters\n",
                          index + 1, MAX_WORD_LENGTH);
            return UNKNOWN_COMMAND;
        }
    }

    Command command{};
    {
        CommandTable& table = commandTable();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = arguments.empty() ? table.commands.end() : table.commands.find(arguments[0]);
        if (found != table.commands.end())
            command = found->second;
    }
    if (command.function == nullptr)
    {
        consolePrintf("ERROR: TraceShell - unknown command '%s'\n", line.c_str());
        return UNKNOWN_COMMAND;
    }

    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    RunningCommand running{std::make_unique<CmdHandler>(command.function, static_cast<int>(arguments.size()),
                                                        argv.data())};
    int32_t pid = running.handler->CreateProcess(blockForCommands());
    if (pid == 0 || pid == -1)
        return UNKNOWN_COMMAND;
    OSUtil::StartProcess(pid);
    while (!running.handler->IsDone())
        OSUtil::Delay(donePollMs.load());
    return running.handler->GetResult();
}

void TraceShell::SetDonePoll(uint32_t milliseconds)
{
    donePollMs.store(milliseconds);
}

void TraceShell::PrintCommands()
{
    std::map<std::string, Command> commands;
    {
        CommandTable& table = commandTable();
        std::lock_guard<std::mutex> guard(table.lock);
        commands = table.commands;
    }
    for (const auto& [name, command] : commands)
        consolePrintf(" %20s %s - %s\n", name.c_str(), command.usage.c_str(), command.help.c_str());
}

void TraceShell::SetShellBlock(int32_t block)
{
    shellBlock.store(block);
}

int32_t TraceShell::GetShellBlock()
{
    return shellBlock.load();
}

void TraceShell::SetShellBlockToCurrent()
{
    shellBlock.store(OSUtil::GetCurrentBlock());
}
