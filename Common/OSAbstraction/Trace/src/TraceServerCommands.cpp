/*
 * Parses text commands for the trace server and carries them out. Execute echoes the command,
 * splits it into words, looks up the first word in commandTable and runs the handler; a handler
 * that returns false makes it answer that the command is unknown. Scope commands go through
 * Pattern and FlagChange to the masks of the calling block, function commands through the registry
 * to a TraceFunction, and slave commands to hooks installed through TraceServer. Some handlers run
 * further commands through Execute, so calls to it may be nested.
 */
#include "TraceServerCommands.h"

#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SigTraceFuncExecute.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceConfigStore.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceIntBuffer.h"
#include "TraceRegistry.h"
#include "TraceScope.h"
#include "TraceShell.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <strings.h>
#include <vector>

namespace
{
const char* const SEPARATOR_LINE = "------------------------------------------------------\n";
std::atomic<uint32_t> restoreWaitMs{TraceServerCommands::RESTORE_WAIT_MS};
constexpr size_t IBUF_PIECE = 256;

void answer(const std::string& text)
{
    TRACE_FORCE_STREAM(text);
}

// The pattern of "list", "set", "clear" and "flist": a trailing star makes it a prefix pattern; a
// missing pattern is the prefix pattern "*".
struct Pattern
{
    std::string text;
    bool prefix = true;

    explicit Pattern(const StringTokenizer& words, unsigned index = 1)
    {
        if (index >= words.Count())
            return;
        text = words.At(index);
        // Tra* becomes the prefix Tra, and a lone star becomes an empty text, which matches
        // everything.
        prefix = !text.empty() && text.back() == '*';
        if (prefix)
            text.pop_back();
    }

