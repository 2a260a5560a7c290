/*
 * Runs the manager process of a block: it keeps the lists, maps selectors to list names, and
 * routes commands and signals between controllers, lists and helper processes. sigHandler()
 * dispatches by signal type, and controller commands go on to handleCommand(), which either
 * finishes them at once or leaves them in a CosyInstruction until the lists have returned their
 * signals. A list is held twice: `lists` finds it by name, while `owned` keeps the object alive.
 * Deleting removes it from the first immediately and from the second only when its DeleteSignal
 * arrives here. setHelpers() has to run before lists are created or a reset is handled, as both
 * use the process ids it stores.
 */
#include "CosyManager.h"

#include "AbortSignal.h"
#include "BlockMap/BlockMap.h"
#include "ChildListSignals.h"
#include "ClearSig.h"
#include "ClockSignals.h"
#include "Cosy.h"
#include "CosyCommandTable.h"
#include "CosyEndSignal.h"
#include "CosyFactory.h"
#include "CosyInstruction.h"
#include "CosyList.h"
#include "CosyListSignals.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "InstructionElmt.h"
#include "InitSignal.h"
#include "ListElement.h"
#include "ListSelectorSignals.h"
#include "ListSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "Parser.h"
#include "SequencerChangeAgent.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "WaitFProcess.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace
{
TraceScope managerScope("CosyManager");
TraceScope selectorScope("CosyManagerSelector");

using namespace CosyCommandTable;

// Process ids of the managers, keyed by block. The table is shared by all managers of the program,
// so each access to it takes the lock.
struct ManagerTable
{
    Mutex lock;
    BlockMap<int32_t> byBlock GUARDED_BY(lock);
};

// A static inside the function is built at its first use, so the table exists however early a
// manager is constructed, and C++ makes that first initialisation thread-safe.
ManagerTable& managers()
{
    static ManagerTable table;
    return table;
}

// A list is named by the text of its number.
std::string listNameOf(TotabSignal& command)
{
    return std::to_string(command.getInt(0, 0));
}

// Reverses listNameOf(): "12" gives 12 and "-3" gives -3. Reading stops at the first character
// that is no digit, and a name without a leading number gives 0.
int32_t numberOf(const std::string& name)
{
    return static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 10));
}

// A delayed test answer's wait runs in ticks of 100 ms.
constexpr int32_t DELAY_TICKS_PER_SECOND = 10;

// The list unit's listing of every list name ("COSY:*").
constexpr int32_t LISTING_ALL = 6;

// A name is the text of the list number, so a leading minus means a negative number: list -3 is
// built in, list 3 is not. The empty test comes first because an empty name has no first character
// to judge.
bool isBuiltIn(const std::string& name)
{
    return !name.empty() && name[0] == '-';
}

// Keeps reply code and acknowledge in step: code 0 sets the acknowledge to 1, any other code sets
// it to 0. It may be called again for the same command before that is returned, and the last call
// counts.
void answer(TotabSignal& command, int32_t code)
{
    command.setReplyCode(code);
    command.setAck(code == 0 ? 1 : 0);
}
}  // namespace

CosyManager::CosyManager()
    : AppProcess("Cosy", PRIORITY, STACK_SIZE, 1), block(OSUtil::GetCurrentBlock()),
      factory(std::make_unique<CosyFactory>())
{
    // '_' marks a free slot and '#' a taken one. addList() and removeList() change the marks.
    slotTable.fill('_');
    ManagerTable& table = managers();
    MutexLock guard(table.lock);
    // The key is the block the constructor ran in, the same value that managerPidOfBlock() asks
    // for later.
    table.byBlock.Insert(block, GetPid());
}

CosyManager::~CosyManager()
{
    {
        // The entry goes first, so that managerPidOfBlock() stops handing out the id of a process
        // about to be killed. The inner scope frees the lock before the unlimited wait below,
        // which would otherwise block managers of other blocks.
        ManagerTable& table = managers();
        MutexLock guard(table.lock);
        table.byBlock.Remove(block);
    }
    // The manager's thread ends before the lists it serves.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // The lists were given a raw pointer to the buffer in sequenceDiag, so they are destroyed here
    // while that member still exists.
    owned.clear();
    delayWait.reset();
}

void CosyManager::setHelpers(int32_t syncManager, int32_t counterManager, int32_t clockManager)
{
    // addList() passes this id to a new list as it stands at that moment, so a later call does not
    // redo the construction of lists already made.
    syncManagerPid = syncManager;
    counterManagerPid = counterManager;
    clockManagerPid = clockManager;
}

int32_t CosyManager::managerPidOfBlock()
{
    ManagerTable& table = managers();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    // Both calls run under one lock, so the entry cannot disappear between the test and the read.
    // A block without a manager gives 0.
    return table.byBlock.Contains(current) ? table.byBlock.Get(current) : 0;
}

