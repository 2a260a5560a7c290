/*
 * Keeps instructions due at given run times, one chronology per upper-case mnemonic, and tells the
 * chronologies when a time is reached. Signals arrive in sigHandler, whose handlers share
 * currentTime, runStartMs and pendingLoads. The next due time is armed by sending a
 * StumblingBlockSig to the switch; when one arrives, the following time is armed and the
 * chronologies act. An insert goes through the storage before it enters its chronology. The init
 * phases must run in order: parser and storage, commands, line allocation, then loading. Times
 * count hundredths of a second, and INFINITE marks HOME values or no time reached.
 */
#include "TimeTable.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "ChronologicalOrder.h"
#include "ChronologySig.h"
#include "DiagCounter.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LibraryForm.h"
#include "ListSignal.h"
#include "ModifyInfoEventAgent.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "ParameterHandlerSignals.h"
#include "ParElem.h"
#include "Parser.h"
#include "ParserSignal.h"
#include "RegistrationAnswerSignal.h"
#include "RunTimerNotificationSignal.h"
#include "SignalHandle.h"
#include "StoreTTLineNVSignal.h"
#include "StumblingSignals.h"
#include "StumblingSwitch.h"
#include "SyncSignal.h"
#include "TextHelper.h"
#include "TimePatternSig.h"
#include "TimeTableATSyntaxBuilder.h"
#include "TimeTableSignals.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TTStorage.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{
TraceScope tableScope("TimeTable");
TraceScope dumpScope("TimeTableDump");

// No entry may have this time: HOME values sit at it, firstTime and nextTime yield it when nothing
// is due, and currentTime holds it while no point has been reached.
constexpr uint32_t INFINITE = TimePatternSig::INFINITE;
// chronologyFor passes this to a new command chronology, and the 3 below to a new parameter
// chronology.
constexpr uint32_t COMMAND_SAMPLING_POINTS = 1;
constexpr uint32_t PARAMETER_SAMPLING_POINTS = 3;
// The narrowest line: it holds the compressed forms of the time-table-able instructions. A longer form
// is refused, never cut.
constexpr int32_t MIN_LINE_WIDTH = 64;

// Codes for a refused command; 0 means success. 302 answers a line the storage did not take or
// write, 303 a form or time that cannot be used, 304 a lookup without a result, and 310 a command
// that may not be an entry.
constexpr int32_t REPLY_FULL = 302;
constexpr int32_t REPLY_BAD_SYNTAX = 303;
constexpr int32_t REPLY_NO_ENTRY = 304;
constexpr int32_t REPLY_NOT_TIME_TABLE_ABLE = 310;

constexpr int32_t LISTING_TIME_TABLE = 2;

// The 9000 tokens are the "AT:" forms, which handleAtCommand rewrites; the others are what the
// parser gives for the rows of COMMANDS. A new command needs a token here, a row there and a case
// in handleCommand.
enum Token : int32_t
{
    TOKEN_AT_SET = 9000,
    TOKEN_AT_QUERY = 9001,
    TOKEN_AT_DELETE = 9002,
    TOKEN_AT = COMMAND_TOKEN_OFFSET + 11300,
    TOKEN_DUMP = COMMAND_TOKEN_OFFSET + 11301,
    TOKEN_DELETE = COMMAND_TOKEN_OFFSET + 11302,
    TOKEN_QUERY = COMMAND_TOKEN_OFFSET + 11303,
    TOKEN_ATBLD = COMMAND_TOKEN_OFFSET + 11304,
    TOKEN_RELOAD = COMMAND_TOKEN_OFFSET + 11305,
    TOKEN_NV_DUMP = COMMAND_TOKEN_OFFSET + 11306,
};

// The "AT" row alone names the parameter handler, so handleParserAnswer forwards a parsed set and
// waits for it to come back, while deletes and queries are carried out by the table itself.
const SyntaxTableEntry COMMANDS[] = {
    {"AT <inout:Fixed2_0_MAX><inout:instr>", TOKEN_AT, "ParameterHandler", nullptr, 0x10},
    {"~TT:DUMP [<inout:int>]", TOKEN_DUMP, "TimeTable", nullptr, 0x400},
    {"AT:DEL [[<inout:Fixed2_0_MAX>]<inout:str>]", TOKEN_DELETE, "TimeTable", nullptr, 0x10},
    {"AT? <inout:Fixed2_0_MAX><inout:str>", TOKEN_QUERY, "TimeTable", nullptr, 0x1},
    {"~TT:ATBLD <inout:instr>", TOKEN_ATBLD, "TimeTable", nullptr, 0x400},
    {"~TT:RELD", TOKEN_RELOAD, "TimeTable", nullptr, 0x400},
    {"~TT:NVDP", TOKEN_NV_DUMP, "TimeTable", nullptr, 0x400},
};

// One map for the whole process, from block number to the pid of that block's table. Several
// threads can reach it, so the mutex is held for each access.
struct TableMap
{
    Mutex mutex;
    BlockMap<int32_t> pids GUARDED_BY(mutex);
};

TableMap& tables()
{
    // Made on the first call; the language guards this initialisation against two threads calling
    // at once.
    static TableMap map;
    return map;
}


// The caller owns the copy and has to free it or hand it on, as completeInsert does to a
// chronology and homeEntryText to the template.
TotabSignal* cloneOf(const TotabSignal& instruction)
{
    return static_cast<TotabSignal*>(const_cast<TotabSignal&>(instruction).clone());
}

// An entry has its time in argument 0 and its instruction in argument 1. The result is null when
// argument 1 is missing or of another type, and is only borrowed: the entry keeps the instruction
// until takeInstr.
TotabSignal* nestedOf(TotabSignal& entry)
{
    return entry.hasArg(1) && entry.argType(1) == ParElem::TYPE_INSTR ? entry.getInstr(1, 0) : nullptr;
}

