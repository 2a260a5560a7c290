/*
 * Runs the Parser process of a block and lets code of the same block reach it. The constructor
 * publishes a record of pid and table pointers under the block number, and the static getters look
 * it up there. Other code registers ranges and commands by sending signals to that pid; sigHandler
 * hands each signal to the handler that fills the range, command or occupy table. Start-up runs in
 * phases: generic ranges, own commands, then sorting and the occupy summary, which need the
 * commands already collected. The tables belong to the Parser; the record only points at them, so
 * it is withdrawn before they go.
 */
#include "Parser.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CmdTable.h"
#include "CompressTotabSignal.h"
#include "CuEventSignal.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OccupyTable.h"
#include "ParElem.h"
#include "ParserGenericRanges.h"
#include "ParserSignal.h"
#include "RangeDefSignal.h"
#include "RangeTable.h"
#include "RegistrationAnswerSignal.h"
#include "RegistrationSignal.h"
#include "SignalHandle.h"
#include "SyntaxParser.h"
#include "TextHelper.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "UncompressTotabSignal.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

// What other processes find of the Parser of their block. Written by the Parser (construction,
// destruction, start-up phase 3, the output-format commands) and read by every thread: the pointers are
// fixed while the record is published, the two settings are atomics.
struct ParserBlockRecord
{
    // The same -1 that getPid answers for a block without a Parser.
    int32_t pid = -1;
    std::string* lastErrors = nullptr;
    CmdTable* cmdTable = nullptr;
    RangeTable* rangeTable = nullptr;
    OccupyTable* occupyTable = nullptr;
    std::atomic<bool> hexOutput{false};
    // Stays -1 until phase 3 stores a value. A command without a fixed size also yields -1, so a
    // reader cannot tell the two apart.
    std::atomic<int32_t> maxAtSize{-1};
};

namespace
{
TraceScope initScope("ParserSigInit");
TraceScope showGenTypesScope("ParserShowGenTypes");
TraceScope registrationScope("ParserSigRegistration");
TraceScope regInstructionsScope("ParserRegInstructions");
TraceScope rangeDefScope("ParserSigRangeDef");
TraceScope regTypesScope("ParserRegTypes");
TraceScope closeCuScope("ParserSigCloseCu");

// The published records by block, under recordsLock.
std::mutex recordsLock;
// Built on first use, so it is ready however early the first Parser is constructed. Callers hold
// recordsLock for as long as they use the map.
BlockMap<ParserBlockRecord*>& records()
{
    static BlockMap<ParserBlockRecord*> map;
    return map;
}

// The record of the calling block, or none. The caller holds recordsLock.
ParserBlockRecord* currentRecord()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    BlockMap<ParserBlockRecord*>& map = records();
    return map.Contains(block) ? map.Get(block) : nullptr;
}

// The syntax parser's reports go into the registration errors of the calling block's Parser.
void reportError(const char* text)
{
    // The lock covers the append as well as the lookup, so the record cannot be withdrawn in
    // between. std::mutex is not recursive: whoever calls this must not hold recordsLock already.
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* record = currentRecord();
    if (record != nullptr && record->lastErrors != nullptr)
        *record->lastErrors += std::string(text) + "\n";
}

// Registrations of code below the Parser reach the Parser of the caller's block; refused without one.
bool registerForCodeBelow(uint32_t rowCount, const SyntaxTableEntry* rows)
{
    // Checked first because registerSyntaxList does not check the pid itself and would address
    // every row to -1.
    if (Parser::getPid() == -1)
        return false;
    Parser::registerSyntaxList(rowCount, rows);
    return true;
}

// The Parser serves the registrations of code below it and decides how integers are written.
struct ParserRegistrar
{
    // Runs during static initialization of the one object below; no Parser has to exist for the
    // hooks to be installed.
    ParserRegistrar()
    {
        CommandRegistrar::Install(&registerForCodeBelow);
        ParElem::setHexPredicate(&Parser::isHexOutput);
    }
} parserRegistrar;

// The generic rows defined on a fresh range table, once per program, and whether each row was defined:
// every parser starts from the same rows and takes a copy.
struct GenericRanges
{
    RangeTable table;
    // Parallel to the rows of ParserGenericRanges: element i is the result for row i, and
    // registerGenericRanges reads it by that index.
    std::vector<bool> defined;
};