void CosyManager::sigHandler(SigBase* signal)
{
    // The first matching type takes the signal, and its branch also settles what becomes of it: it
    // is returned, forwarded to a list, or held in a SignalHandle while it is used. What matches
    // no type goes to the system handler.
    if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(command);
    else if (auto* run = signalCast<RunChildSignal>(signal))
        onRunChild(run);
    else if (auto* start = signalCast<StartSignal>(signal))
        onListStarted(start);
    else if (auto* internal = signalCast<StartInternalSignal>(signal))
        onStartInternal(internal);
    else if (auto* stop = signalCast<StopSignal>(signal))
        onListStopped(stop);
    else if (auto* stopInternal = signalCast<StopInternalSignal>(signal))
        onStopInternal(stopInternal);
    else if (auto* deleted = signalCast<DeleteSignal>(signal))
        onListDeleted(deleted);
    else if (auto* check = signalCast<CheckExistAndStoppedSig>(signal))
        onCheckExistAndStopped(check);
    else if (auto* list = signalCast<ListSignal>(signal))
        listing(list);
    else if (auto* set = signalCast<SetListSelectorSignal>(signal))
    {
        SignalHandle<SetListSelectorSignal> held(set);
        TRACE_STREAM(selectorScope, 1, "COMA- SetListSelectorSignal '" << held->getSelector() << "/" << held->getListName()
                                                                     << "', sender 0x" << std::hex << held->getSender());
        setListSelector(held->getSelector(), held->getListName());
    }
    else if (auto* get = signalCast<GetListSelectorSignal>(signal))
    {
        TRACE_STREAM(selectorScope, 1, "COMA- GetListSelectorSignal '" << get->getSelector() << "', sender 0x"
                                                                     << std::hex << get->getSender());
        // The name is filled in before the return. After that the signal is the sender's again, so
        // it must not be read here any more.
        get->setListName(getListSelector(get->getSelector()));
        get->ReturnToSender();
    }
    else if (auto* testEnd = signalCast<TestEndSignal>(signal))
    {
        // Ends the path begun by STARTLIST: the TestEndSignal made there arrives here with the
        // result, which goes out as an event.
        SignalHandle<TestEndSignal> held(testEnd);
        EventController::sendEvent('F', EVENT_TEST_END, held->getResult());
    }
    else if (auto* clockTime = signalCast<GetClockSignal>(signal))
    {
        SignalHandle<GetClockSignal> held(clockTime);
        TRACE_FORCE_STREAM("COMA- current time for cosy list is: " << held->time << " (pid=0x" << std::hex
                                                                    << held->getSender() << ")");
    }
    else
        handleSystemSignal(signal);
}

void CosyManager::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        for (int list = 0; list < LIST_COUNT; ++list)
            Parser::registerSyntaxList(rowCount(list), rows(list));
        // agentMade keeps what createAgent() returned, so that onThreadEnd() destroys an agent
        // only if this manager made one.
        if (SequencerChangeAgent* agent = ServiceSlot<SequencerChangeAgent>::Get())
            agentMade = agent->createAgent();
        instructionErrorDiag = std::make_unique<DiagBuffer>("IERR", "%s");
        instructionErrorDiag->enter("%s", "Reply code / Instruction");
        InstructionElmt::registerDiagBuffer(instructionErrorDiag.get());
        sequenceDiag = std::make_unique<DiagBuffer>("COSY_SD", "%s");
        sequenceDiag->enter("%s", "time,tick,info");
    }
    // Called in every phase, so the base class also sees those in which nothing is done here.
    AppProcess::DefaultInitHandler(signal);
}

void CosyManager::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The null test covers a shutdown in which phase 2 of the start was never reached and no
    // buffer exists.
    if (signal->getPhase() == 5 && instructionErrorDiag != nullptr)
    {
        // InstructionElmt was given a raw pointer to this buffer. It has to be unregistered before
        // the reset, or the pointer would outlive the buffer.
        InstructionElmt::unregisterDiagBuffer();
        instructionErrorDiag.reset();
    }
    if (signal->getPhase() == 6)
        Cosy::clearRunList();
    AppProcess::DefaultDeInitHandler(signal);
}

void CosyManager::DefaultAbortHandler(AbortSignal* signal)
{
    TRACE_STREAM(managerScope, 1, "COMA- AbortSignal");
    // An AbortEnd does not reach the base handler. It is finalized here when stopAllLists()
    // returns 0; otherwise it stays in the shared CosyInstruction as the initiator until the lists
    // have returned their stop signals. Other abort signals pass straight through.
    if (signalCast<AbortEnd>(signal) != nullptr)
    {
        TRACE_STREAM(managerScope, 1, "COMA- ABORT END (reason " << signal->getReason() << ") ...");
        // Only the lists of the analysis stop; the abort's end waits for them.
        if (stopAllLists(signal, true) == 0)
        {
            TRACE_STREAM(managerScope, 1, "@ COMA- do finalize the ABORT END because no list have to stop!");
            signal->Finalize();
        }
        return;
    }
    AppProcess::DefaultAbortHandler(signal);
}