// Code 0 gives ack 1, any other code ack 0. The command leaves with ReturnToSender, so the caller
// must not touch it afterwards.
void answer(TotabSignal* command, int32_t code)
{
    command->setReplyCode(code);
    command->setAck(code == 0 ? 1 : 0);
    command->ReturnToSender();
}

// The pure-mode line of an entry: "AT ", the seconds, "," and the quoted instruction.
std::string entryLine(uint32_t time, const TotabSignal& instruction)
{
    return TimeTableATSyntaxBuilder::entryLine(time, TimeTableATSyntaxBuilder::instructionText(instruction));
}

// The line that has the Parser build the template of the HOME entries: an entry at the HOME time.
const char TEMPLATE_LINE[] = "~TT:ATBLD \"AT 42949672.00,'~TT:DUMP'\"";

// An entry as traces show it: "AT ", the seconds, the quoted instruction and its completion sync.
std::string entryText(TotabSignal& entry)
{
    const TotabSignal* instruction = nestedOf(entry);
    if (instruction == nullptr)
        return "Empty instruction";
    const uint32_t time = static_cast<uint32_t>(entry.getFixedPoint(0, 0).getRaw64At(2));
    const SyncSignal* sync = entry.getSyncSignal();
    // A time of 1205 prints as "12.05", the %02u keeping the zero. The largest 32-bit time,
    // "42949672.95", needs 11 characters and the terminator, which fits.
    char seconds[16];
    (void)std::snprintf(seconds, sizeof seconds, "%u.%02u", time / 100, time % 100);
    return std::string("AT ") + seconds + " '" + TimeTableATSyntaxBuilder::instructionText(*instruction) +
           "' Sync: " + std::to_string(sync != nullptr ? sync->getSyncNumber() : 0);
}
}  // namespace

// The switch is started here, but the table learns its pid only in init phase 1, so nothing can be
// armed before that.
TimeTable::TimeTable(uint8_t counterFlag)
    : AppProcess("TimeTable", PRIORITY, STACK_SIZE, 1), currentTime(INFINITE), counterFlag(counterFlag),
      commands(GetPid()), stumblingSwitch(std::make_unique<StumblingSwitch>())
{
    stumblingSwitch->Start();
}

TimeTable::~TimeTable()
{
    // The table's thread ends before the members go; the switch's kill wakes its receive.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    stumblingSwitch.reset();
    // Enables that never met their HOME value are owned by this list as raw pointers, so they are
    // freed by hand.
    for (EnableChronologySig* enable : pendingEnables)
        enable->free();
}

// Publishes the table's pid for the current block, where getPidOfBlock finds it. A block that is
// already present is overwritten, so the table that started last is the one found.
void TimeTable::onThreadStart()
{
    AppProcess::onThreadStart();
    TableMap& map = tables();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (map.pids.Contains(block))
        map.pids.Set(block, GetPid());
    else
        map.pids.Insert(block, GetPid());
}

// Releases what the run of the thread built up and withdraws the pid. The block has to be
// registered still, or this panics. The pending enables are left to the destructor.
void TimeTable::onThreadEnd()
{
    AppProcess::onThreadEnd();
    chronologies.clear();
    if (atTemplate != nullptr)
        atTemplate->free();
    atTemplate = nullptr;
    storage.reset();
    runCounter.reset();
    TableMap& map = tables();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (map.pids.Contains(block))
        map.pids.Remove(block);
    else
        PANIC("Block not found");
}

// Uses no member, just the shared map. The result is -1 when no table is registered for the
// caller's block.
int32_t TimeTable::getPidOfBlock()
{
    TableMap& map = tables();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return map.pids.Contains(block) ? map.pids.Get(block) : -1;
}

// The first cast that succeeds picks the handler, and a signal no branch knows goes to
// handleSystemSignal. The signal belongs to the table here, so a new branch has to free it, return
// it, forward it or keep it.
void TimeTable::sigHandler(SigBase* signal)
{
    if (auto* block = signalCast<StumblingBlockSig>(signal))
        handleBlock(block);
    else if (auto* pattern = signalCast<TimePatternSig>(signal))
    {
        TRACE_PRINTF(tableScope, 1, "TTBL :TimePatternSig returned (PID %x)", static_cast<unsigned>(signal->getSender()));
        // A returned pattern may still carry a completion sync. It is taken off and sent before
        // the pattern is freed, so that it does not get lost with it.
        if (SyncSignal* sync = pattern->takeSyncSignalIfAny())
        {
            TRACE_PRINTF(tableScope, 1, ".... : send now also sync %d", static_cast<int>(sync->getSyncNumber()));
            sync->Send(0);
        }
        pattern->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* insert = signalCast<InsertPointInTimeSig>(signal))
        handleInsert(insert);
    else if (auto* home = signalCast<InsertNewHomeValueSig>(signal))
        handleNewHome(home);
    else if (auto* parsed = signalCast<ParserSignal>(signal))
        handleParserAnswer(parsed);
    else if (auto* start = signalCast<RunTimerRunStartSignal>(signal))
        handleRunStart(start);
    else if (auto* stop = signalCast<RunTimerRunStopSignal>(signal))
        handleRunStop(stop);
    else if (auto* kill = signalCast<KillTimeTable>(signal))
    {
        TRACE_PRINTF(tableScope, 1, "TTBL : Kill whole TimeTable");
        killKeepHome();
        // killKeepHome ends in stopTable, so currentTime is INFINITE here and the chronologies are
        // stumbled at the HOME values' time.
        stumbledAt(currentTime);
        reportChange(kill->getCuId());
        kill->free();
    }
    else if (auto* list = signalCast<ListSignal>(signal))
        handleList(list);
    else if (auto* loaded = signalCast<LoadTTLineNVSignal>(signal))
    {
        // An empty line leaves nothing to send and is counted off at once; any other line is
        // counted when its instruction comes back to handleReloaded. A line missed by both would
        // keep pendingLoads above zero and the table unarmed.
        const std::string line = storage != nullptr ? storage->lineLoaded(*loaded) : std::string();
        if (line.empty())
            releasePendingLoad();
        else
        {
            // Answered, so that every reloaded line counts once whatever its owner says.
            auto* instruction = new InstructionSignal(line);
            instruction->setOccupyCheck(0);
            OSUtil::Send(instruction, loaded->getSender());
        }
        loaded->free();
    }
    else if (auto* stored = signalCast<StoreTTLineNVSignal>(signal))
        handleStored(stored);
    else if (auto* reloaded = signalCast<InstructionSignal>(signal))
        handleReloaded(reloaded);
    else if (signalCast<RegistrationAnswerSignal>(signal) != nullptr)
        signal->free();
    else if (auto* spread = signalCast<SpreadParametersAroundSig>(signal))
        handleSpread(spread);
    else if (auto* define = signalCast<DefineMaxTTEntriesSig>(signal))
    {
        // Takes effect at the next allocate, in init phase 4; nothing is resized here.
        maxEntries = define->getMaxEntries();
        define->free();
    }
    else if (auto* enable = signalCast<EnableChronologySig>(signal))
        handleEnable(enable);
    else if (auto* query = signalCast<QueryChronologySizeSig>(signal))
        handleSizeQuery(query);
    else
        handleSystemSignal(signal);
}