const GenericRanges& genericRanges()
{
    // A local static is initialized once even when several Parser threads arrive together; the
    // later ones wait and then share the finished table read-only.
    static const GenericRanges ranges = [] {
        GenericRanges made;
        uint32_t count = 0;
        const RangeTableRow* rows = ParserGenericRanges(count);
        for (uint32_t i = 0; i < count; ++i)
            made.defined.push_back(made.table.defineRanges(rows[i].name, rows[i].baseType, rows[i].definition));
        return made;
    }();
    return ranges;
}

std::string hexOf(uint64_t value)
{
    // 64 bits give at most 16 hex digits, so the buffer has room to spare. There is no prefix and
    // no padding: 255 becomes "ff".
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}
}  // namespace

Parser::Parser()
    : AppProcess("Parser", 25, 8000, 1), cmdTable(std::make_unique<CmdTable>()),
      rangeTable(std::make_unique<RangeTable>()), syntaxParser(std::make_unique<SyntaxParser>(&reportError)),
      occupyTable(std::make_unique<OccupyTable>()), record(std::make_unique<ParserBlockRecord>())
{
    // The record is filled completely before Insert makes it visible, so a reader never finds it
    // half set.
    record->pid = GetPid();
    record->lastErrors = &lastErrors;
    record->cmdTable = cmdTable.get();
    record->rangeTable = rangeTable.get();
    record->occupyTable = occupyTable.get();
    {
        std::lock_guard<std::mutex> guard(recordsLock);
        // Filed under the block of the Parser's own pid, not the calling block, since the
        // constructing thread may belong to another block.
        records().Insert(OSUtil::GetBlockOfPid(GetPid()), record.get());
    }
    lastErrors.clear();
}

Parser::~Parser()
{
    // The thread ends before the tables go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
    // Taken only after the thread has ended. Its handlers take this lock too, so waiting for the
    // thread while holding it could block both for good.
    std::lock_guard<std::mutex> guard(recordsLock);
    BlockMap<ParserBlockRecord*>& map = records();
    // The slot is found by the record it holds rather than by block number, so an entry that
    // belongs to another Parser stays untouched.
    for (int slot = 0; slot < BlockMap<ParserBlockRecord*>::SLOT_COUNT; ++slot)
        if (map.SlotAt(slot).value == record.get())
        {
            map.SlotAt(slot).block = BlockMap<ParserBlockRecord*>::FREE_BLOCK;
            map.SlotAt(slot).value = nullptr;
        }
}

// ---- functions for other processes --------------------------------------------------------------------

int32_t Parser::getPid()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr ? found->pid : -1;
}

// The lock is released on return, so the pointer is usable only while the Parser of this block
// exists. The two table getters below follow the same rule.
CmdTable* Parser::getCommandTable()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr ? found->cmdTable : nullptr;
}

RangeTable* Parser::getRangeTable()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr ? found->rangeTable : nullptr;
}

OccupyTable* Parser::getOccupyTable()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr ? found->occupyTable : nullptr;
}

// The lock protects finding the record, not the setting: setHexOutput stores without it, which the
// atomic allows. Without a Parser the answer is false.
bool Parser::isHexOutput()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr && found->hexOutput.load();
}

int32_t Parser::getMaxAtSize()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    ParserBlockRecord* found = currentRecord();
    return found != nullptr ? found->maxAtSize.load() : -1;
}

// Only sends: when this returns, the rows may still be waiting in the Parser's queue. A failure
// therefore shows up in handleRegistration, not here.
void Parser::registerSyntaxList(uint32_t rowCount, const SyntaxTableEntry* rows)
{
    const int32_t parser = getPid();
    for (uint32_t i = 0; i < rowCount; ++i)
    {
        const SyntaxTableEntry& row = rows[i];
        // A row with a handler is a direct command and its owner name is not passed on; a row
        // without one must name the process that receives the command.
        auto* signal = row.handler != nullptr
                           ? new RegistrationSignal(row.syntax, row.occupyClassMask, row.token, row.handler)
                           : new RegistrationSignal(row.syntax, row.occupyClassMask, row.ownerProcessName, row.token);
        OSUtil::Send(signal, parser);
    }
}