void CosyManager::onThreadEnd()
{
    SequencerChangeAgent* agent = ServiceSlot<SequencerChangeAgent>::Get();
    if (agentMade && agent != nullptr)
        agent->destroyAgent();
    // Cleared so that a repeated call does not destroy the agent twice.
    agentMade = false;
    AppProcess::onThreadEnd();
}

void CosyManager::onCommand(TotabSignal* command)
{
    // Success is preset, so a branch of handleCommand() that sets no code of its own answers with
    // 0. A later answer() replaces it.
    answer(*command, 0);
    if (handleCommand(*command))
        command->ReturnToSender();
}

// Returns true when the caller has to return the command. False means that it has been returned
// already or now belongs to a CosyInstruction, and onCommand() must then leave it alone.
bool CosyManager::handleCommand(TotabSignal& command)
{
    const int32_t token = command.getToken();
    // Element lines are recognised by their token range, with LED tested separately, before the
    // switch sees the remaining commands.
    if ((token >= FIRST_ELEMENT && token <= LAST_ELEMENT) || token == LED)
    {
        addElementLine(command);
        return true;
    }
    switch (token)
    {
    case RSET: return reset(command);
    case STRT: return startForController(command);
    case STOP: return stopForController(command);
    case NEW: {
        const int32_t code = createList(command, listNameOf(command));
        answer(command, code);
        if (code == 0)
            reportChange(command.getCuId());
        break;
    }
    case DEL:
        // Without an argument there is no list number to read, so hasArg() decides between one
        // list and all of them before listNameOf() is called.
        if (command.hasArg(0))
            deleteOne(command, listNameOf(command));
        else
            deleteAll(command);
        break;
    case DUMP: {
        const CosyList* list = findList(listNameOf(command));
        TRACE_FORCE_STREAM((list != nullptr ? list->dumpText() : std::string(":( Unknown List")));
        answer(command, list != nullptr ? 0 : REPLY_LIST_UNKNOWN);
        break;
    }
    case ACT:
    case ACT_INST: {
        // An unknown list and a stopped one get different codes. For a running list the text goes
        // into argument 1, so argument 0 keeps the list number.
        const CosyList* list = findList(listNameOf(command));
        if (list == nullptr)
            answer(command, REPLY_LIST_UNKNOWN);
        else if (!list->isStarted())
            answer(command, REPLY_NOT_RUNNING);
        else
            command.setStr(list->currentElementText().c_str(), 1, 0);
        break;
    }
    case DBUG_CLIS: {
        const CosyList* list = findList(listNameOf(command));
        if (list != nullptr)
            list->requestClockTime();
        answer(command, list != nullptr ? 0 : REPLY_LIST_UNKNOWN);
        break;
    }
    case STAT: command.setInt(runningCount(), 0, 0); break;
    case MEM:
        // Argument 0 is a weighted sum: 3 lists with 10 elements between them give 10 * 100 + 3 *
        // 228 = 1684. Arguments 2 and 3 carry the list and element counts themselves.
        command.setInt(elementCount() * 100 + static_cast<int32_t>(lists.size()) * 228, 0, 0);
        command.setInt(0, 1, 0);
        command.setInt(static_cast<int32_t>(lists.size()), 2, 0);
        command.setInt(elementCount(), 3, 0);
        break;
    // The query needs a value in its answer and gets 0, then falls through to the trace it shares
    // with the setting command. Both keep the preset success code.
    case TOUT_QUERY: command.setScaled(0, 0, 0); [[fallthrough]];
    case TOUT:
        TRACE_STREAM(managerScope, 1, "@ COMA- deprecated command, COSY:TOUT = " << command.getInstruction());
        break;
    case DBUG_STAT: command.setStr("", 0, 0); break;
    case DBUG_FACT: {
        std::string text = "Factory\n";
        factory->dump(text);
        TRACE_FORCE_STREAM(text);
        break;
    }
    case SND:
    case DEBUG_SND: Cosy::sendSync(command.getInt(0, 0), 0); break;
    case CLR0: {
        auto* clear = new ClearSig();
        clear->sync = command.getInt(0, 0);
        clear->all = false;
        // The sync manager sends the clear to the other nodes: after every sync it sent before, which
        // the clear would otherwise overtake on the bus.
        clear->broadcast = true;
        clear->Send(syncManagerPid);
        break;
    }
    case MAP: {
        // With selector 5 set to list 12 the text holds "5/12;". A list whose selector was never
        // changed shows up as "12/12;", since addList() maps each new list to itself.
        std::string text;
        for (const auto& [selector, name] : selectors)
            text += selector + "/" + name + ";";
        command.setStr(text.c_str(), 0, 0);
        break;
    }
    case CHILD:
        if (const CosyList* list = findList(listNameOf(command)))
            command.setStr(list->childText().c_str(), 1, 0);
        else
            answer(command, REPLY_LIST_UNKNOWN);
        break;
    case STARTLIST: {
        const int32_t endSync = command.hasArg(1) ? command.getInt(1, 0) : 0;
        const std::string name = listNameOf(command);
        // The name and the end sync are copied out beforehand, because the command may not be read
        // once it is returned. The false below keeps onCommand() from returning it a second time.
        command.ReturnToSender();
        Cosy::startList(name, endSync, new TestEndSignal());
        return false;
    }
    case STOPLIST: Cosy::stopList(listNameOf(command)); break;
    case FORCE_REPLY: forceReply(command); break;
    case FORCE_ERROR:
        command.setError(command.getInt(0, 0), command.getInt(1, 0), 0);
        TRACE_STREAM(managerScope, 1, "....- SetErrorInfo(" << command.getInt(0, 0) << ", " << command.getInt(1, 0) << ")");
        break;
    default:
        // The sequencer's syncs, clocks and counters are not built yet: nothing is passed off as done.
        answer(command, REPLY_NO_ELEMENT);
        break;
    }
    return true;
}