    bool matches(const std::string& name, unsigned number) const
    {
        // A number selects by position in the list, and it is compared as text, so 07 does not
        // select entry 7.
        if (text.empty() || text == std::to_string(number))
            return true;
        if (prefix)
            return name.size() >= text.size() && strncasecmp(name.c_str(), text.c_str(), text.size()) == 0;
        return strcasecmp(name.c_str(), text.c_str()) == 0;
    }
};

// updateMask applies clearBits before setBits, so a change can replace a group of bits such as the
// levels in one step.
struct FlagChange
{
    uint32_t clearBits;
    uint32_t setBits;
};

// The bits of one flag word of "set" or "clear" at words[index] (the index moves past the words used);
// false for an unknown word or a level above 3.
bool parseFlagWord(const StringTokenizer& words, unsigned& index, bool set, FlagChange& change)
{
    const std::string word = words.At(index++);
    if (word == "level")
    {
        unsigned level = 0;
        const bool hasNumber = index < words.Count() && words.GetUnsignedDec(index, level);
        if (index < words.Count())
            ++index;
        // Without a number, all level bits are cleared, for set as well as for clear.
        if (!hasNumber)
        {
            change = {TraceScope::LEVELS, 0};
            return true;
        }
        if (level > 3)
            return false;
        // Set turns on all levels up to the given one: 2 gives (1 << 2) - 1 = 3, the two lowest
        // bits, and 0 leaves none. Clear removes a single level: 2 gives 1 << 1 = 2, and 0 changes
        // nothing.
        if (set)
            change = {TraceScope::LEVELS, (1u << level) - 1};
        else
            change = {level == 0 ? 0u : 1u << (level - 1), 0};
        return true;
    }
    struct Word
    {
        const char* name;
        uint32_t clearBits;
        uint32_t setBits;
    };
    // For stream, printf and async the clear mask also covers the levels, so set starts them again
    // at level 1 and clear drops the levels with the flag.
    static const Word table[] = {
        {"flow", TraceScope::FLOW, TraceScope::FLOW},
        {"stream", TraceScope::STREAM | TraceScope::LEVELS, TraceScope::STREAM | TraceScope::LEVEL1},
        {"printf", TraceScope::STREAM | TraceScope::LEVELS, TraceScope::STREAM | TraceScope::LEVEL1},
        {"async", TraceScope::ASYNC | TraceScope::LEVELS, TraceScope::ASYNC | TraceScope::LEVEL1},
        {"var", TraceScope::VAR, TraceScope::VAR},
        {"block", TraceScope::BLOCK, TraceScope::BLOCK},
        {"data", TraceScope::DATA, TraceScope::DATA},
        {"int", TraceScope::INT, TraceScope::INT},
        {"all", TraceScope::ALL, TraceScope::ALL},
    };
    for (const Word& entry : table)
    {
        if (word == entry.name)
        {
            change = {entry.clearBits, set ? entry.setBits : 0};
            return true;
        }
    }
    return false;
}

// Numbers start at 1 and count every scope passed, matching or not, just as list does for the
// index it prints. A pattern without a star stops at its first match, so it changes one scope at
// most.
void applyToScopes(const std::vector<TraceScope*>& scopes, const Pattern& pattern, const FlagChange& change)
{
    unsigned number = 0;
    for (TraceScope* scope : scopes)
    {
        ++number;
        if (!pattern.matches(scope->getName(), number))
            continue;
        scope->updateMask(change.clearBits, change.setBits);
        if (!pattern.prefix)
            return;
    }
}

// Flag words take effect one by one: in set * flow xyz, flow is already set when xyz is rejected
// and false is returned.
bool changeFlags(const StringTokenizer& words, bool set)
{
    // Clear may come without flag words and then clears everything; set needs at least one.
    if (words.Count() < 2 || (set && words.Count() < 3))
        return false;
    // From here on, the registration of the first core block no longer moves the shell to that
    // block or turns its output on.
    TraceServer::ClearShellFollowsFirstCore();
    const Pattern pattern(words);
    const std::vector<TraceScope*> scopes = TraceRegistry::instance().getScopes();
    if (words.Count() < 3)
    {
        applyToScopes(scopes, pattern, {TraceScope::ALL, 0});
        return true;
    }
    unsigned index = 2;
    while (index < words.Count())
    {
        FlagChange change{};
        if (!parseFlagWord(words, index, set, change))
            return false;
        applyToScopes(scopes, pattern, change);
    }
    return true;
}

std::string templateText(const StringTokenizer& words)
{
    if (words.Count() < 2)
        return std::string();
    return std::string(" matching template '") + words.At(1) + "'";
}

bool listScopes(const StringTokenizer& words, const std::string&)
{
    uint32_t filter = TraceScope::ALL;
    if (words.Count() > 2)
    {
        static const std::map<std::string, uint32_t> filterWords = {
            {"stream", TraceScope::STREAM}, {"printf", TraceScope::STREAM}, {"flow", TraceScope::FLOW},
            {"level", TraceScope::LEVELS},  {"var", TraceScope::VAR},       {"block", TraceScope::BLOCK},
            {"data", TraceScope::DATA},     {"int", TraceScope::INT},       {"all", TraceScope::ALL},
        };
        // The filter limits which bits are shown, not which scopes are listed; unknown words add
        // nothing, so a filter of unknown words alone shows masks of 0.
        filter = 0;
        for (unsigned index = 2; index < words.Count(); ++index)
        {
            auto found = filterWords.find(words.At(index));
            if (found != filterWords.end())
                filter |= found->second;
        }
    }
    std::string text = "\n------------------------------------------------------\nList all trace-scopes";
    text += templateText(words);
    text += "\nindex name                       mask\n";
    text += SEPARATOR_LINE;
    const Pattern pattern(words);
    const bool flood = !TraceServer::GetBlockMode();
    const int32_t block = OSUtil::GetCurrentBlock();
    unsigned long number = 0;
    for (TraceScope* scope : TraceRegistry::instance().getScopes())
    {
        ++number;
        if (!pattern.matches(scope->getName(), static_cast<unsigned>(number)))
            continue;
        // Flood mode ignores the block masks, so the union of all blocks is shown; otherwise it is
        // the mask of the calling block.
        const uint32_t value = flood ? scope->getMask() : scope->getBlockMask(block);
        text += TraceFormat("%5lu %-26s 0x%08lX\n", number, scope->getName(), static_cast<unsigned long>(value & filter));
        if (!pattern.prefix)
            break;
    }
    text += SEPARATOR_LINE;
    answer(text);
    return true;
}

bool setFlags(const StringTokenizer& words, const std::string&)
{
    return changeFlags(words, true);
}

bool clearFlags(const StringTokenizer& words, const std::string&)
{
    return changeFlags(words, false);
}

bool setPrefix(const StringTokenizer& words, const std::string&)
{
    static const std::map<std::string, uint32_t> prefixWords = {
        {"time", TraceServer::PREFIX_TIME},   {"process", TraceServer::PREFIX_PROCESS},
        {"file", TraceServer::PREFIX_FILE},   {"line", TraceServer::PREFIX_LINE},
        {"ticks", TraceServer::PREFIX_TICKS}, {"block", TraceServer::PREFIX_BLOCK},
        {"all", TraceScope::ALL},
    };
    // Starting from 0 makes the command replace the old prefixes, and prefix alone switches them
    // off. An unknown word ends the command, but the words before it stay in effect.
    TraceServer::SetPrefixFlags(0);
    for (unsigned index = 1; index < words.Count(); ++index)
    {
        auto found = prefixWords.find(words.At(index));
        if (found == prefixWords.end())
            return false;
        TraceServer::SetPrefixFlags(TraceServer::GetPrefixFlags() | found->second);
    }
    return true;
}

const char* onOff(bool on)
{
    return on ? "ON" : "OFF";
}

bool floodMode(const StringTokenizer& words, const std::string&)
{
    // Flood mode is block mode turned round. The word 1 switches it on and every other word off;
    // without a word the state is just reported.
    if (words.Count() > 1)
        TraceServer::SetBlockMode(std::string(words.At(1)) != "1");
    answer(TraceFormat("\nTraceServer: flood mode is %s.\n", onOff(!TraceServer::GetBlockMode())));
    return true;
}

bool intWarning(const StringTokenizer& words, const std::string&)
{
    // Here 0 is the one word that switches off; every other word switches on.
    if (words.Count() > 1)
        TraceServer::SetIntWarning(std::string(words.At(1)) != "0");
    answer(TraceFormat("\nTraceServer: iwarn mode is %s.\n", onOff(TraceServer::GetIntWarning())));
    return true;
}

bool store(const StringTokenizer&, const std::string&)
{
    TraceConfigStore::Store();
    return true;
}

bool restore(const StringTokenizer&, const std::string&)
{
    // Prefixes, interrupt warning and the masks of the calling block are reset first, so that
    // their old settings are not mixed with the loaded ones. Flood mode is not touched by these
    // resets.
    TraceServerCommands::Execute("prefix");
    TraceServerCommands::Execute("iwarn 1");
    TraceServerCommands::Execute("clear * all");
    OSUtil::Delay(restoreWaitMs.load());
    TraceConfigStore::Load(TraceConfigStore::AT_RESTORE_COMMAND);
    answer("\nTraceServer: configuration restored.");
    return true;
}

bool resetBlock(const StringTokenizer&, const std::string&)
{
    // These three values are the ones ServerState starts with, so flood mode ends here too. They
    // belong to the whole server, while the clear below reaches just the calling block.
    TraceServer::SetIntWarning(true);
    TraceServer::SetPrefixFlags(0);
    TraceServer::SetBlockMode(true);
    TraceServerCommands::Execute("clear * all");
    TraceConfigStore::Remove();
    return true;
}

bool resetAll(const StringTokenizer&, const std::string&)
{
    // The calling block is reset directly, and the others by moving the shell to each in turn and
    // running the commands through it. The shell block is put back at the end, so an early exit
    // added to the loop would have to keep that step.
    TraceShell::Execute("toff");
    TraceServerCommands::Execute("tbreset");
    const int32_t shellBlock = TraceShell::GetShellBlock();
    for (const auto& entry : TraceServer::ListBlocks())
    {
        // ListBlocks gives ids as hexadecimal text; base 16 accepts the leading 0x, so 0x0000000A
        // becomes 10.
        const int32_t block = static_cast<int32_t>(std::strtoul(entry.first.c_str(), nullptr, 16));
        if (block == shellBlock)
            continue;
        TraceShell::SetShellBlock(block);
        TraceShell::Execute("toff");
        TraceShell::Execute("tbreset");
    }
    TraceShell::SetShellBlock(shellBlock);
    return true;
}

bool readIntBuffer(const StringTokenizer&, const std::string&)
{
    answer("\n------------------------------------------------------\nList trace-int buffer");
    const std::string text = TraceIntBuffer::instance().readOut();
    size_t position = 0;
    while (position < text.size())
    {
        size_t end = text.size();
        size_t next = text.size();
        // Pieces are cut at line ends so that no line is split. With lines of 20 characters
        // including the newline, the first newline at or after position 256 is at 259: characters
        // 0 to 258 are sent and the next piece starts at 260. If no line end follows, the rest
        // goes out whole.
        if (text.size() - position > IBUF_PIECE)
        {
            const size_t lineEnd = text.find('\n', position + IBUF_PIECE);
            if (lineEnd != std::string::npos)
            {
                end = lineEnd;
                next = lineEnd + 1;
            }
        }
        answer(text.substr(position, end - position));
        position = next;
    }
    answer(SEPARATOR_LINE);
    return true;
}

// Functions are numbered from 0, unlike scopes, and callFunction counts the same way, so a number
// shown here can be used with call.
bool listFunctions(const StringTokenizer& words, const std::string&)
{
    std::string text = "\n------------------------------------------------------\nList all trace-functions";
    text += templateText(words);
    text += "\nindex name\n";
    text += SEPARATOR_LINE;
    const Pattern pattern(words);
    unsigned number = 0;
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        if (pattern.matches(function->getUsage(), number))
        {
            text += TraceFormat("%5u %s\n", number, function->getUsage());
            if (!pattern.prefix)
                break;
        }
        ++number;
    }
    text += SEPARATOR_LINE;
    answer(text);
    return true;
}

