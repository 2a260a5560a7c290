/*
 * Runs a sequence of elements as a process of its own, driven by signals. addElement() builds the
 * sequence between a fixed error element and a fixed end element, while linkBlock() turns IF,
 * ELSE, FI, REPT and ERPT into jump indexes. A start signal leads through putIntoOperation() and
 * start() to runElements(), which executes elements until one keeps its own index to wait;
 * sigHandler() then gives the awaited answer to that element and resumes the loop. Stop, delete
 * and time-out end in halt(), after which the list is either startable again or marked as
 * deleting.
 */
#include "CosyList.h"

#include "Action.h"
#include "BlockLinkElmt.h"
#include "Checksum.h"
#include "ChildListSignals.h"
#include "ClearSig.h"
#include "ClockManager.h"
#include "ClockSignals.h"
#include "ContextElmt.h"
#include "Cosy.h"
#include "CosyCommandTable.h"
#include "CounterSignals.h"
#include "CosyEndSignal.h"
#include "DiagBuffer.h"
#include "CosyListSignals.h"
#include "EndElmt.h"
#include "ErrorElmt.h"
#include "EventController.h"
#include "ListElement.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "PopSignal.h"
#include "RunElmt.h"
#include "SignalHandle.h"
#include "StartInternalSignal.h"
#include "SyncManagerSignals.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace
{
TraceScope listScope("CosyList");

// A list's clock id is its process id moved into the range of the lists' clocks.
constexpr int32_t CLOCK_ID_OFFSET = 0x30000;

// Any other value gives a printable placeholder, so the result is never null when streamed.
const char* stateName(int32_t state)
{
    switch (state)
    {
    case CosyList::READY: return "READY";
    case CosyList::STARTED: return "STARTED";
    case CosyList::DELETING: return "DELETING";
    case CosyList::DEAD: return "DEAD";
    default: return ":(";
    }
}
}  // namespace

// consumerId is derived from the name alone, so the same name always gives the same id. clockId
// depends on the process id: 0x12 gives clock 0x30012.
CosyList::CosyList(const std::string& name, const std::string& description, int32_t slot, int32_t syncManager,
                   DiagBuffer* sequenceDiag)
    : AppProcess(name.c_str(), PRIORITY, STACK_SIZE, 0), name(name), description(description), slot(slot),
      consumerId(Crc16(name.data(), name.size(), 0)), syncManager(syncManager), clockId(GetPid() + CLOCK_ID_OFFSET), sequenceDiag(sequenceDiag)
{
    elements.reserve(40);
    // Index 0 is the error element, which frees the value 0 to mean "not found" or "no failure"
    // elsewhere. The end element starts at index 1 and moves back as elements are inserted before
    // it.
    elements.push_back(std::make_unique<ErrorElmt>(name));
    elements.push_back(std::make_unique<EndElmt>(name));
    elements[1]->setSelf(1);
    TRACE_STREAM(listScope, 1, "COLI- '" << name << "' " << std::hex << GetPid() << " ! ctor: list created !"
                                         << std::dec << state);
}

CosyList::~CosyList()
{
    // Without limit: the kill wakes the list wherever it waits, and the elements outlive its thread.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // The timer is killed after the thread has gone, so the list's own thread cannot set a new one
    // behind this call.
    killTimeout();
}

// Inserts the element before the end element. On success the list takes it over and the caller's
// pointer is left null; on a refusal it stays with the caller and the sequence is unchanged.
int32_t CosyList::addElement(std::unique_ptr<ListElement>& element)
{
    MutexLock guard(lock);
    if (state == STARTED)
    {
        TRACE_STREAM(listScope, 1, "COLI-'" << name << "' Element can't be added: " << element->getText());
        return REPLY_NOT_ADDED;
    }
    // Taken before the insertion, n is the index the end element will have afterwards. In a new
    // list n is 2: the element gets index 1 and next 2, and the end element moves from 1 to 2.
    const auto n = static_cast<int32_t>(elements.size());
    element->setNext(n);
    element->setSelf(n - 1);
    // Linking comes before the insertion, so that a refused element never enters the list.
    if (const int32_t code = linkBlock(*element, n); code != 0)
        return code;
    std::string description;
    element->dump(description);
    elements.insert(elements.end() - 1, std::move(element));
    elements.back()->setSelf(n);
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' ADD-ELEMT: " << description);
    return 0;
}