void TimeTable::DefaultAbortHandler(AbortSignal* signal)
{
    const char* phase = signalCast<AbortBegin>(signal) != nullptr ? "BEGIN" : signalCast<AbortEnd>(signal) != nullptr ? "END" : "DONE";
    TRACE_PRINTF(tableScope, 1, "TTBL : ABORT TimeTable (reason %u) %s!", static_cast<unsigned>(signal->getReason()), phase);
    // Entries, chronologies and the armed point stay for the next run.
    if (signalCast<AbortBegin>(signal) != nullptr)
        currentTime = INFINITE;
    AppProcess::DefaultAbortHandler(signal);
}

// Later phases lean on earlier ones: phase 4 uses the storage and switchPid from phase 1, and
// phase 6 loads once phase 4 has allocated the lines. The base handler gets the signal last, when
// the phase's own work is done.
void TimeTable::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        parserPid = signal->getPid("Parser", true);
        switchPid = signal->getPid("StumblingSwitch", true);
        storage = std::make_unique<TTStorage>();
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
        // Sent after the syntax list is registered, because the line uses the table's own
        // ~TT:ATBLD form. It has no parent signal, and by that handleParserAnswer tells it from an
        // "AT:" command.
        OSUtil::Send(new ParserSignal(TEMPLATE_LINE), parserPid);
        break;
    case 2:
        runCounter = std::make_unique<DiagCounter>("CRUN", counterFlag, 0);
        (void)commands.registerAll();
        break;
    case 4:
    {
        storage->setNvEnabled(true);
        // The largest need wins: 40 from the parser and 120 from the parameter handler give 120,
        // while 40 and 50 give the minimum of 64.
        const int32_t width =
            std::max({MIN_LINE_WIDTH, Parser::getMaxAtSize(), ParameterHandler::getTimeTableNvSize()});
        TRACE_PRINTF(tableScope, 1, "TTBL : allocating TT");
        // The table is emptied before the lines are allocated, so no chronology keeps an entry
        // from before the allocation.
        killWhole();
        storage->allocate(static_cast<uint16_t>(width), maxEntries);
        break;
    }
    case 6:
        load();
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

// Gives the time in argument 0 as a count of hundredths: 12.5 seconds become 1250. Argument 0 has
// to be there and hold a fixed-point number.
uint32_t TimeTable::entryTime(TotabSignal& entry)
{
    return static_cast<uint32_t>(entry.getFixedPoint(0, 0).getRaw64At(2));
}

// Ignores case, because chronologyFor stores its keys in upper case. The result is null for an
// unknown name; otherwise the map keeps ownership.
ChronologicalOrder* TimeTable::findChronology(const std::string& mnemonic) const
{
    auto found = chronologies.find(ToUpper(mnemonic));
    return found == chronologies.end() ? nullptr : found->second.get();
}

// Finds or makes the chronology of a mnemonic. The parameter flag counts only on creation: an
// existing chronology is returned as it is, whatever the flag says. The reference ends when
// killWhole or onThreadEnd clears the map.
ChronologicalOrder& TimeTable::chronologyFor(const std::string& mnemonic, bool parameter, bool& created)
{
    const std::string key = ToUpper(mnemonic);
    auto found = chronologies.find(key);
    created = found == chronologies.end();
    if (!created)
        return *found->second;
    TRACE_PRINTF(tableScope, 1, ".... add new chronology for '%s'", key.c_str());
    std::unique_ptr<ChronologicalOrder> made =
        parameter ? std::make_unique<ChronologicalOrder>(PARAMETER_SAMPLING_POINTS)
                  : std::make_unique<InstructionChronologicalOrder>(COMMAND_SAMPLING_POINTS);
    return *chronologies.emplace(key, std::move(made)).first->second;
}