bool callFunction(const StringTokenizer&, const std::string& command)
{
    const char* const separators = " (),";
    // The command is split again because parentheses and commas separate words here: call foo(1,
    // 2) gives call, foo, 1 and 2.
    const StringTokenizer words(command, separators);
    const std::string name = words.At(1);
    TraceFunction* chosen = nullptr;
    unsigned number = 0;
    // An empty name would match the start of every number and usage text: it names no function.
    if (!name.empty())
    {
        for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        {
            // The name may be the start of a function number or, ignoring case, of a usage text,
            // and the first function that fits is taken. With foo1 listed before foo2, fo calls
            // foo1.
            const std::string numberText = std::to_string(number++);
            if ((numberText.compare(0, name.size(), name) == 0 && numberText.size() >= name.size()) ||
                strncasecmp(function->getUsage(), name.c_str(), name.size()) == 0)
            {
                chosen = function;
                break;
            }
        }
    }
    if (chosen == nullptr)
    {
        answer(TraceFormat("Function not declared '%s'\n", name.c_str()));
        return false;
    }
    // Arguments start at the opening parenthesis: call foo(1, 2) passes 1 and 2, while call foo 1
    // passes none.
    const size_t open = command.find('(');
    StringTokenizer arguments(open == std::string::npos ? std::string() : command.substr(open), separators);
    const int result = chosen->call(arguments);
    if (result == TraceFunction::SUCCESS)
        answer(TraceFormat("Successfully executed '%s'\n", chosen->getUsage()));
    else if (result == TraceFunction::PARAMETER_ERROR)
        answer(TraceFormat("Parameter error when executing '%s'\n", chosen->getUsage()));
    else
        answer(std::string());
    // Only SUCCESS returns true, so after a parameter error or another result Execute adds its
    // answer for unknown commands.
    return result == TraceFunction::SUCCESS;
}