// Checks the block structure and sets jump targets while the list is being built; n is the index
// after the new element. For IF, TRC, ELSE, TRC, FI at 1 to 5, the ELSE sets the IF's partner to
// 4, the start of the other branch, and the FI sets the ELSE's next to 6, behind the block. A
// refusal changes neither blockDepth nor blockCode, so the next attempt finds the same state.
int32_t CosyList::linkBlock(ListElement& element, int32_t n)
{
    using namespace CosyCommandTable;
    // The block code sits in the top byte and the depth in the 24 bits below, so one comparison
    // tests both; 0 means outside any block.
    const int32_t level = blockCode | blockDepth;
    // Outside an IF this falls to IFN, also within a REPT. That cannot match by mistake, because
    // the level searched for then differs from the nesting of any IFN.
    const int32_t ifToken = blockCode == BLOCK_IF ? IF : IFN;
    switch (element.getToken())
    {
    case IF:
    case IFN:
    case REPT:
        // The opening element carries the nesting of the block it opens, not of the one around it,
        // so its closing element finds it by the level then in force.
        ++blockDepth;
        blockCode = element.getToken() == IF ? BLOCK_IF : element.getToken() == IFN ? BLOCK_IFN : BLOCK_REPT;
        element.setNesting(blockCode | blockDepth);
        return 0;
    case ELSE: {
        const int32_t opening = findUnlinked(n, ifToken, level);
        if (opening == 0)
            return REPLY_NO_IF_FOR_ELSE;
        element.setNesting(level);
        element.setPartner(opening);
        // Once linked, the IF is no longer found, so a second ELSE in the same block is refused.
        elements[static_cast<size_t>(opening)]->setLinked(true);
        elements[static_cast<size_t>(opening)]->setPartner(n);
        return 0;
    }
    case FI: {
        element.setNesting(level);
        // The ELSE is tried first: it has already linked the IF, which a search for the IF would
        // therefore miss.
        if (const int32_t otherwise = findUnlinked(n, ELSE, level); otherwise != 0)
        {
            ListElement& elseElement = *elements[static_cast<size_t>(otherwise)];
            elseElement.setNext(n);
            elseElement.setLinked(true);
            closeBlock(static_cast<const ElseElmt&>(elseElement).getIfIndex());
            return 0;
        }
        const int32_t opening = findUnlinked(n, ifToken, level);
        if (opening == 0)
            return REPLY_NO_IF_FOR_FI;
        elements[static_cast<size_t>(opening)]->setLinked(true);
        elements[static_cast<size_t>(opening)]->setPartner(n);
        closeBlock(opening);
        return 0;
    }
    case ERPT: {
        const int32_t opening = findUnlinked(n, REPT, level);
        if (opening == 0)
            return REPLY_NO_REPT;
        elements[static_cast<size_t>(opening)]->setLinked(true);
        elements[static_cast<size_t>(opening)]->setPartner(n);
        element.setLinked(true);
        // Replaces the next index set by addElement(): the ERPT leads back to its REPT, while the
        // REPT's partner points behind the loop. With REPT at 1 and ERPT at 3, the ERPT goes to 1
        // and the partner is 4.
        element.setNext(opening);
        element.setNesting(blockDepth);
        closeBlock(opening);
        return 0;
    }
    case POP:
        element.setNesting(level);
        return findUnlinked(n, PUSH, level) == 0 ? REPLY_NO_PUSH : 0;
    default: element.setNesting(level); return 0;
    }
}

// Searches backwards, so the nearest candidate wins. Index 0 is left out of the search and
// returned for "none".
int32_t CosyList::findUnlinked(int32_t n, int32_t token, int32_t nesting) const
{
    for (int32_t index = n - 1; index >= 1; --index)
    {
        const ListElement& each = *elements[static_cast<size_t>(index)];
        if (!each.isLinked() && each.getToken() == token && each.getNesting() == nesting)
            return index;
    }
    return 0;
}