// Takes both commands meant for the table and commands that come back to it, such as a forwarded
// "AT" or the reply to an entry's instruction. It owns the command, so each case has to answer,
// return, free or pass it on.
void TimeTable::handleCommand(TotabSignal* command)
{
    switch (command->getToken())
    {
    case TOKEN_AT_SET:
    case TOKEN_AT_QUERY:
    case TOKEN_AT_DELETE:
        handleAtCommand(command);
        return;
    case TOKEN_AT:
    {
        // The "AT" form of an "AT:" command, back from the parameter handler.
        auto* initiating = command->getParentSignal();
        (void)command->releaseParentSignal(GetPid());
        // Without a parent no "AT:" command is waiting, so there is nobody to answer.
        if (initiating == nullptr)
        {
            command->free();
            return;
        }
        // A set is answered with the entry in the "AT:" form.
        const std::string head = initiating->getMnemonic();
        const TotabSignal* nested = nestedOf(*command);
        // Text is added only after a success and only if the entry still holds its instruction. A
        // mnemonic that ends in '?' marks a query, which gets just the code and the ack here.
        if (command->getReplyCode() == 0 && nested != nullptr && (head.empty() || head.back() != '?'))
        {
            initiating->setOutStr(
                "%s", TimeTableATSyntaxBuilder::classicToAt(entryLine(entryTime(*command), *nested)).c_str());
            initiating->setRawReply(true);
        }
        initiating->setReplyCode(command->getReplyCode());
        initiating->setAck(command->getReplyCode() == 0 ? 1 : 0);
        // Freed only now, because the entry text and the reply code above were read from it.
        command->free();
        initiating->ReturnToSender();
        return;
    }
    case TOKEN_DUMP:
        dumpTable(command->hasArg(0) ? command->getInt(0, 0) : 0, nullptr);
        answer(command, 0);
        return;
    case TOKEN_DELETE:
        answer(command, deleteEntries(*command));
        return;
    case TOKEN_QUERY:
        answer(command, queryEntry(*command));
        return;
    case TOKEN_ATBLD:
        command->ReturnToSender();
        return;
    case TOKEN_RELOAD:
        TRACE_PRINTF(tableScope, 1, "TTBL : reloading now the TTBL");
        killWhole();
        load();
        TRACE_PRINTF(tableScope, 1, ".... TT reloaded : YES, 0");
        answer(command, 0);
        return;
    case TOKEN_NV_DUMP:
        TRACE_FORCE_STREAM(".... TITA : NV-RAM dump:\n" << (storage != nullptr ? storage->dumpLines() : std::string()));
        answer(command, 0);
        return;
    default:
        // The reply to an entry's instruction bears the entry's mnemonic, and that has a
        // chronology. Freeing it here keeps it from being answered with 303 like an unknown
        // command.
        if (findChronology(command->getMnemonic()) != nullptr)
        {
            TRACE_PRINTF(tableScope, 1, ".... : its a reply of a TT entry");
            command->free();
            return;
        }
        TRACE_PRINTF(tableScope, 1, ".... : its a unknown command");
        answer(command, REPLY_BAD_SYNTAX);
        return;
    }
}

// Rewrites an "AT:" command into the "AT" form and sends it to the parser. Unless the rewriting
// fails, the command stays unanswered until handleParserAnswer gets the result.
void TimeTable::handleAtCommand(TotabSignal* command)
{
    std::string text;
    command->appendReplyText(text);
    // The '?' can stand in the instruction or in the mnemonic; either one makes it a query, and
    // atToClassic has to be told which form to build.
    const bool isQuery = command->getInstruction().find('?') != std::string::npos ||
                         std::string(command->getMnemonic()).find('?') != std::string::npos;
    const std::string line = TimeTableATSyntaxBuilder::atToClassic(text, isQuery);
    if (line == TimeTableATSyntaxBuilder::BAD_SYNTAX)
    {
        answer(command, REPLY_BAD_SYNTAX);
        return;
    }
    // The command travels as the parent of the request, so the parser's answer brings it back and
    // the table needs no list of open commands.
    auto* request = new ParserSignal(line);
    (void)request->setParentSignal(command, GetPid());
    OSUtil::Send(request, parserPid);
}

// An answer without a parent can only supply the HOME template. One with a parent leads to a
// refusal, a forwarded command or an answer given right here, and the initiating command must be
// passed on or answered on each of these paths.
void TimeTable::handleParserAnswer(ParserSignal* answerSignal)
{
    // The handle frees the answer on every return below; the parsed command outlives it because
    // takeTotab takes it out.
    SignalHandle<ParserSignal> owned(answerSignal);
    auto* initiating = static_cast<TotabSignal*>(answerSignal->getParentSignal());
    (void)answerSignal->releaseParentSignal(GetPid());
    if (initiating == nullptr)
    {
        if (answerSignal->count() == 1 && !answerSignal->hasFailed() && answerSignal->getTotab(0) != nullptr &&
            answerSignal->getTotab(0)->getToken() == TOKEN_ATBLD)
            keepTemplate(answerSignal->takeTotab(0), answerSignal->getLine());
        return;
    }
    if (answerSignal->count() != 1 || answerSignal->hasFailed() || answerSignal->getTotab(0) == nullptr)
    {
        // The "AT" form did not parse: the controller still gets its answer.
        answer(initiating, REPLY_BAD_SYNTAX);
        return;
    }
    TotabSignal* parsed = answerSignal->takeTotab(0);
    TRACE_PRINTF(tableScope, 1, "TTBL : let process '%s' by 0x%x", answerSignal->getLine().c_str(),
                 static_cast<unsigned>(parsed->getAddressee()));
    // The origin is copied over, so that deleteEntries reports its change under the initiating
    // command's cuId and a forwarded command still shows where it came from.
    parsed->setCuId(initiating->getCuId());
    if (initiating->isFromCommandUnit())
        parsed->setOriginCommandUnit();
    // This is the way of an "AT" set. The initiating command goes along as the parent and is
    // answered by the TOKEN_AT case of handleCommand when the parsed one returns.
    if (parsed->getAddressee() != GetPid())
    {
        (void)parsed->setParentSignal(initiating, GetPid());
        parsed->Send(parsed->getAddressee());
        return;
    }
    // Stays in force for a command that is addressed to the table but is neither a delete nor a
    // query.
    int32_t code = REPLY_BAD_SYNTAX;
    if (parsed->getToken() == TOKEN_DELETE)
        code = deleteEntries(*parsed);
    else if (parsed->getToken() == TOKEN_QUERY)
    {
        const uint32_t time = entryTime(*parsed);
        const TotabSignal* found = findEntry(parsed->getStr(1, 0), time);
        code = found != nullptr ? 0 : REPLY_NO_ENTRY;
        if (found != nullptr)
        {
            // The text goes into the initiating command, since the parsed one is freed below
            // without being returned.
            initiating->setOutStr("%s", TimeTableATSyntaxBuilder::classicToAt(entryLine(time, *found)).c_str());
            initiating->setRawReply(true);
        }
    }
    parsed->free();
    answer(initiating, code);
}