bool callInProcess(const StringTokenizer&, const std::string& command)
{
    const StringTokenizer words(command, " ");
    if (words.Count() < 2)
    {
        answer("Missing parameter for process name");
        return false;
    }
    int32_t pid = 0;
    if (!OSUtil::Hunt(words.At(1), 0, &pid, nullptr) || pid == 0)
    {
        answer("No process with this name found");
        return false;
    }
    answer("Process name found, triggered Function execution");
    const std::string callWord = words.At(2);
    // In xcall proc foo(1, 2) the function word is foo(1, and the text from there on gives call
    // foo(1, 2). Searching from the end passes over a process name equal to the function name.
    // Without a function word just the word call is sent.
    const size_t start = callWord.empty() ? command.size() : command.rfind(callWord);
    OSUtil::Send(new SigTraceFuncExecute("call " + command.substr(start)), pid);
    return true;
}

bool showHelp(const StringTokenizer&, const std::string&)
{
    answer("\n****************************************************************************\n\n"
           "Kernora Trace Tool Help\n\n"
           "call functionName( params )\n"
           "    Calls the function matched with functionName. For successfull execution,\n"
           "    functionName must be found in function declaration list which can listed\n"
           "    by flist command and parameters must fit to prototype.\n"
           "    functionName may also be replaced by the function number listed with command flist.\n\n"
           "flist [ none | * | partialName* | exactName ]\n"
           "    Return a list of all declared functions that match with the given argument.\n"
           "    Asterisk * is used as wildcard and using no argument is same as 'flist *'\n\n");
    answer("flood [ 1 | 0 ]\n"
           "    Query flood mode or switch flood mode on=1 or off=0\n\n"
           "help or ?\n"
           "    Shows this information\n\n"
           "ibuf\n"
           "    Read-out ring buffer for fast traces (TRACE_INT)\n\n"
           "iwarn [ 0 | 1 ]\n"
           "    Enable/disable warnings for possible loss of traces by an interrupt\n\n"
           "list [ none | * | partialName* | exactName ]\n"
           "    Return a list of all declared traces that match with the given argument.\n"
           "    Asterisk * is used as wildcard and using no argument is same as 'list *'\n\n");
    answer("prefix [ process | time | ticks | file | line | block | all ]\n"
           "    Allows to define which prefixes are added to trace output\n\n"
           "restore\n"
           "    Restores the previously stored trace settings\n\n"
           "set / clear [ * | partialName* | exactName ]\n"
           "            [ all | stream | async | flow | level <levNum> | var | block | data | int ]\n"
           "    Sets / clears the given flags in the second agument at all traces that match with\n"
           "    pattern given as first argument\n"
           "    exactName may also be replaced by the scope number listed with command list.\n\n"
           "store\n"
           "    Stores the current trace settings over power cycle\n\n");
    answer("tbreset\n"
           "    reset actual and stored trace settings of active block-shell\n\n"
           "treset\n"
           "    reset all actual and stored trace-settings\n\n"
           "xcall processName functionName( params )\n"
           "    Calls the function matched with functionName in the context of process defined\n"
           "    by processName. For successfull execution, functionName must be found in\n"
           "    function declaration list which can listed by flist command and parameters must\n"
           "    fit to prototype.\n"
           "    functionName may also be replaced by the function number listed with command flist.\n\n"
           "****************************************************************************\n\n");
    return true;
}