// handleRegistration parses a syntax against the range table as it stands at that moment, so send
// the ranges a command uses before the command itself.
void Parser::registerRangeList(uint32_t rowCount, const RangeTableRow* rows)
{
    const int32_t parser = getPid();
    for (uint32_t i = 0; i < rowCount; ++i)
        OSUtil::Send(new RangeDefSignal(rows[i].name, rows[i].baseType, rows[i].definition), parser);
}

// The constructor taking just a pid makes the signal a de-registration, which sigHandler
// recognizes by isDeregistration.
void Parser::deregister(int32_t pid)
{
    OSUtil::Send(new RegistrationSignal(pid), getPid());
}

// ---- the process --------------------------------------------------------------------------------------

void Parser::sigHandler(SigBase* signal)
{
    // The first matching cast takes the signal, and the chosen handler then owns it: it frees it,
    // sends it back or passes it on. Nothing here may touch the signal afterwards.
    if (auto* instruction = signalCast<InstructionSignal>(signal))
        handleInstructionSignal(instruction);
    else if (auto* totab = signalCast<TotabSignal>(signal))
        handleTotabAck(totab);
    else if (auto* parserSignal = signalCast<ParserSignal>(signal))
        handleParserSignal(parserSignal);
    else if (auto* registration = signalCast<RegistrationSignal>(signal))
    {
        if (registration->isDeregistration())
            handleDeregistration(registration);
        else
            handleRegistration(registration);
    }
    else if (auto* rangeDef = signalCast<RangeDefSignal>(signal))
        handleRangeDef(rangeDef);
    else if (auto* cuEvent = signalCast<CuEventSignal>(signal))
        handleCuEvent(cuEvent);
    else if (auto* event = signalCast<EventSignal>(signal))
        handleEvent(event);
    else if (auto* compress = signalCast<CompressTotabSignal>(signal))
        handleCompress(compress);
    else if (auto* uncompress = signalCast<UncompressTotabSignal>(signal))
        handleUncompress(uncompress);
    else
        handleSystemSignal(signal);
}

// The phases build on each other: phase 2 registers commands once the generic ranges exist, and
// phase 3 closes the collection.
void Parser::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // registerGenericRanges sets the state to 2, so a repeated phase 1 does not define the
        // rows a second time.
        if (state == 0)
            registerGenericRanges();
        break;
    case 2:
        registerOwnCommands();
        break;
    case 3:
    {
        commandCount = cmdTable->sort();
        sorted = true;
        {
            std::lock_guard<std::mutex> guard(recordsLock);
            // Makes the maximum collected by updateMaxAtSize visible to getMaxAtSize.
            record->maxAtSize.store(maxAtSize);
        }
        // Comes after sort because the summary is built from the command table in its final order.
        occupyTable->buildSummary(*cmdTable);
        state = 2;
        break;
    }
    default:
        break;
    }
    // Comes last and for every phase, unknown ones included, so the tables of this phase are
    // complete before the base class gets the signal.
    AppProcess::DefaultInitHandler(signal);
}

void Parser::registerGenericRanges()
{
    answerText.reserve(1001);
    errorText.reserve(1001);
    state = 2;
    uint32_t count = 0;
    const RangeTableRow* rows = ParserGenericRanges(count);
    if (TRACE_BLOCK_ENABLED(showGenTypesScope))
    {
        TRACE_STREAM(showGenTypesScope, 1, "PASR: init listing genTypes -------------------");
        TRACE_STREAM(showGenTypesScope, 1, "PASR: ---- ------------------------------------");
        for (uint32_t i = 0; i < count; ++i)
            TRACE_PRINTF(showGenTypesScope, 1, "PASR: ----   %02u %s %d %s", static_cast<unsigned>(i), rows[i].name,
                         rows[i].baseType, rows[i].definition);
        TRACE_STREAM(showGenTypesScope, 1, "PASR: ---- ------------------------------------");
    }
    // A table that no definition has reached yet takes the generic ranges whole.
    const GenericRanges& generic = genericRanges();
    // A RangeDefSignal handled before phase 1 has already put entries into the table, and
    // assigning the generic table would wipe them out. In that case the rows are added one by one
    // instead.
    const bool whole = !rangesDefined;
    if (whole)
        *rangeTable = generic.table;
    rangesDefined = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RangeTableRow& row = rows[i];
        TRACE_STREAM(initScope, 1,
                     "PASR: init range def (name " << row.name << " base " << row.baseType << " str " << row.definition);
        // For a copied table the result recorded when the shared table was built counts; otherwise
        // the row is defined here and now.
        if (whole ? generic.defined[i] : rangeTable->defineRanges(row.name, row.baseType, row.definition))
            TRACE_STREAM(initScope, 1, "PASR: ---- rangeDefParser ok, registered");
        else
        {
            TRACE_STREAM(initScope, 1, "PASR: FAIL rangeDefParser ERROR, no registration");
            PANIC("Parser: range registration should always succeed!");
        }
    }
}