// "built" is the ~TT:ATBLD command, and its argument 0 is the wanted "AT" entry. The handle frees
// the outer command, while the entry taken out of it replaces any earlier template.
void TimeTable::keepTemplate(TotabSignal* built, const std::string& line)
{
    SignalHandle<TotabSignal> owned(built);
    TRACE_PRINTF(tableScope, 1, "TTBL : save AT-Home '%s'", line.c_str());
    if (!built->hasArg(0) || built->argType(0) != ParElem::TYPE_INSTR)
        return;
    TotabSignal* entry = built->takeInstr(0, 0);
    if (entry == nullptr)
        return;
    // The template keeps the entry's time; each HOME entry brings its own instruction.
    if (nestedOf(*entry) != nullptr)
        entry->takeInstr(1, 0)->free();
    if (atTemplate != nullptr)
        atTemplate->free();
    atTemplate = entry;
}

// Puts a copy of the HOME instruction into the template, prints the result, then takes the copy
// out and frees it, so the template is empty again for the next call. A copy that the template
// refuses is still owned here and freed. Until the parser has answered there is no template and
// the text is "Empty instruction".
std::string TimeTable::homeEntryText(const TotabSignal& home)
{
    if (atTemplate == nullptr)
        return "Empty instruction";
    TotabSignal* instruction = cloneOf(home);
    if (!atTemplate->setInstr(instruction, 1, 0))
    {
        instruction->free();
        return "Empty instruction";
    }
    const std::string text = entryText(*atTemplate);
    atTemplate->takeInstr(1, 0)->free();
    return text;
}

// Decides whether an entry may enter the table. A refused insert goes back at once, one whose line
// is stored goes on to completeInsert, and a pending one waits for handleStored. An insert without
// a nested instruction is returned with its reply code untouched.
void TimeTable::handleInsert(InsertPointInTimeSig* insert)
{
    TotabSignal* command = insert->getCommand();
    TotabSignal* instruction = command != nullptr ? nestedOf(*command) : nullptr;
    if (instruction == nullptr)
    {
        insert->ReturnToSender();
        return;
    }
    const uint32_t time = entryTime(*command);
    TRACE_PRINTF(tableScope, 1, "TTBL : try to insertPointInTime '%s'", entryLine(time, *instruction).c_str());
    int32_t refusal = 0;
    // INFINITE is the HOME values' time: an entry there would never act nor show.
    if (time >= INFINITE || entryLine(time, *instruction).empty())
        refusal = REPLY_BAD_SYNTAX;
    else if (insert->isCommandOnly() && !commands.isValid(static_cast<uint32_t>(instruction->getToken())))
        refusal = REPLY_NOT_TIME_TABLE_ABLE;
    else
    {
        const bool fromAtForm = command->getParentSignal() != nullptr;
        // Without a storage the entry counts as stored and lives in memory only.
        const TTStorage::Store stored = storage != nullptr
                                            ? storage->storeEntry(time, *command, fromAtForm, parserPid, insert)
                                            : TTStorage::Store::DONE;
        // The insert now waits with the storage; handleStored gets it back as the parent of the
        // StoreTTLineNVSignal. It must not be returned or changed here.
        if (stored == TTStorage::Store::PENDING)
            return;
        if (stored == TTStorage::Store::DONE)
        {
            completeInsert(insert);
            return;
        }
        refusal = REPLY_FULL;
    }
    command->setReplyCode(refusal);
    command->setAck(0);
    insert->ReturnToSender();
}

// Second half of a pending insert. The line is written even if no insert is attached, and the
// chronology gets the entry only after a successful write, so a failed one leaves no entry in
// memory. The insert is detached first because the signal that carried it is freed before the
// insert is answered.
void TimeTable::handleStored(StoreTTLineNVSignal* stored)
{
    auto* insert = signalCast<InsertPointInTimeSig>(stored->getParentSignal());
    (void)stored->releaseParentSignal(GetPid());
    const bool written = storage != nullptr && storage->writeLine(*stored);
    stored->free();
    if (insert == nullptr)
        return;
    if (written)
    {
        completeInsert(insert);
        return;
    }
    insert->getCommand()->setReplyCode(REPLY_FULL);
    insert->getCommand()->setAck(0);
    insert->ReturnToSender();
}

// Expects an insert that has passed handleInsert, so the nested instruction exists and the time is
// below INFINITE. The chronology gets copies, since the insert goes back to its sender with the
// originals.
void TimeTable::completeInsert(InsertPointInTimeSig* insert)
{
    TotabSignal* command = insert->getCommand();
    TotabSignal* instruction = nestedOf(*command);
    const uint32_t time = entryTime(*command);
    const bool parameter = !insert->isCommandOnly();
    bool created = false;
    ChronologicalOrder& chronology = chronologyFor(instruction->getMnemonic(), parameter, created);
    chronology.setPointInTime(time, cloneOf(*instruction));
    TRACE_PRINTF(tableScope, 1, "...+ pit=%s, new=%d", instruction->getInstruction().c_str(), created ? 1 : 0);
    if (parameter)
    {
        chronology.setDistributeAtRunEnd(insert->getDistributeAtRunEnd());
        if (TotabSignal* home = insert->getHome())
        {
            chronology.setHome(cloneOf(*home));
            TRACE_PRINTF(tableScope, 1, "...+ home=%s, new=0", homeEntryText(*home).c_str());
            // Comes after setHome, because handleEnable finds the chronology by the token of its
            // HOME value.
            takePendingEnable(home->getToken());
        }
    }
    command->setReplyCode(0);
    command->setAck(1);
    reportChange(command->getCuId());
    // While stored lines are being loaded, arming and acting wait; releasePendingLoad does both
    // once for the whole table instead of after each line.
    if (pendingLoads == 0)
    {
        armNext();
        // A new parameter point concerns its own chronology alone, whereas a new command entry has
        // the whole table checked for the current time.
        if (parameter)
            chronology.stumbledAt(currentTime, time);
        else
            stumbledAt(currentTime);
    }
    if (parameter)
        sendChronology(chronology);
    // Comes last, because the command and the HOME value used above belong to the insert.
    insert->ReturnToSender();
}