// Leaves a block and restores the code of the one around it, taken from the nearest element before
// the opening whose depth equals the reduced one. With REPT at 1 and IF at 2, closing the IF
// lowers the depth to 1 and takes the REPT code from element 1. If nothing matches, the code stays
// 0.
void CosyList::closeBlock(int32_t opening)
{
    --blockDepth;
    blockCode = 0;
    for (int32_t index = opening - 1; index >= 1; --index)
    {
        const int32_t nesting = elements[static_cast<size_t>(index)]->getNesting();
        if ((nesting & 0xFFFFFF) == blockDepth)
        {
            blockCode = nesting & static_cast<int32_t>(0xFF000000u);
            break;
        }
    }
}

int32_t CosyList::elementCount() const
{
    MutexLock guard(lock);
    // Leaves out the error and end elements, so a new list reports 0.
    return static_cast<int32_t>(elements.size()) - 2;
}

bool CosyList::isStarted() const
{
    MutexLock guard(lock);
    return state == STARTED;
}

bool CosyList::runsUnderAnalysis() const
{
    MutexLock guard(lock);
    return analysisStamp != 0;
}

std::string CosyList::statusText() const
{
    MutexLock guard(lock);
    return statusTextLocked();
}

// The caller must hold the lock. The split from statusText() lets dumpText() lock once for its
// whole text.
std::string CosyList::statusTextLocked() const
{
    std::ostringstream text;
    text << "List[" << name << "]'" << stateName(state) << "', cnsmrId=" << std::uppercase << std::hex << consumerId
         << std::dec << ", anaStmp=" << analysisStamp << ", runID=" << runId;
    if (state == STARTED)
        text << " '" << elements[static_cast<size_t>(currentIndex)]->getText() << "' ";
    return text.str();
}

std::string CosyList::childText() const
{
    MutexLock guard(lock);
    return childTextLocked();
}

std::string CosyList::childTextLocked() const
{
    std::string text;
    for (const std::string& child : childLists)
        text += (text.empty() ? "" : ", ") + child;
    return text.empty() ? "none" : text;
}

std::string CosyList::dumpText() const
{
    MutexLock guard(lock);
    std::string text = "----\nCOSY-" + statusTextLocked() + "\nchild(s) " + childTextLocked() + "\n";
    if (valueStack.empty())
        text += "stack empty\n";
    // The number counts from the top of the stack, which is the last line: three values appear as
    // 2, 1 and 0.
    for (size_t index = 0; index < valueStack.size(); ++index)
        text += std::to_string(valueStack.size() - 1 - index) + ":" + valueStack[index] + "\n";
    for (const auto& element : elements)
        element->dump(text);
    return text;
}

std::string CosyList::currentElementText() const
{
    MutexLock guard(lock);
    return elements[static_cast<size_t>(currentIndex)]->getText();
}

std::vector<std::string> CosyList::elementLines() const
{
    MutexLock guard(lock);
    std::vector<std::string> lines;
    for (size_t index = 1; index + 1 < elements.size(); ++index)
        lines.push_back(elements[index]->getText());
    return lines;
}

// An index of 0, as set by start(), means that no element failed. The element remains owned by the
// list.
const ListElement* CosyList::failedElement() const
{
    return failedIndex > 0 && failedIndex < static_cast<int32_t>(elements.size())
               ? elements[static_cast<size_t>(failedIndex)].get()
               : nullptr;
}

void CosyList::sendEndSync(int32_t sync) const
{
    (new SyncSignal(true, sync, analysisStamp))->Send(0);
}

// The answer comes back to sigHandler() as an AwaitSyncsSig, and the list runs on only if it
// reports the syncs as fulfilled.
void CosyList::awaitSyncs(const std::vector<int32_t>& syncs, uint8_t consumeMode)
{
    // The list's process id tells its waits from those of every other list.
    (new AwaitSyncsSig(GetPid(), syncs.data(), static_cast<int32_t>(syncs.size()), consumeMode, runId))->Send(syncManager);
}