template <std::atomic<TraceServer::SlaveListHook> TraceServerCommands::SlaveHooks::*Hook>
bool callSlaveListHook(const StringTokenizer&, const std::string&)
{
    // Loaded once, so that the pointer tested is also the pointer called, even if the hook is
    // changed in between.
    TraceServer::SlaveListHook hook = (TraceServerCommands::Hooks().*Hook).load();
    if (hook == nullptr)
        return false;
    hook();
    return true;
}

bool slaveScope(const StringTokenizer& words, int fallback)
{
    TraceServer::SlaveScopeHook hook = TraceServerCommands::Hooks().scope.load();
    if (hook == nullptr)
        return false;
    // A missing scope is answered here, and true is returned so that Execute does not add its own
    // unknown-command answer.
    if (words.Count() < 2)
    {
        answer("invalid parameter: scope\n");
        return true;
    }
    int value = fallback;
    // The first of words 2 to 4 that is a number becomes the value: in sset 7 level 2 that is word
    // 3, so the hook gets 7 and 2. Without one, the value is 1 for sset and 0 for sclear.
    for (unsigned index = 2; index <= 4; ++index)
    {
        int number = 0;
        if (words.GetInt(index, number))
        {
            value = number;
            break;
        }
    }
    hook(words.At(1), value);
    return true;
}