void CosyManager::forceReply(TotabSignal& command)
{
    std::string text = command.getStr(0, 0);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    // "RA" counts anywhere in the text and in either case, so "ra" gives 1. Text without it gives
    // 0.
    const int32_t ack = text.find("RA") != std::string::npos ? 1 : 0;
    const int32_t code = command.getInt(1, 0);
    const int32_t delay = command.hasArg(2) ? command.getInt(2, 0) : 0;
    if (delay >= 1)
    {
        // The answer goes at once, its completion sync only when the wait has run out.
        SyncSignal* sync = command.takeSyncSignal();
        TRACE_STREAM(managerScope, 1, "....- sync '" << sync->getSyncNumber() << "' is delayed for " << delay << " sec");
        if (delayWait == nullptr)
            delayWait = std::make_unique<WaitFProcess>(nullptr, 0, 0, 0, true);
        // The delay is given in seconds, so 3 becomes 30 ticks. The sync was taken out of the
        // command before, so returning the command does not complete it early.
        delayWait->start(delay * DELAY_TICKS_PER_SECOND, sync);
    }
    // Set one by one instead of through answer(), because a test may ask for pairs that answer()
    // never produces, such as acknowledge 1 with a code other than 0.
    command.setAck(ack);
    command.setReplyCode(code);
    TRACE_STREAM(managerScope, 1, "....- setAck(" << ack << ") and setReplyCode(" << code << ")");
}

// Returns 0 or a reply code and leaves the answer to the caller. A stopped list of the same name
// is replaced: the new object takes over the name before the old one is told to end.
int32_t CosyManager::createList(TotabSignal& command, const std::string& name)
{
    TRACE_STREAM(managerScope, 1, "COMA- try to create '" << name << "' as new list, initiated by controller "
                                                          << command.getCuId());
    // The ban holds only for commands from a command unit; other initiators may replace a built-in
    // list.
    if (command.isFromCommandUnit() && isBuiltIn(name))
    {
        TRACE_STREAM(managerScope, 1, " a default list can't be modified!");
        return REPLY_BUILT_IN;
    }
    // The description is found by its type, which differs from that of the list number in argument
    // 0. With 12,1,'abc' the second argument is a number too and is passed over, so 'abc' comes
    // from the third; with 12,'abc' the loop ends after the second.
    std::string description;
    // The mode argument may be left out, so that the description is the second argument.
    for (uint32_t index = 1; index <= 2 && description.empty(); ++index)
        if (command.hasArg(index) && command.argType(index) != command.argType(0))
            description = command.getStr(index, 0);
    CosyList* old = findList(name);
    if (old != nullptr && old->isStarted())
    {
        TRACE_STREAM(managerScope, 1, " she is started :(");
        return REPLY_NOT_CHANGEABLE;
    }
    if (old != nullptr)
    {
        TRACE_STREAM(managerScope, 1, " she have to delete now and ...");
        // Must come before addList(), which enters the new list under the same name: done later,
        // it would erase the new entry. It also makes room under MAX_LISTS and frees the slot.
        removeList(old->getSlot(), name);
    }
    if (addList(name, description) == nullptr)
    {
        TRACE_STREAM(managerScope, 1, " she can't be created :(");
        return REPLY_NOT_CREATED;
    }
    // `old` may still be used here, since removeList() only took it out of the tables. The object
    // stays in `owned` until onListDeleted() runs.
    if (old != nullptr)
    {
        TRACE_STREAM(managerScope, 1, " is now created as new list again.");
        reportChange(command.getCuId());
        (new DeleteSignal(old, name))->Send(old->GetPid());
    }
    else
        TRACE_STREAM(managerScope, 1, " she is successful created!");
    return 0;
}