void CosyList::clockRequest(int32_t time, int32_t clock, bool absolute, int32_t sync) const
{
    auto* request = new ActionClockSignal(Cosy::Action::WCLK, clock, time, absolute, sync, analysisStamp);
    // sigHandler() compares this with the current runId, so an answer to a request from an earlier
    // run is dropped.
    request->run = runId;
    request->Send(ClockManager::getClockManagerPid());
}

void CosyList::requestClockTime() const
{
    // Only the id is copied under the lock. The answer arrives later in sigHandler(), which just
    // traces the time.
    int32_t id = 0;
    {
        MutexLock guard(lock);
        id = clockId;
    }
    (new GetClockSignal(id, 0))->Send(ClockManager::getClockManagerPid());
}

void CosyList::checkSyncs(const std::vector<int32_t>& syncs) const
{
    (new CheckSyncSig(GetPid(), syncs.data(), static_cast<int32_t>(syncs.size()), runId))->Send(syncManager);
}

void CosyList::push(const std::string& value)
{
    valueStack.push_back(value);
    TRACE_STREAM(listScope, 1, "COLI- '" << name << "' pushed : " << value);
}

// An empty stack is no error here: it yields an empty string.
std::string CosyList::pop()
{
    std::string value;
    if (!valueStack.empty())
    {
        value = valueStack.back();
        valueStack.pop_back();
    }
    TRACE_STREAM(listScope, 1, "COLI- '" << name << "' removed from stack : " << value);
    return value;
}

void CosyList::logSequence(const std::string& text) const
{
    // Passed through %s, so that percent signs in the text are not taken as format directives.
    if (sequenceDiag != nullptr)
        sequenceDiag->enter("%s", text.c_str());
}

EndElmt& CosyList::endElement() const
{
    return static_cast<EndElmt&>(*elements.back());
}

// Lets the list wait without shutting out the query methods: the lock is released for the delay
// and taken again before returning, so other threads may read the guarded fields in between.
void CosyList::pause(uint32_t ms)
{
    // Outside the list's handling of a signal nothing holds the lock.
    if (runLock != nullptr)
        runLock->ForWait().unlock();
    OSUtil::Delay(ms);
    if (runLock != nullptr)
        runLock->ForWait().lock();
}