void TimeTable::handleNewHome(InsertNewHomeValueSig* signal)
{
    TotabSignal* home = signal->takeHome();
    if (home != nullptr)
    {
        const std::string text = homeEntryText(*home);
        TRACE_PRINTF(tableScope, 1, "TTBL :InsertNewHomeValueSig '%s'", text.c_str());
        bool created = false;
        ChronologicalOrder& chronology = chronologyFor(home->getMnemonic(), true, created);
        // Sync and token are read before setHome, which hands the HOME value over to the
        // chronology. The sync is not left on the value but goes to homeChanged.
        SyncSignal* sync = home->takeSyncSignalIfAny();
        const int32_t token = home->getToken();
        chronology.setDistributeAtRunEnd(signal->getDistributeAtRunEnd());
        chronology.setHome(home);
        takePendingEnable(token);
        TRACE_PRINTF(tableScope, 1, "TTBL :homeChanged current time=%u : %s", currentTime, text.c_str());
        chronology.homeChanged(currentTime, sync);
        sendChronology(chronology);
    }
    signal->free();
}

void TimeTable::handleBlock(StumblingBlockSig* block)
{
    const uint32_t time = block->getTime();
    block->free();
    currentTime = time;
    const uint32_t next = nextTime(time);
    TRACE_PRINTF(tableScope, 1, "TTBL :StumblingStoneSig time=%u", time);
    TRACE_PRINTF(tableScope, 1, ".... next point in time=%u", next);
    // The next point is armed before the chronologies act, so the time they take does not hold up
    // the arming. With nothing left to come, INFINITE is sent.
    OSUtil::Send(new StumblingBlockSig(next), switchPid);
    stumbledAt(time);
}

void TimeTable::handleRunStart(RunTimerRunStartSignal* start)
{
    // A value other than 0 marks a run as going on; armNext and sendChronology test for it.
    // currentTime stays as it is until a block arrives.
    runStartMs = start->getStartTicks();
    if (runCounter != nullptr)
        runCounter->add(1);
    TRACE_PRINTF(tableScope, 1, "TTBL :StartRun anaID=%d, batchID=%d", static_cast<int>(start->getAnalysisId()),
                 static_cast<int>(start->getBatchId()));
    start->free();
}

void TimeTable::handleRunStop(RunTimerRunStopSignal* stop)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : stop TT ...");
    TRACE_PRINTF(tableScope, 1, ".... : runID=%d, anaID=%d, batchID=%d", static_cast<int>(stop->getRunId()),
                 static_cast<int>(stop->getAnalysisId()), static_cast<int>(stop->getBatchId()));
    // Puts currentTime back to INFINITE and arms the first point again, ready for the next run.
    stopTable();
    runStartMs = 0;
    for (auto& [mnemonic, chronology] : chronologies)
        if (chronology->distributesAtRunEnd() && chronology->getHome() != nullptr)
        {
            TRACE_PRINTF(tableScope, 1, "TTBL : run did end, distribute '%s' now", mnemonic.c_str());
            // INFINITE is the HOME values' time, hence the test above that there is such a value.
            chronology->stumbledAt(INFINITE);
        }
    stop->free();
}

void TimeTable::handleList(ListSignal* list)
{
    TRACE_PRINTF(tableScope, 1, "TTBL :ListSignal");
    if (list->getListingId() == LISTING_TIME_TABLE)
    {
        list->addLine("TT");
        dumpTable(0, list);
    }
    else
        list->addLine("UNKNOWN");
    // The subscription is made whichever listing was asked for; reportChange later goes through
    // the same agent. It has to come before the return, which gives the list away.
    if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
        agent->subscribe(ModifyInfoEventAgent::TIME_TABLE, list->getCuId());
    list->ReturnToSender();
}

// A refused line is traced but still counted, because the loading ends only when pendingLoads
// reaches zero.
void TimeTable::handleReloaded(InstructionSignal* reloaded)
{
    if (reloaded->getReplyCode() != 0)
        TRACE_FORCE_STREAM("TTBL : reloaded entry '" << reloaded->getInstruction() << "' refused with "
                                                     << reloaded->getReplyCode());
    reloaded->free();
    releasePendingLoad();
}

// Sets the run-end flag name by name. An unknown name is traced and the remaining names are still
// handled.
void TimeTable::handleSpread(SpreadParametersAroundSig* spread)
{
    for (const std::string& name : spread->getNames())
    {
        const char* flag = spread->getRunFlag() ? "DO" : "don't";
        if (ChronologicalOrder* chronology = findChronology(name))
        {
            chronology->setDistributeAtRunEnd(spread->getRunFlag());
            TRACE_PRINTF(tableScope, 1, "TTBL %s distribute '%s' at end of RUN", flag, name.c_str());
            sendChronology(*chronology);
        }
        else
            TRACE_PRINTF(tableScope, 1, "TTBL %s can't distribute '%s', because it's a unknown parameter", flag,
                         name.c_str());
    }
    spread->free();
}

// Owns the signal: it is freed when a HOME value with its token is found, and otherwise waits in
// pendingEnables until such a value is set. Only a change from off to on sends the chronology;
// enabling it again sends nothing.
void TimeTable::handleEnable(EnableChronologySig* enable)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : ChronologySig %s", enable->getEnable() ? "enable" : "disable");
    for (auto& [mnemonic, chronology] : chronologies)
        if (chronology->getHome() != nullptr && chronology->homeToken() == enable->getToken())
        {
            const bool wasOn = chronology->isChronologySigEnabled();
            chronology->setEnableChronologySig(enable->getEnable());
            if (!wasOn && enable->getEnable())
            {
                TRACE_PRINTF(tableScope, 1,
                             "TTBL : send out of Chronology-Signal, because change from disable to enable.");
                sendChronology(*chronology);
            }
            enable->free();
            return;
        }
    pendingEnables.push_back(enable);
}