bool slaveSet(const StringTokenizer& words, const std::string&)
{
    return slaveScope(words, 1);
}

bool slaveClear(const StringTokenizer& words, const std::string&)
{
    return slaveScope(words, 0);
}

bool slaveCall(const StringTokenizer& words, const std::string&)
{
    TraceServer::SlaveCallHook hook = TraceServerCommands::Hooks().call.load();
    if (hook == nullptr)
        return false;
    int function = 0;
    if (!words.GetInt(1, function))
    {
        answer("invalid parameter: funcId\n");
        return true;
    }
    int parameters[3] = {0, 0, 0};
    // Up to three parameters are read in order, and reading ends at the first word that is missing
    // or no number: scall 5 1 2 3 calls the hook with 5, 1, 2 and 3.
    for (unsigned index = 0; index < 3; ++index)
        if (!words.GetInt(index + 2, parameters[index]))
            break;
    hook(function, parameters[0], parameters[1], parameters[2]);
    return true;
}

// Handlers get both the words and the raw command, since call and xcall split the text by their
// own separators.
typedef bool (*CommandHandler)(const StringTokenizer& words, const std::string& command);

const std::map<std::string, CommandHandler>& commandTable()
{
    static const std::map<std::string, CommandHandler> table = {
        {"list", &listScopes},
        {"set", &setFlags},
        {"clear", &clearFlags},
        {"prefix", &setPrefix},
        {"flood", &floodMode},
        {"iwarn", &intWarning},
        {"store", &store},
        {"restore", &restore},
        {"tbreset", &resetBlock},
        {"treset", &resetAll},
        {"ibuf", &readIntBuffer},
        {"flist", &listFunctions},
        {"call", &callFunction},
        {"xcall", &callInProcess},
        {"help", &showHelp},
        {"?", &showHelp},
        {"slist", &callSlaveListHook<&TraceServerCommands::SlaveHooks::scopeList>},
        {"sflist", &callSlaveListHook<&TraceServerCommands::SlaveHooks::functionList>},
        {"sstore", &callSlaveListHook<&TraceServerCommands::SlaveHooks::store>},
        {"sset", &slaveSet},
        {"sclear", &slaveClear},
        {"scall", &slaveCall},
    };
    return table;
}
} // namespace

TraceServerCommands::SlaveHooks& TraceServerCommands::Hooks()
{
    static SlaveHooks hooks;
    return hooks;
}

void TraceServerCommands::SetRestoreWait(uint32_t milliseconds)
{
    restoreWaitMs = milliseconds;
}

void TraceServerCommands::Execute(const std::string& command)
{
    answer("\nCOMMAND TraceServer: " + command + "\n==============================================");
    const StringTokenizer words(command);
    // An empty command looks up the empty name, which is not in the table, and so ends in the
    // unknown-command answer.
    const auto found = commandTable().find(words.Count() > 0 ? words.At(0) : "");
    if (found == commandTable().end() || !found->second(words, command))
        answer("TraceServer: received unknown command - " + command);
}