// Handles one signal under the lock, testing its type branch by branch. Answers reach the current
// element only while the list is STARTED; otherwise they are consumed without effect on it. Start,
// stop and delete signals are not put in a SignalHandle, since they travel back to their sender as
// the answer.
void CosyList::sigHandler(SigBase* signal)
{
    MutexLock guard(lock);
    // Points to a local guard for pause() to use, so it must be cleared before this method
    // returns.
    runLock = &guard;
    if (auto* reply = signalCast<TotabSignal>(signal))
    {
        SignalHandle<TotabSignal> held(reply);
        if (state == STARTED)
        {
            current().totabReply(*this, *held);
            runElements();
        }
    }
    else if (auto* run = signalCast<RunChildSignal>(signal))
        onRunChild(run);
    else if (auto* check = signalCast<CheckSyncSig>(signal))
    {
        SignalHandle<CheckSyncSig> held(check);
        if (state == STARTED)
        {
            current().checkSync(held->fulfilled != 0);
            runElements();
        }
    }
    else if (auto* await = signalCast<AwaitSyncsSig>(signal))
    {
        SignalHandle<AwaitSyncsSig> held(await);
        if (state == STARTED)
        {
            const bool available = held->fulfilled != 0;
            current().syncAvailable(available, held->firstSync());
            if (available)
                runElements();
        }
    }
    else if (auto* decremented = signalCast<DecCounter>(signal))
    {
        SignalHandle<DecCounter> held(decremented);
        if (state == STARTED)
        {
            current().counterDecremented(*held);
            runElements();
        }
    }
    else if (auto* clockAnswer = signalCast<ActionClockSignal>(signal))
    {
        SignalHandle<ActionClockSignal> held(clockAnswer);
        // An answer discarded by a halt may arrive after the next start: it belongs to no element of
        // this run.
        if (state == STARTED && held->run == runId)
        {
            current().clockAction(*held);
            runElements();
        }
    }
    else if (auto* clockTime = signalCast<GetClockSignal>(signal))
    {
        SignalHandle<GetClockSignal> held(clockTime);
        TRACE_FORCE_STREAM("current time for cosy list '" << name << "' is: " << held->time);
    }
    else if (auto* start = signalCast<StartSignal>(signal))
    {
        const int32_t code = putIntoOperation(start->getEndSync(), 0, nullptr);
        TRACE_STREAM(listScope, 1, "COLI-Start '" << name << "' error = " << code);
        // The sender gets its answer before the first element runs, so it need not wait for the
        // sequence.
        start->setResult(code);
        start->ReturnToSender();
        if (code == 0)
            runElements();
    }
    else if (auto* internal = signalCast<StartInternalSignal>(signal))
        onStartInternal(internal);
    else if (auto* stop = signalCast<StopSignal>(signal))
    {
        // halt() passes the signal on with result 0, so stop must not be touched afterwards.
        halt(READY, stop);
        TRACE_STREAM(listScope, 1, "COLI-Stop '" << name << "' :StopSignal: error=" << 0);
    }
    else if (auto* remove = signalCast<DeleteSignal>(signal))
    {
        TRACE_STREAM(listScope, 1, "COLI-Del '" << name << "' " << (state == DELETING ? "is already deleting!" : ""));
        if (state == DELETING)
            remove->ReturnToSender();
        else
        {
            halt(DELETING, remove);
            auto* clear = new ClearSig();
            clear->id = clockId;
            clear->all = false;
            clear->Send(ClockManager::getClockManagerPid());
        }
    }
    else if (auto* timeOver = signalCast<TimeOverSignal>(signal))
        onTimeOver(timeOver);
    else if (auto* withDraw = signalCast<WithDrawSignal>(signal))
    {
        SignalHandle<WithDrawSignal> held(withDraw);
        // This answers the request sent by halt(). The stop or delete signal inside goes back only
        // now; a halt by time-out carries none.
        if (SigBase* carried = held->takeSignal())
            carried->ReturnToSender();
        TRACE_STREAM(listScope, 1, "COLI-WithDraw '" << name << "' WithDrawSignal: done");
    }
    // A pop is a push too: it is tested first.
    else if (auto* popped = signalCast<PopSignal>(signal))
    {
        SignalHandle<PopSignal> held(popped);
        // The type test keeps a stray reply away from other elements: only a PopElmt at the
        // current index may turn it into the next index.
        if (auto* element = dynamic_cast<PopElmt*>(&current()); element != nullptr && state == STARTED)
        {
            currentIndex = element->popReply();
            runElements();
        }
    }
    else if (auto* pushed = signalCast<PushSignal>(signal))
    {
        SignalHandle<PushSignal> held(pushed);
        if (auto* element = dynamic_cast<PushElmt*>(&current()); element != nullptr && state == STARTED)
        {
            currentIndex = element->pushReply();
            runElements();
        }
    }
    else if (auto* finalized = signalCast<ChildFinalized>(signal))
        onChildFinalized(finalized);
    else
        handleSystemSignal(signal);
    runLock = nullptr;
}

// Serves both ends of a child start. Coming from the manager with result 0, the signal is the
// order to run as a child; otherwise it is the reply to this list's own request.
void CosyList::onRunChild(RunChildSignal* signal)
{
    if (signal->getResult() == 0 && signal->getSender() == Cosy::getManagerPid())
    {
        // A start order: this list runs as the child of the sender's list and answers the parent.
        auto* finish = static_cast<CosyEndSignal*>(signal->takeSignal());
        const int32_t code = putIntoOperation(signal->getEndSync(), signal->getAnalysisStamp(), finish);
        TRACE_STREAM(listScope, 1, "COLI-Start '" << name << "' as child of '" << signal->getParentName()
                                                  << "' result=" << code);
        // On failure the end element has not taken the finish signal, so it is freed here; the
        // result travels in the run signal instead.
        if (code != 0 && finish != nullptr)
            finish->free();
        signal->setResult(code);
        signal->answer();
        if (code == 0)
            runElements();
        return;
    }
    SignalHandle<RunChildSignal> held(signal);
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' reply of RunChildSignal with result=" << held->getResult()
                                        << " for start of '" << held->getChildSelector() << "'");
    if (held->getResult() == 0)
    {
        TRACE_STREAM(listScope, 1, "COLI-Add child list '" << held->getChildSelector() << "'");
        childLists.insert(held->getChildSelector());
        TRACE_STREAM(listScope, 1, "COLI- add child '" << held->getChildSelector() << "'");
    }
    // The child is recorded in any state; only running on needs a started list.
    if (state != STARTED)
        return;
    if (auto* element = dynamic_cast<RunElmt*>(&current()))
        element->childReply(*held);
    runElements();
}