void TimeTable::takePendingEnable(int32_t token)
{
    auto kept = std::find_if(pendingEnables.begin(), pendingEnables.end(),
                             [token](const EnableChronologySig* each) { return each->getToken() == token; });
    if (kept == pendingEnables.end())
        return;
    EnableChronologySig* enable = *kept;
    // Removed from the list before handleEnable runs, since that may append the signal again and
    // would make the iterator invalid.
    pendingEnables.erase(kept);
    handleEnable(enable);
}

void TimeTable::handleSizeQuery(QueryChronologySizeSig* query)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : QueryChronologySizeSig %s", query->getMnemonic().c_str());
    auto found = chronologies.find(query->getMnemonic());
    if (found != chronologies.end())
    {
        query->setSize(static_cast<int32_t>(found->second->totalSize()));
        query->setReplyCode(0);
    }
    else
        query->setReplyCode(REPLY_NO_ENTRY);
    query->ReturnToSender();
}

// A name with a time deletes one entry, a name alone clears its chronology, and no argument clears
// the table; HOME values stay in each case. For example, 12.50 with a name calls killLine with
// 1250.
int32_t TimeTable::deleteEntries(TotabSignal& command)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : Kill TTBL current time : %u", currentTime);
    const bool timed = command.hasArg(0) && command.argType(0) != ParElem::TYPE_STR;
    std::string name;
    // The name is argument 1 behind a time and can be argument 0 without one, so both places are
    // checked.
    for (uint32_t index = 0; index < 2; ++index)
        if (command.hasArg(index) && command.argType(index) == ParElem::TYPE_STR)
            name = command.getStr(index, 0);
    // Only killLine can change this: clearing a name that has no chronology still counts as a
    // success.
    int32_t code = 0;
    if (!name.empty() && timed)
        code = killLine(ToUpper(name), entryTime(command));
    else if (!name.empty())
        killAllFor(ToUpper(name));
    else
        killKeepHome();
    stumbledAt(currentTime);
    reportChange(command.getCuId());
    return code;
}

// INFINITE is turned away so that a HOME value is not reported as an entry. The chronology keeps
// ownership of the result.
const TotabSignal* TimeTable::findEntry(const std::string& name, uint32_t time) const
{
    const ChronologicalOrder* chronology = findChronology(name);
    return chronology != nullptr && time != INFINITE ? chronology->getPointInTime(time) : nullptr;
}

int32_t TimeTable::queryEntry(TotabSignal& command)
{
    const TotabSignal* found = findEntry(command.getStr(1, 0), entryTime(command));
    if (found == nullptr)
        return REPLY_NO_ENTRY;
    // The answer reads like the entry: its time and its instruction.
    (void)command.setStr(TimeTableATSyntaxBuilder::instructionText(*found).c_str(), 1, 0);
    return 0;
}

// 304 means that the mnemonic has no chronology; once there is one, the answer is 0.
int32_t TimeTable::killLine(const std::string& name, uint32_t time)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : Kill line for '%s' / %u sec", name.c_str(), time);
    ChronologicalOrder* chronology = findChronology(name);
    if (chronology == nullptr)
        return REPLY_NO_ENTRY;
    (void)storage->deleteLine(name, time);
    // The HOME value is no entry: it stays.
    if (time != INFINITE)
        chronology->killAt(time);
    sendChronology(*chronology);
    return 0;
}

void TimeTable::killAllFor(const std::string& name)
{
    TRACE_PRINTF(tableScope, 1, "TTBL : Kill all for '%s'", name.c_str());
    ChronologicalOrder* chronology = findChronology(name);
    if (chronology == nullptr)
        return;
    TRACE_PRINTF(tableScope, 1, "TTBL : kill all the entry for '%s'", name.c_str());
    // clearKeepHome returns the times it removed, and each of them has a stored line to delete.
    for (uint32_t time : chronology->clearKeepHome())
        (void)storage->deleteLine(name, time);
    sendChronology(*chronology);
}

void TimeTable::killKeepHome()
{
    TRACE_PRINTF(tableScope, 1, "TTBL : Kill whole table");
    TRACE_PRINTF(tableScope, 1, "TTBL : kill the TT (but keep the HOME-Values)");
    if (storage != nullptr)
        (void)storage->deleteAllLines();
    for (auto& [mnemonic, chronology] : chronologies)
    {
        (void)chronology->clearKeepHome();
        sendChronology(*chronology);
    }
    // Comes after the loop, so that firstTime picks the point to arm from the cleared
    // chronologies.
    stopTable();
}

// Unlike killKeepHome this drops the chronologies themselves, and with them their HOME values and
// their enable and run-end flags.
void TimeTable::killWhole()
{
    TRACE_PRINTF(tableScope, 1, "TTBL : kill the whole TT");
    stopTable();
    if (storage != nullptr)
        (void)storage->deleteAllLines();
    chronologies.clear();
}

// Goes back to the state before the first point. runStartMs is not touched, so a run that is going
// on still counts as one.
void TimeTable::stopTable()
{
    TRACE_PRINTF(tableScope, 1, "TTBL : stop TT current time=%u", currentTime);
    currentTime = INFINITE;
    OSUtil::Send(new StumblingBlockSig(firstTime()), switchPid);
}

void TimeTable::load()
{
    TRACE_PRINTF(tableScope, 1, "TTBL : loading now the TTBL");
    // Counts the lines that still have to come back through releasePendingLoad; completeInsert
    // holds back the arming while it is above zero.
    pendingLoads = storage != nullptr ? storage->loadLines(parserPid) : 0;
}

// Three loaded lines count 3, 2, 1, 0, and only the last step arms the table, lets it act and
// sends the chronologies. A call while the count is already 0 is ignored, so it cannot drop below
// zero.
void TimeTable::releasePendingLoad()
{
    if (pendingLoads == 0)
        return;
    if (--pendingLoads != 0)
        return;
    armNext();
    stumbledAt(currentTime);
    for (auto& [mnemonic, chronology] : chronologies)
        sendChronology(*chronology);
}