CosyList* CosyManager::addList(const std::string& name, const std::string& description)
{
    TRACE_STREAM(managerScope, 1, "COMA- try to add list '" << name << "'");
    // At the limit nothing has been changed yet, and the caller learns of the refusal by the null
    // pointer.
    if (lists.size() >= MAX_LISTS)
    {
        TRACE_STREAM(managerScope, 1, "@ COMA- can't create cosy list " << name << "'");
        return nullptr;
    }
    // The search takes the lowest free slot: with "##_#" at the front of the table it gives slot
    // 2.
    const auto free = std::find(slotTable.begin(), slotTable.end(), '_');
    size_t slot = SLOT_COUNT;
    if (free != slotTable.end())
    {
        *free = '#';
        slot = static_cast<size_t>(free - slotTable.begin());
    }
    owned.push_back(
        std::make_unique<CosyList>(name, description, static_cast<int32_t>(slot % SLOT_COUNT), syncManagerPid,
                                   sequenceDiag.get()));
    CosyList* list = owned.back().get();
    lists[name] = list;
    // Maps the number to itself, so that a start by number finds this list until
    // SetListSelectorSignal points the selector elsewhere. A mapping left under this number is
    // overwritten.
    setListSelector(name, name);
    list->Start();
    TRACE_STREAM(managerScope, 1, " is added now and assigned to slot " << slot << ", actual number of "
                                                                        << lists.size() << " lists");
    return list;
}

void CosyManager::deleteOne(TotabSignal& command, const std::string& name)
{
    TRACE_STREAM(managerScope, 1, "COMA- try to delete list '" << name << "' ...");
    CosyList* list = findList(name);
    // The order of the tests decides the code: a built-in list that is running answers
    // REPLY_RUNNING, not REPLY_BUILT_IN.
    if (list == nullptr)
        answer(command, REPLY_LIST_UNKNOWN);
    else if (list->isStarted())
        answer(command, REPLY_RUNNING);
    else if (!list->isUserDefined())
        answer(command, REPLY_BUILT_IN);
    else
    {
        TRACE_STREAM(managerScope, 1, " do kill the list now!");
        // Later commands can no longer find the list from here on, although its process still has
        // the DeleteSignal to work through.
        removeList(list->getSlot(), name);
        (new DeleteSignal(list, name))->Send(list->GetPid());
        reportChange(command.getCuId());
    }
}

void CosyManager::deleteAll(TotabSignal& command)
{
    TRACE_STREAM(managerScope, 1, "COMA- try to delete all user defined and stopped lists ... ");
    // The lists are collected first because removeList() erases from `lists`, which would break a
    // loop running over that same map.
    std::vector<CosyList*> doomed;
    for (const auto& [name, list] : lists)
        if (list->isUserDefined() && !list->isStarted())
            doomed.push_back(list);
    // Finding nothing to delete is no error: the preset code 0 stays and no change is reported.
    if (doomed.empty())
    {
        TRACE_STREAM(managerScope, 1, " there's nothing to delete.");
        return;
    }
    TRACE_STREAM(managerScope, 1, " " << doomed.size() << " lists deleted.");
    for (CosyList* list : doomed)
    {
        const std::string name = list->getName();
        removeList(list->getSlot(), name);
        (new DeleteSignal(list, name))->Send(list->GetPid());
    }
    // One report after the loop covers all the deleted lists.
    reportChange(command.getCuId());
}

bool CosyManager::startForController(TotabSignal& command)
{
    TRACE_STREAM(managerScope, 1, "COMA- try to start a list...");
    // The argument is a selector here, not necessarily the list's own number: if 5 is mapped to
    // 12, starting 5 runs list 12. NEW and DEL, by contrast, use the number directly.
    const std::string name = getListSelector(listNameOf(command));
    CosyList* list = findList(name);
    // A code of 0 also proves that `list` is not null, which the Send() below relies on.
    const int32_t code = checkExistAndStopped(list);
    if (code != 0)
    {
        answer(command, code);
        return true;
    }
    const int32_t endSync = command.hasArg(1) ? command.getInt(1, 0) : 0;
    TRACE_STREAM(managerScope, 1, " now start '" << name << "' as '" << listNameOf(command) << ", endSync=" << endSync);
    // The command now belongs to the instruction, whose count of 1 stands for the one signal sent.
    // onListStarted() stores the result in it and releases it, so false is returned here.
    auto* start = new StartSignal(new CosyInstruction(&command, 1, CosyInstruction::KIND_START), name);
    start->setEndSync(endSync);
    start->Send(list->GetPid());
    return false;
}

