#include "ShellWords.h"

#include "Console.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"
#include "TraceOutProcess.h"
#include "TraceServer.h"
#include "TraceShell.h"

#include <string>
#include <vector>

namespace
{
constexpr int RESULT_OK = 0;

int traceOn(int, char**)
{
    TraceOutOn();
    return RESULT_OK;
}

int traceOff(int, char**)
{
    TraceOutOff();
    return RESULT_OK;
}

int traceConfig(int argc, char** argv)
{
    if (argc != 2)
    {
        consolePrint("trace config - send a configuration command to the trace server\n");
        consolePrint("usage: traceconfig \"<cmd-string>\"\n       or\n       tcfg <cmd-string>\n");
        return TraceShell::UNKNOWN_COMMAND;
    }
    std::string command = argv[1];
    if (!command.empty() && (command.front() == '"' || command.front() == '\''))
        command.erase(0, 1);
    if (!command.empty() && (command.back() == '"' || command.back() == '\''))
        command.pop_back();
    TraceServer::ExecuteCommand(command);
    return RESULT_OK;
}

int processList(int argc, char** argv)
{
    OSUtil::PrintProcessList(argc == 2 && std::string(argv[1]) == "-b");
    return RESULT_OK;
}

// The words of the line joined with single blanks, each pair of single quotes made one double quote.
std::string joinWords(int argc, char** argv)
{
    std::string line;
    for (int index = 0; index < argc; ++index)
    {
        std::string word = argv[index];
        for (size_t quote = word.find("''"); quote != std::string::npos; quote = word.find("''", quote + 1))
            word.replace(quote, 2, "\"");
        if (index > 0)
            line += ' ';
        line += word;
    }
    return line;
}

int traceServerWord(int argc, char** argv)
{
    TraceServer::ExecuteCommand(joinWords(argc, argv));
    return RESULT_OK;
}

int sleepWord(int argc, char** argv)
{
    if (argc != 2)
        return RESULT_OK;
    unsigned ms = 0;
    if (!StringTokenizer(argv[1]).GetUnsigned(0, ms))
        ms = 0;
    consolePrintf("sleep %u msecs\n", ms);
    OSUtil::Delay(ms);
    return RESULT_OK;
}

std::vector<std::string> splitCommands(const std::string& list)
{
    std::vector<std::string> commands;
    size_t start = 0;
    for (size_t end = list.find(';'); ; end = list.find(';', start))
    {
        commands.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return commands;
}

int32_t blockOf(const std::string& idText)
{
    return static_cast<int32_t>(std::stoul(idText, nullptr, 16));
}

int blockCommand(int argc, char** argv)
{
    if (argc != 4)
    {
        consolePrint(">>>>>>>>>>>bcmd - block command execution\n"
                     "  Usage:\n"
                     "    bcmd <mode> <waitTimeInMS> '<cmdLine>'\n"
                     "     <mode> - mode number\n"
                     "              0 - block switch mode\n"
                     "              1 - do execute in current block only (no block switch)\n"
                     "     <waitTimeInMS> - waiting time before each block switch in msecs\n"
                     "     <cmdLine> - ;-separated string of shell commands to be executed in each block\n"
                     "  Example:\n"
                     "    bcmd 0,2000,'set Pars* stream;parse IDN?'\n"
                     "      Executes the two commands 'set Pars* stream' and 'parse IDN?' in each\n"
                     "      block with 2 seconds waiting time before switching to next block.\n");
        return RESULT_OK;
    }
    const StringTokenizer words(joinWords(argc, argv));
    unsigned mode = 0;
    unsigned waitMs = 0;
    words.GetUnsigned(1, mode);
    words.GetUnsigned(2, waitMs);
    std::string list;
    if (!words.GetQuoted(3, list))
        list = words.At(3);
    consolePrint(">>>>>>>>>>>bcmd - block command execution\n");
    if (mode > 1)
    {
        consolePrintf(">>>>>>>>>>>bcmd unknown mode %u\n", mode);
        return RESULT_OK;
    }
    const std::vector<std::string> commands = splitCommands(list);
    const int32_t activeBlock = TraceShell::GetShellBlock();
    const std::string activeName = OSUtil::GetProcessName(activeBlock);
    bool first = true;
    for (const auto& entry : TraceServer::ListBlocks())
    {
        const int32_t block = blockOf(entry.first);
        if (mode == 0)
        {
            if (!first)
                OSUtil::Delay(waitMs);
            first = false;
            TraceShell::Execute("toff");
            consolePrintf(">>>>>>>>>>>switch to block %s (%s)\n", entry.second.c_str(), entry.first.c_str());
            TraceShell::SetShellBlock(block);
        }
        else if (block != activeBlock)
        {
            continue;
        }
        for (const std::string& command : commands)
            TraceShell::Execute(command.c_str());
    }
    if (mode == 0)
    {
        consolePrintf(">>>>>>>>>>>bcmd finished. switch back to block %s (0x%X)\n", activeName.c_str(),
                      static_cast<unsigned>(activeBlock));
        TraceShell::SetShellBlock(activeBlock);
    }
    return RESULT_OK;
}

void printBlockList()
{
    const int32_t activeBlock = TraceShell::GetShellBlock();
    consolePrint("  No | blockID    | name          \n");
    consolePrint("=====|============|======================================\n");
    unsigned number = 0;
    for (const auto& entry : TraceServer::ListBlocks())
    {
        ++number;
        consolePrintf(" %c%2u | %s | %s\n", blockOf(entry.first) == activeBlock ? '*' : ' ', number,
                      entry.first.c_str(), entry.second.c_str());
    }
    consolePrint("\n");
}

int blockShell(int argc, char** argv)
{
    if (argc == 2)
    {
        unsigned number = 0;
        const auto blocks = TraceServer::ListBlocks();
        if (StringTokenizer(argv[1]).GetUnsignedDec(0, number) && number >= 1 && number <= blocks.size())
        {
            const int32_t block = blockOf(blocks[number - 1].first);
            if (block != TraceShell::GetShellBlock())
            {
                TraceOutOff();
                TraceShell::SetShellBlock(block);
            }
            TraceServer::ClearShellFollowsFirstCore();
        }
    }
    printBlockList();
    return RESULT_OK;
}

int shellVersion(int, char**)
{
    consolePrint("1.0\n");
    return RESULT_OK;
}

int shellHelp(int, char**)
{
    TraceShell::PrintCommands();
    return RESULT_OK;
}
} // namespace

void RegisterShellWords()
{
    struct Word
    {
        const char* name;
        const char* usage;
        const char* help;
        TraceShell::CommandFunction function;
    };
    static const Word words[] = {
        {"ton", "ton", "trace on - switch-on the shell-trace process", &traceOn},
        {"toff", "toff", "trace off - switch-off the shell-trace process", &traceOff},
        {"tcfg", "tcfg  \"<cmd-string>\"", "trace config - send a configuration command to the trace server",
         &traceConfig},
        {"tps", "tps [-b]", "trace process list - ps equivalent (-b for block local)", &processList},
        {"list", "list [<scopeName>]", "list all trace-scopes matching the scopeName", &traceServerWord},
        {"set", "set <scopeName> <stream | flow | level <levNum> | var | block | data | int |all>",
         "set the specified bits for all scopes matching the scopeName", &traceServerWord},
        {"clear", "clear <scopeName> <stream | flow | level <levNum> | var | block | data | int |all>",
         "clear the specified bits for all scopes matching the scopeName", &traceServerWord},
        {"prefix", "prefix [process | block | time | ticks | file | line | all]",
         "configure the prefix for trace-output", &traceServerWord},
        {"store", "store", "store the trace configuration", &traceServerWord},
        {"restore", "restore", "restore the previously stored trace configuration", &traceServerWord},
        {"flist", "flist", "list all trace-functions", &traceServerWord},
        {"call", "call <trace-func call>", "call a trace-function", &traceServerWord},
        {"xcall", "xcall <processName> <trace-func call>",
         "execute a trace-function in the context of the specified process", &traceServerWord},
        {"ibuf", "ibuf", "read trace-int buffer", &traceServerWord},
        {"iwarn", "iwarn [0|1]", "enable/disable warnings for possible loss of traces by an interrupt",
         &traceServerWord},
        {"flood", "flood [1|0]", "switch traces to flood mode (=1) or to normal mode (=0)", &traceServerWord},
        {"treset", "treset", "reset all actual and stored trace settings", &traceServerWord},
        {"tbreset", "tbreset", "reset actual and stored trace settings of active block-shell", &traceServerWord},
        {"sleep", "sleep <timeInMS>", "sleep for the specified time in milli-seconds", &sleepWord},
        {"bcmd", "bcmd 0 <waitTimeInMS> <cmds>", "execute the ;-separated commands in each existing block shell",
         &blockCommand},
        {"bshell", "bshell [<BlockNumber>]", "show or set active block shell", &blockShell},
        {"bver", "bver", "show the shell version number", &shellVersion},
        {"help", "help", "print this help text", &shellHelp},
    };
    for (const Word& word : words)
        TraceShell::RegisterCommand(word.name, word.usage, word.help, word.function);
}