// During a run the search goes on from currentTime, so 1250 asks for nextTime(1250). INFINITE
// there means that no point was reached yet, and the search begins at 0. Outside a run the first
// point of the table is armed.
void TimeTable::armNext()
{
    uint32_t next = 0;
    if (runStartMs != 0)
    {
        next = nextTime(currentTime == INFINITE ? 0 : currentTime);
        TRACE_PRINTF(tableScope, 1, "....+ start time %u -> next point in time=%u", currentTime, next);
    }
    else
    {
        next = firstTime();
        TRACE_PRINTF(tableScope, 1, "...+ set stumling block=%u", next);
    }
    OSUtil::Send(new StumblingBlockSig(next), switchPid);
}

// Hands the time to every chronology, due or not, and leaves it to them what to do. INFINITE is a
// valid argument.
void TimeTable::stumbledAt(uint32_t time)
{
    TRACE_PRINTF(tableScope, 1, "TTBL :stumbledAt %u sec check now all ALL! TT is %s empty", time,
                 chronologies.empty() ? "" : "NOT");
    for (auto& [mnemonic, chronology] : chronologies)
        chronology->stumbledAt(time);
}

// Takes the smallest of the chronologies' first points: 500 and 1250 give 500. An empty table
// gives INFINITE.
uint32_t TimeTable::firstTime() const
{
    uint32_t first = INFINITE;
    for (const auto& [mnemonic, chronology] : chronologies)
        first = std::min(first, chronology->firstPointInTime());
    TRACE_PRINTF(tableScope, 2, "TTBL :first time = %u", first);
    return first;
}

// Works like firstTime, but asks each chronology for its next point from the given time; answers
// of 900 and 1500 give 900.
uint32_t TimeTable::nextTime(uint32_t time) const
{
    uint32_t next = INFINITE;
    for (const auto& [mnemonic, chronology] : chronologies)
        next = std::min(next, chronology->nextPointInTime(time));
    TRACE_PRINTF(tableScope, 2, "TTBL :next time = %u", next);
    return next;
}

uint32_t TimeTable::tableLength() const
{
    uint32_t length = 0;
    for (const auto& [mnemonic, chronology] : chronologies)
        length += chronology->totalSize();
    TRACE_PRINTF(tableScope, 2, "TTBL :length = %u", length);
    return length;
}

// Sends nothing unless the chronology is enabled and has a HOME value, so callers need not check
// either.
void TimeTable::sendChronology(ChronologicalOrder& chronology)
{
    TotabSignal* home = chronology.getHome();
    if (!chronology.isChronologySigEnabled() || home == nullptr)
        return;
    auto* signal = new ChronologySig(chronology);
    if (runStartMs != 0)
    {
        // The run time now, rounded up to the next hundredth.
        const uint64_t extra = (OSUtil::GetMsTicks64() - runStartMs + 10) / 10;
        TRACE_PRINTF(tableScope, 1, ".... : add extra point @%llu = '%s'", static_cast<unsigned long long>(extra),
                     home->getInstruction().c_str());
        // With 1234 ms since the start, extra is (1234 + 10) / 10 = 124, and the point lies at
        // 1.24 s. An exact 1230 ms gives 124 too, so the point comes after the present moment and
        // never falls on it.
        signal->addPoint(static_cast<double>(extra) / 100.0, home);
    }
    signal->sendToOwner();
}

// Does nothing when no agent is found.
void TimeTable::reportChange(int32_t cuId) const
{
    if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
        agent->reportChange(ModifyInfoEventAgent::TIME_TABLE, cuId);
}

// Mode 0 shows entries that the storage marks as deprecated in the "AT:" form and the others in
// the "AT" form; mode 1 uses the "AT" form throughout. Any other mode leaves the lines empty.
// Without a list the output goes to the trace only.
void TimeTable::dumpTable(int32_t mode, ListSignal* list)
{
    TRACE_PRINTF(dumpScope, 1, ".... :output as '%s'-Syntax", mode == 0 ? "mixed" : "pure KERNORA");
    TRACE_PRINTF(dumpScope, 1, "TTBL :dump size of TT=%u", tableLength());
    // Holds borrowed pointers to the map's keys and the chronologies' instructions, so the
    // chronologies must not change until the dump is done.
    struct Entry
    {
        uint32_t time;
        const std::string* mnemonic;
        const TotabSignal* instruction;
    };
    std::vector<Entry> entries;
    for (const auto& [mnemonic, chronology] : chronologies)
        for (const auto& [time, instruction] : chronology->entries())
            if (time != INFINITE)
                entries.push_back({time, &mnemonic, instruction});
    // Equal times keep the chronologies' order, ascending upper-case mnemonics.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    TRACE_PRINTF(dumpScope, 1, ".... :dumped size of TT=%u", static_cast<unsigned>(entries.size()));
    TRACE_PRINTF(dumpScope, 1, "@ TTAB :dump (total) size of TT=%u", static_cast<unsigned>(entries.size()));
    int added = 0;
    for (const Entry& entry : entries)
    {
        std::string line;
        bool deprecated = false;
        if (mode == 0 || mode == 1)
        {
            line = entryLine(entry.time, *entry.instruction);
            deprecated = mode == 0 && storage != nullptr && storage->isDeprecated(*entry.mnemonic, entry.time);
            if (deprecated)
                line = TimeTableATSyntaxBuilder::classicToAt(line);
        }
        TRACE_PRINTF(dumpScope, 1, "%s '%s' syntax", line.c_str(), deprecated ? "DEPRECATED" : "KERNORA");
        // "added" counts the lines put into the list and stays 0 for a dump to the trace alone.
        if (list != nullptr)
        {
            list->addLine(line);
            ++added;
        }
    }
    TRACE_PRINTF(dumpScope, 1, "@ TTAB :dump # of entries = %d", added);
}