bool CosyManager::stopForController(TotabSignal& command)
{
    const std::string argument = listNameOf(command);
    TRACE_STREAM(managerScope, 1, "COMA- stop list '" << argument << "'");
    CosyList* list = findList(getListSelector(argument));
    // There is no test for running, unlike at the start: a stopped list gets the stop signal too,
    // and the command waits for that signal to come back.
    if (list == nullptr)
    {
        TRACE_STREAM(managerScope, 1, " '" << argument << "' list unknown !");
        answer(command, REPLY_LIST_UNKNOWN);
        return true;
    }
    (new StopSignal(new CosyInstruction(&command, 1, CosyInstruction::KIND_STOP), list->getName()))
        ->Send(list->GetPid());
    return false;
}

bool CosyManager::reset(TotabSignal& command)
{
    TRACE_STREAM(managerScope, 1, "COMA- ResetCosy-Instruction ...");
    // With isAbort false each list gets a stop signal, running or not. The clears below go out
    // without waiting for those signals to return.
    const int32_t stopped = stopAllLists(&command, false);
    TRACE_STREAM(managerScope, 1, "....- '" << stopped << "' lists are stoped - clear now all the syncs, counters and clocks ...");
    (new ClearSig())->Send(syncManagerPid);
    auto* counters = new ClearSig();
    counters->counters = true;
    counters->Send(counterManagerPid);
    (new ClearSig())->Send(clockManagerPid);
    // If a stop signal was sent, the shared CosyInstruction holds the command and false keeps it
    // from being returned now. Without lists nothing holds it, so the caller returns it.
    return stopped == 0;
}

void CosyManager::addElementLine(TotabSignal& command)
{
    std::unique_ptr<ListElement> element = factory->create(command);
    if (element == nullptr || !element->isKind(ListElement::KIND_LIST_ELEMENT))
        answer(command, REPLY_NO_ELEMENT);
    else if (command.getReplyCode() != 0)
        answer(command, command.getReplyCode());  // the element could not take its line
    else
    {
        const std::string name = listNameOf(command);
        TRACE_STREAM(managerScope, 1, "COMA- handle elemet for list '" << name << "' by controller " << command.getCuId());
        CosyList* list = findList(name);
        // Stays in force when no list of that name exists and the built-in test does not apply.
        int32_t code = REPLY_LIST_UNKNOWN;
        // Tested before the list pointer, so a command unit gets REPLY_BUILT_IN for a negative
        // number even if no such list exists.
        if (command.isFromCommandUnit() && isBuiltIn(name))
        {
            TRACE_STREAM(managerScope, 1, "@ COMA- default list can't be modified!");
            code = REPLY_BUILT_IN;
        }
        else if (list != nullptr)
            code = list->addElement(element);
        answer(command, code);
        if (code == 0)
            reportChange(command.getCuId());
    }
    // Reached after a refusal as well as after success, so a sync attached to the command is sent
    // in both cases. Taking it out first means the returned command no longer carries it.
    if (SyncSignal* sync = command.takeSyncSignalIfAny())
        sync->Send(0);
}

void CosyManager::listing(ListSignal* list)
{
    const std::string& argument = list->getArguments();
    if (!argument.empty())
        list->addLine("COSY:" + argument);
    if (list->getListingId() == LISTING_ALL)
    {
        for (const auto& entry : lists)
            list->addLine(entry.first);
    }
    else if (argument == "DESCRIPTION")
    {
        for (const auto& [name, each] : lists)
            if (!each->getDescription().empty())
                list->addLine(name + ",\"" + each->getDescription() + "\"");
    }
    else if (!argument.empty())
    {
        // An unknown name adds no further lines, so the answer then holds only the heading written
        // above.
        if (const CosyList* each = findList(argument))
            for (const std::string& line : each->elementLines())
                list->addLine(line);
    }
    else
    {
        // `first` serves twice: it puts an empty line between lists but not before the first one,
        // and if it is still true after the loop, no user-defined list was found and a bare "COSY"
        // is written.
        bool first = true;
        for (const auto& [name, each] : lists)
        {
            if (!each->isUserDefined())
                continue;
            if (!first)
                list->addLine("");
            first = false;
            list->addLine("COSY:" + name);
            for (const std::string& line : each->elementLines())
                list->addLine(line);
        }
        if (first)
            list->addLine("COSY");
    }
    // Whoever asks for a listing is also subscribed to later changes. This has to happen before
    // the return, because the id is read from the signal.
    if (SequencerChangeAgent* agent = ServiceSlot<SequencerChangeAgent>::Get())
        agent->subscribe(list->getCuId());
    list->ReturnToSender();
}