// Turns one registration into a command table entry: find the owner, parse the syntax, add the
// entry, then derive its fixed size.
void Parser::handleRegistration(RegistrationSignal* signal)
{
    SignalHandle<RegistrationSignal> owned(signal);
    TRACE_STREAM(registrationScope, 1,
                 "PASR: recv RegistrationSignal '" << signal->getSyntax() << "'(tok:" << signal->getToken()
                                                   << "/proc:" << signal->getOwnerProcessName() << "/dHand:0x"
                                                   << hexOf(reinterpret_cast<uintptr_t>(signal->getHandler()))
                                                   << "/ocpyClass:0x" << hexOf(signal->getOccupyClassMask()));
    const std::string& ownerName = signal->getOwnerProcessName();
    // Stays 0 for a direct handler, which runs inside the Parser and needs no owner process.
    int32_t owner = 0;
    if (!ownerName.empty())
    {
        // The Parser's own commands take its pid directly, without a search by name.
        if (ownerName == "Parser")
            owner = GetPid();
        else if (!OSUtil::Hunt(ownerName.c_str(), 0, &owner, nullptr))
        {
            owner = 0;
            TRACE_STREAM(regInstructionsScope, 1, "Parser: FAIL hunt for process failed in handleRegistration");
            const std::string text = "Parser: registration for unknown process '" + ownerName + "'";
            PANIC(text.c_str());
        }
    }
    else if (signal->getHandler() == nullptr)
    {
        TRACE_STREAM(regInstructionsScope, 1, "Parser: FAIL No valid process nor valid directHandler found");
        PANIC("Parser: registration. No valid process nor valid directHandler found.");
    }
    signal->setOwnerPid(owner);

    std::unique_ptr<CmdTableEntry> entry = syntaxParser->parseSyntax(*signal, *rangeTable);
    if (entry == nullptr)
    {
        const std::string text = "error: registration failed: " + signal->getSyntax();
        reportError(text.c_str());
        TRACE_STREAM(regInstructionsScope, 1, "PASR: FAIL synParser ERROR, no registration - error: " << text);
        const std::string panicText = "Parser: registration failed: " + signal->getSyntax();
        PANIC(panicText.c_str());
        return;
    }
    TRACE_STREAM(regInstructionsScope, 1, "PASR: ---- synParser ok, registered");
    entry->syntaxText = signal->getSyntax();
    // Taken before add, which receives the unique_ptr itself and may empty it; the steps below
    // still need the entry.
    CmdTableEntry* added = entry.get();
    if (!cmdTable->add(entry))
    {
        TRACE_STREAM(regInstructionsScope, 1, "PASR: ---- insertion in command table FAILED. ");
        const std::string panicText = "Parser: insertion in command table failed: " + signal->getSyntax();
        PANIC(panicText.c_str());
        return;
    }
    occupyTable->registerCommand(signal->getOccupyClassMask(), added);
    // The width is measured on an empty copy of the argument template. A command without arguments
    // has no template and counts as width 0.
    const std::unique_ptr<ParElem> copy =
        added->argTemplate != nullptr ? added->argTemplate->emptyCopy() : std::unique_ptr<ParElem>();
    const int32_t width = copy != nullptr ? copy->totalWidth() : 0;
    // -1 means the arguments have no fixed width, and it must pass through unchanged: adding the
    // base size would turn it into a plausible but wrong number. A width of 40 gives 40 +
    // FIXED_BASE_SIZE.
    const int32_t fixedSize = width == -1 ? -1 : width + TotabSignal::FIXED_BASE_SIZE;
    if (signal->isAnswerRequested())
        OSUtil::Send(new RegistrationAnswerSignal(true, fixedSize), signal->getSender());
    updateMaxAtSize(added->mnemonic, fixedSize);
}