void CosyList::onChildFinalized(ChildFinalized* signal)
{
    SignalHandle<ChildFinalized> held(signal);
    TRACE_STREAM(listScope, 1, "COLI-Child '" << held->getChild() << "' finalized.");
    childLists.erase(held->getChild());
    TRACE_STREAM(listScope, 1, "COLI- remove child '" << held->getChild() << "'");
    if (state != STARTED)
        return;
    if (auto* element = dynamic_cast<RunElmt*>(&current()))
        element->childFinalized(held->getChild(), held->getResult());
    runElements();
}

void CosyList::onStartInternal(StartInternalSignal* signal)
{
    SignalHandle<StartInternalSignal> held(signal);
    auto* finish = static_cast<CosyEndSignal*>(held->takeSignal());
    const int32_t code = putIntoOperation(held->getEndSync(), held->getAnalysisStamp(), finish);
    TRACE_STREAM(listScope, 1, "COLI-Start internal '" << name << "' error = " << code);
    if (code == 0)
        runElements();
    else if (finish != nullptr)
    {
        // No result is set on the start signal; the finish signal carries the error to its sender.
        finish->setResult(code);
        finish->ReturnToSender();
    }
}

// Replaces the running time-out; the unit is a hundredth of a second. 250 becomes 2500 ms, 5 would
// be 50 ms and gets SHORTEST_TIMEOUT_MS instead, and 0 or less only switches the time-out off and
// returns true. A refused value also leaves the list without one, since the old timer is killed
// first.
bool CosyList::setTimeout(int64_t hundredths)
{
    killTimeout();
    if (hundredths <= 0)
        return true;
    const int64_t ms = hundredths * 10;
    if (!timeoutFits(hundredths))
    {
        TRACE_STREAM(listScope, 1, "COLI-'" << name << "' time-out of " << ms << " ms refused");
        return false;
    }
    const auto timeMs = ms < 100 ? SHORTEST_TIMEOUT_MS : static_cast<uint32_t>(ms);
    timeoutTimer = OSUtil::SetTimer(timeMs, TIMEOUT_COOKIE, 1, nullptr);
    return true;
}

bool CosyList::timeoutFits(int64_t hundredths)
{
    // The longest time of the element syntax is far beyond the timer's 32-bit milliseconds.
    return hundredths <= std::numeric_limits<uint32_t>::max() / 10;
}

void CosyList::killTimeout()
{
    if (timeoutTimer != nullptr)
        OSUtil::KillTimer(timeoutTimer);
    // Cleared so that a second call, as from start() after halt(), finds nothing to kill.
    timeoutTimer = nullptr;
}

void CosyList::onTimeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    if (state != STARTED)
        return;
    const uint32_t index = held->getCookie();
    TRACE_STREAM(listScope, 1, "COLI-TimeOvr '" << name << "' started, Element[" << index << "]");
    // The cookie is either the one given by setTimeout() or an element index. The first halts the
    // list; the second reaches the element only if it is still the current one.
    if (index == TIMEOUT_COOKIE)
    {
        halt(READY, nullptr);
        // The list name is reported as a number: "12" gives 12, and a name that does not begin
        // with a number gives 0.
        EventController::sendError(ERROR_TIMEOUT, static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 10)));
    }
    else if (index == static_cast<uint32_t>(currentIndex))
        elements[static_cast<size_t>(currentIndex)]->timeOver();
    runElements();
}