void CosyManager::onStartInternal(StartInternalSignal* signal)
{
    const std::string name = getListSelector(signal->getSelector());
    CosyList* list = findList(name);
    // The error event names the list the selector leads to, not the selector itself.
    const int32_t code = reportStartError(checkExistAndStopped(list), numberOf(name));
    if (code == 0)
    {
        // The signal itself travels on to the list, so it may only be put into a SignalHandle
        // below, once the start has been refused.
        signal->Send(list->GetPid());
        return;
    }
    SignalHandle<StartInternalSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COMA- start of '" << name << "' refused with " << code);
    // A refused start still has to tell whoever waits for its end, so the attached signal is taken
    // out and returned with the code. The cast is unchecked: only a CosyEndSignal or a class
    // derived from it may be attached.
    if (auto* finish = static_cast<CosyEndSignal*>(held->takeSignal()))
    {
        finish->setResult(code);
        finish->ReturnToSender();
    }
}

void CosyManager::onRunChild(RunChildSignal* signal)
{
    const std::string name = getListSelector(signal->getChildSelector());
    CosyList* list = findList(name);
    const int32_t code = reportStartError(checkExistAndStopped(list), numberOf(name));
    TRACE_STREAM(managerScope, 1, "COMA- RunChild '" << signal->getChildSelector() << "' maped to '" << name
                                                     << "' result = " << code);
    // Set before the branch, so both the refused parent and the list that receives the signal see
    // the result.
    signal->setResult(code);
    if (code != 0)
    {
        signal->answer();
        return;
    }
    // The child starts and answers its parent itself.
    signal->setReplyPid(signal->getSender());
    signal->Send(list->GetPid());
}

void CosyManager::onCheckExistAndStopped(CheckExistAndStoppedSig* signal)
{
    TRACE_STREAM(managerScope, 1, "COMA- CheckExistAndStoppedSig : " << signal->text());
    const std::string name = getListSelector(signal->getSelector());
    const CosyList* list = findList(name);
    const int32_t code = checkExistAndStopped(list);
    TRACE_STREAM(managerScope, 1, "@ COMA- '" << signal->getSelector() << "' is maped to '"
                                              << (list != nullptr ? name : std::string("- NIX -")) << "'");
    // Only code 0 guarantees a list to take the process id from. In the other cases the signal's
    // own values are written back and just the code is new.
    if (code == 0)
        signal->setAnswer(code, true, false, list->GetPid());
    else
        signal->setAnswer(code, signal->exists(), signal->isRunning(), signal->getPid());
    TRACE_STREAM(managerScope, 1, "@ COMA- : " << signal->text());
    signal->ReturnToSender();
}

void CosyManager::onStopInternal(StopInternalSignal* signal)
{
    SignalHandle<StopInternalSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COMA- StopInternalSignal, stop list '" << held->getSelector() << "', by PID "
                                                                           << std::hex << held->getSender());
    // No controller waits for this stop, so the instruction is null, which onListStopped() allows
    // for. A selector that leads to no list is ignored without an answer.
    if (CosyList* list = findList(getListSelector(held->getSelector())))
        (new StopSignal(nullptr, list->getName()))->Send(list->GetPid());
}

void CosyManager::onListStarted(StartSignal* signal)
{
    SignalHandle<StartSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COMA- StartSignal");
    CosyInstruction* instruction = held->getInstruction();
    // The result has to be stored before release(), since the instruction may be deleted right
    // after it.
    instruction->setReply(held->getResult());
    if (instruction->release() == 0)
        releaseInstruction(instruction);
}

void CosyManager::onListStopped(StopSignal* signal)
{
    SignalHandle<StopSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COMA- StopSignal, a list is stopped");
    CosyInstruction* instruction = held->getInstruction();
    // One instruction can be shared by the stop signals of several lists, as after a reset. Only
    // the release that brings the count to 0 deletes it.
    if (instruction != nullptr && instruction->release() == 0)
        releaseInstruction(instruction);
}

void CosyManager::onListDeleted(DeleteSignal* signal)
{
    SignalHandle<DeleteSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COMA- DeleteSignal");
    if (held->getList() != nullptr)
    {
        TRACE_STREAM(managerScope, 1, " terminate the list '" << held->getListName() << "'");
        // Last step of a deletion: removeList() has cleared the tables earlier, and the object
        // goes only now that the signal is back from the list's process.
        destroyList(held->getList());
    }
}

void CosyManager::releaseInstruction(CosyInstruction* instruction)
{
    TRACE_STREAM(managerScope, 1, "@ COMA- send reply to the controller.");
    // The handlers that made the instruction returned false, and nothing else here returns the
    // command, so the controller's reply depends on this delete.
    delete instruction;
}