// Only commands starting with "AT:" in any case count, except queries and deletions: "at:x"
// counts, "AT:X?" and "AT:X:DEL" do not. The length test keeps size() - 4 from wrapping.
void Parser::updateMaxAtSize(const std::string& mnemonic, int32_t fixedSize)
{
    const std::string upper = ToUpper(mnemonic);
    if (upper.size() < 3 || upper.compare(0, 3, "AT:") != 0)
        return;
    if (upper.back() == '?' || (upper.size() > 5 && upper.compare(upper.size() - 4, 4, ":DEL") == 0))
        return;
    // Compared unsigned, so one command without a fixed size (-1) keeps the largest for good.
    if (static_cast<uint32_t>(fixedSize) > static_cast<uint32_t>(maxAtSize))
        maxAtSize = fixedSize;
}

void Parser::handleDeregistration(RegistrationSignal* signal)
{
    SignalHandle<RegistrationSignal> owned(signal);
    TRACE_STREAM(regInstructionsScope, 1,
                 "PASR: recv (De)RegistrationSignal - de-registration for pid 0x"
                     << hexOf(static_cast<uint32_t>(signal->getOwnerPid())));
    // The occupy table was given pointers to entries of the command table, so it drops them before
    // those entries are removed.
    occupyTable->removeOwner(signal->getOwnerPid());
    cmdTable->removeOwner(signal->getOwnerPid());
}

void Parser::handleRangeDef(RangeDefSignal* signal)
{
    SignalHandle<RangeDefSignal> owned(signal);
    const std::string received = "PASR: recv RangeDefSignal (name " + signal->getName() + "  base " +
                                 std::to_string(signal->getBaseType()) + " str " + signal->getDefinition() + ")";
    TRACE_STREAM(rangeDefScope, 1, received);
    TRACE_STREAM(regTypesScope, 1, received);
    // Set before the outcome is known, so that phase 1 never replaces this table with the generic
    // copy.
    rangesDefined = true;
    if (rangeTable->defineRanges(signal->getName(), signal->getBaseType(), signal->getDefinition()))
        TRACE_STREAM(regTypesScope, 1, "PASR: ---- rangeDefParser ok,  registered");
    else
    {
        TRACE_STREAM(regTypesScope, 1, "PASR: FAIL rangeDefParser ERROR, no registration");
        PANIC("Parser: range registration should always succeed!");
    }
}

// Releases what a closing controller occupies, at once or after the hold. With releaseHold set,
// event 1 starts the hold; if controllers 7 and 9 then close, both stay occupied until event 2
// releases them in that order.
void Parser::handleCuEvent(CuEventSignal* signal)
{
    SignalHandle<CuEventSignal> owned(signal);
    TRACE_STREAM(closeCuScope, 1, "PASR: recv CloseCuSig controller-id=" << signal->getControllerId());
    if (releaseHold && holding)
        heldControllers.push_back(signal->getControllerId());
    else
        occupyTable->releaseHolder(signal->getControllerId());
}

void Parser::handleEvent(EventSignal* signal)
{
    SignalHandle<EventSignal> owned(signal);
    if (signal->getEventId() == 1)
        holding = true;
    else if (signal->getEventId() == 2)
    {
        // The collected controllers are released before the hold ends, and the list is emptied so
        // that the next hold starts fresh. Event 2 without a hold finds an empty list and changes
        // nothing.
        for (int32_t controller : heldControllers)
            occupyTable->releaseHolder(controller);
        heldControllers.clear();
        holding = false;
    }
}

void Parser::setHexOutput(bool hex)
{
    // Needs no lock: the Parser owns its record, and readers load the atomic.
    record->hexOutput.store(hex);
}