// Starts a READY list; a started or deleting one gives REPLY_RUNNING, a DEAD one
// REPLY_NOT_STARTABLE. Only with result 0 does the end element take finishSignal; otherwise the
// caller still has to dispose of it.
int32_t CosyList::putIntoOperation(int32_t endSync, int32_t stamp, CosyEndSignal* finishSignal)
{
    // Even a 64-bit value needs only 16 hex digits and the terminating null, 17 characters in all.
    char finish[24];
    std::snprintf(finish, sizeof finish, "%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(finishSignal)));
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' putIntoOperation with ana stamp=" << stamp
                                        << ", end sync=" << endSync << ", finalise sig=" << finish);
    int32_t code = REPLY_NOT_STARTABLE;
    if (state == DELETING || state == STARTED)
    {
        TRACE_STREAM(listScope, 1, (state == DELETING ? "@ COLI- isDeleting" : "@ COLI- isStarted"));
        code = REPLY_RUNNING;
    }
    else if (state == READY)
        code = start();
    if (code == 0)
    {
        endElement().setEndSync(endSync);
        endElement().setFinishSignal(finishSignal);
        analysisStamp = stamp;
    }
    else if (finishSignal != nullptr)
        EventController::sendError(ListElement::EVENT_ABORT, code);
    TRACE_STREAM(listScope, 1, "@ COLI- now started " << code << " with AnaStamp = " << analysisStamp);
    return code;
}

int32_t CosyList::start()
{
    killTimeout();
    previousIndex = 1;
    currentIndex = 1;
    failedIndex = 0;
    childLists.clear();
    // An open block still lacks its closing jump target. The list stays READY, so the missing
    // element can be added before another start.
    if (blockDepth != 0 || blockCode != 0)
    {
        state = READY;
        TRACE_STREAM(listScope, 1, "COLI-'" << name << "' FI- or ERPT-Element missing: error=" << REPLY_BLOCK_OPEN);
        return REPLY_BLOCK_OPEN;
    }
    state = STARTED;
    // A new number for each start is what lets sigHandler() recognise clock answers of earlier
    // runs.
    advanceRunId();
    clockId = GetPid() + CLOCK_ID_OFFSET;
    (new StartClockSignal(clockId, 0))->Send(ClockManager::getClockManagerPid());
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' started, ClockId=" << clockId);
    return 0;
}

// Executes the current element and follows the index it returns. An unchanged index means that the
// element is waiting, and control goes back to the caller until a later signal continues the list.
// The state is tested before each step, so a list halted in the meantime does not run on.
void CosyList::runElements()
{
    while (state == STARTED)
    {
        previousIndex = currentIndex;
        currentIndex = elements[static_cast<size_t>(currentIndex)]->execute(*this);
        if (currentIndex == previousIndex)
            break;
        if (timeoutTimer != nullptr)
            OSUtil::ResumeTimer(timeoutTimer);
    }
}

// carried may be null, as for a time-out. Otherwise this method takes the signal over and sends it
// back, either directly or inside the WithDrawSignal.
void CosyList::halt(int32_t newState, CosyListSignal* carried)
{
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' halt: newState=" << newState);
    (new StopClockSignal(clockId, 0))->Send(ClockManager::getClockManagerPid());
    killTimeout();
    state = newState;
    // A finish signal still held reports the failing element's error, else 1.
    const ListElement* failed = failedElement();
    const int32_t unfinished = failed != nullptr && failed->getError() != 0 ? failed->getError() : 1;
    // Handed over before the loop, since the end element's own reset is part of it.
    endElement().setUnfinishedResult(unfinished);
    for (size_t index = 1; index < elements.size(); ++index)
        elements[index]->reset();
    if (carried != nullptr)
        carried->setResult(0);
    // The manager's answer follows the release of the list's waits.
    if (syncManager == 0)
    {
        if (carried != nullptr)
            carried->ReturnToSender();
    }
    else
    {
        auto* withDraw = new WithDrawSignal();
        if (carried != nullptr)
            withDraw->InsertSignal(carried);
        withDraw->Send(syncManager);
    }
    // Cleared last: sendEndSync() and clockRequest() stamp their signals with it, so it must still
    // hold while the elements are reset.
    analysisStamp = 0;
}