CosyList* CosyManager::findList(const std::string& name) const
{
    const auto found = lists.find(name);
    return found != lists.end() ? found->second : nullptr;
}

std::string CosyManager::getListSelector(const std::string& selector) const
{
    const auto found = selectors.find(selector);
    // A selector without an entry stands for itself. Only one step is followed: with 5 mapped to
    // 12 and 12 mapped to 20, selector 5 gives 12.
    const std::string& result = found != selectors.end() ? found->second : selector;
    TRACE_STREAM(selectorScope, 1, "@ COMA- getListSelector : " << selector << " = " << result);
    return result;
}

void CosyManager::setListSelector(const std::string& selector, const std::string& name)
{
    TRACE_STREAM(selectorScope, 1, "@ COMA- setListSelector : " << selector << "/" << name);
    // The name is not checked against `lists`. A selector set to a missing list shows only when it
    // is used, for example as REPLY_LIST_UNKNOWN at a start.
    selectors[selector] = name;
}

int32_t CosyManager::checkExistAndStopped(const CosyList* list) const
{
    // The abort test comes first, so during an abort even an unknown list is answered with
    // REPLY_ABORTING.
    if (GetAbortCount() != 0)
        return REPLY_ABORTING;
    if (list == nullptr)
        return REPLY_LIST_UNKNOWN;
    return list->isStarted() ? REPLY_RUNNING : 0;
}

int32_t CosyManager::reportStartError(int32_t code, int32_t number)
{
    // Hands the code through unchanged, so that callers can wrap their check in it. Just these two
    // refusals raise an event; a start refused during an abort stays silent.
    if (code == REPLY_LIST_UNKNOWN)
        EventController::sendError(ERROR_LIST_UNKNOWN, number);
    else if (code == REPLY_RUNNING)
        EventController::sendError(ERROR_LIST_RUNNING, 0);
    return code;
}

int32_t CosyManager::stopAllLists(SigBase* initiator, bool isAbort)
{
    TRACE_STREAM(managerScope, 1, "COMA- stop all lists : isAbort = " << (isAbort ? "true" : "false"));
    CosyInstruction* shared = nullptr;
    int32_t sent = 0;
    for (const auto& [name, list] : lists)
    {
        const bool analysis = list->runsUnderAnalysis();
        TRACE_STREAM(managerScope, 1, " list '" << name << "' analysis=" << (analysis ? "true" : "false"));
        // During an abort, lists that do not run under analysis keep going. They are not counted
        // either, so the abort's end does not wait for them.
        if (!analysis && isAbort)
            continue;
        // Made only when the first list qualifies. If none does, the initiator was never handed
        // over and the caller has to finish it, which the returned 0 tells it.
        if (shared == nullptr)
            shared = new CosyInstruction(initiator, -1, CosyInstruction::KIND_STOP);
        (new StopSignal(shared, name))->Send(list->GetPid());
        // The count follows the signals sent, so three lists end with 3. Returning signals are
        // handled by this same process after the loop, so onListStopped() meets the final count.
        shared->setCount(++sent);
    }
    TRACE_STREAM(managerScope, 1, " number of lists=" << lists.size() << ", stopped=" << sent);
    return sent;
}

void CosyManager::removeList(int32_t slot, const std::string& name)
{
    // `name` is read again after this erase, so callers must pass a string of their own and not
    // the key stored in the map.
    lists.erase(name);
    selectors.erase(name);
    // A slot outside the table leaves the marks as they are.
    if (slot >= 0 && static_cast<size_t>(slot) < SLOT_COUNT)
        slotTable[static_cast<size_t>(slot)] = '_';
    TRACE_STREAM(managerScope, 1, "COMA- removeList : '" << name << "'");
}

void CosyManager::destroyList(CosyList* list)
{
    const auto found =
        std::find_if(owned.begin(), owned.end(), [&](const std::unique_ptr<CosyList>& each) { return each.get() == list; });
    // Erasing the entry destroys the list. The pointer is only compared, never followed, so one
    // that is not in `owned` does no harm.
    if (found != owned.end())
        owned.erase(found);
}

int32_t CosyManager::elementCount() const
{
    int32_t count = 0;
    for (const auto& entry : lists)
        count += entry.second->elementCount();
    return count;
}

int32_t CosyManager::runningCount() const
{
    return static_cast<int32_t>(
        std::count_if(lists.begin(), lists.end(), [](const auto& entry) { return entry.second->isStarted(); }));
}

void CosyManager::reportChange(int32_t cuId) const
{
    // Without an agent service in the slot the change goes unreported, and the command still
    // succeeds.
    if (SequencerChangeAgent* agent = ServiceSlot<SequencerChangeAgent>::Get())
        agent->reportChange(cuId);
}
