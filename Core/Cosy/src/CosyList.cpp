#include "CosyList.h"

#include "CounterSignals.h"

#include "CosyEndSignal.h"
#include "CosyListSignals.h"
#include "EndElmt.h"
#include "ErrorElmt.h"
#include "EventController.h"
#include "ListElement.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "StartInternalSignal.h"
#include "SyncManagerSignals.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace
{
TraceScope listScope("CosyList");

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

CosyList::CosyList(const std::string& name, const std::string& description, int32_t slot, int32_t syncManager)
    : AppProcess(name.c_str(), PRIORITY, STACK_SIZE, 0), name(name), description(description), slot(slot),
      syncManager(syncManager)
{
    elements.reserve(40);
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
    killTimeout();
}

int32_t CosyList::addElement(std::unique_ptr<ListElement>& element)
{
    MutexLock guard(lock);
    if (state == STARTED)
    {
        TRACE_STREAM(listScope, 1, "COLI-'" << name << "' Element can't be added: " << element->getText());
        return REPLY_NOT_ADDED;
    }
    const auto n = static_cast<int32_t>(elements.size());
    element->setNext(n);
    element->setSelf(n - 1);
    std::string description;
    element->dump(description);
    elements.insert(elements.end() - 1, std::move(element));
    elements.back()->setSelf(n);
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' ADD-ELEMT: " << description);
    return 0;
}

int32_t CosyList::elementCount() const
{
    MutexLock guard(lock);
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

std::string CosyList::statusTextLocked() const
{
    std::ostringstream text;
    text << "List[" << name << "]'" << stateName(state) << "', cnsmrId=" << std::uppercase << std::hex << slot
         << std::dec << ", anaStmp=" << analysisStamp << ", runID=" << runId;
    if (state == STARTED)
        text << " '" << elements[static_cast<size_t>(currentIndex)]->getText() << "' ";
    return text.str();
}

std::string CosyList::dumpText() const
{
    MutexLock guard(lock);
    std::string text = "----\nCOSY-" + statusTextLocked() + "\nchild(s) ";
    if (childLists.empty())
        text += "none";
    for (auto child = childLists.begin(); child != childLists.end(); ++child)
        text += (child == childLists.begin() ? "" : ", ") + *child;
    text += "\nstack empty\n";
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

void CosyList::awaitSyncs(const std::vector<int32_t>& syncs, uint8_t consumeMode)
{
    // The list's process id tells its waits from those of every other list.
    (new AwaitSyncsSig(GetPid(), syncs.data(), static_cast<int32_t>(syncs.size()), consumeMode, runId))->Send(syncManager);
}

void CosyList::checkSyncs(const std::vector<int32_t>& syncs)
{
    (new CheckSyncSig(GetPid(), syncs.data(), static_cast<int32_t>(syncs.size()), runId))->Send(syncManager);
}

EndElmt& CosyList::endElement() const
{
    return static_cast<EndElmt&>(*elements.back());
}

void CosyList::sigHandler(SigBase* signal)
{
    MutexLock guard(lock);
    if (auto* reply = signalCast<TotabSignal>(signal))
    {
        SignalHandle<TotabSignal> held(reply);
        if (state == STARTED)
        {
            elements[static_cast<size_t>(currentIndex)]->totabReply(*this, *held);
            runElements();
        }
    }
    else if (auto* check = signalCast<CheckSyncSig>(signal))
    {
        SignalHandle<CheckSyncSig> held(check);
        if (state == STARTED)
        {
            elements[static_cast<size_t>(currentIndex)]->checkSync(held->fulfilled != 0);
            runElements();
        }
    }
    else if (auto* await = signalCast<AwaitSyncsSig>(signal))
    {
        SignalHandle<AwaitSyncsSig> held(await);
        if (state == STARTED)
        {
            const bool available = held->fulfilled != 0;
            elements[static_cast<size_t>(currentIndex)]->syncAvailable(available, held->firstSync());
            if (available)
                runElements();
        }
    }
    else if (auto* decremented = signalCast<DecCounter>(signal))
    {
        SignalHandle<DecCounter> held(decremented);
        if (state == STARTED)
        {
            elements[static_cast<size_t>(currentIndex)]->counterDecremented(*held);
            runElements();
        }
    }
    else if (auto* start = signalCast<StartSignal>(signal))
    {
        const int32_t code = putIntoOperation(start->getEndSync(), 0, nullptr);
        TRACE_STREAM(listScope, 1, "COLI-Start '" << name << "' error = " << code);
        start->setResult(code);
        start->ReturnToSender();
        if (code == 0)
            runElements();
    }
    else if (auto* internal = signalCast<StartInternalSignal>(signal))
        onStartInternal(internal);
    else if (auto* stop = signalCast<StopSignal>(signal))
    {
        halt(READY, stop);
        TRACE_STREAM(listScope, 1, "COLI-Stop '" << name << "' :StopSignal: error=" << 0);
    }
    else if (auto* remove = signalCast<DeleteSignal>(signal))
    {
        TRACE_STREAM(listScope, 1, "COLI-Del '" << name << "' " << (state == DELETING ? "is already deleting!" : ""));
        if (state == DELETING)
            remove->ReturnToSender();
        else
            halt(DELETING, remove);
    }
    else if (auto* timeOver = signalCast<TimeOverSignal>(signal))
        onTimeOver(timeOver);
    else if (auto* withDraw = signalCast<WithDrawSignal>(signal))
    {
        SignalHandle<WithDrawSignal> held(withDraw);
        if (SigBase* carried = held->takeSignal())
            carried->ReturnToSender();
        TRACE_STREAM(listScope, 1, "COLI-WithDraw '" << name << "' WithDrawSignal: done");
    }
    else
        handleSystemSignal(signal);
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
        finish->setResult(code);
        finish->ReturnToSender();
    }
}

bool CosyList::setTimeout(int64_t hundredths)
{
    killTimeout();
    if (hundredths <= 0)
        return true;
    // In 64 bits: the longest time of the element syntax is far beyond the timer's 32-bit milliseconds.
    const int64_t ms = hundredths * 10;
    if (ms > std::numeric_limits<uint32_t>::max())
    {
        TRACE_STREAM(listScope, 1, "COLI-'" << name << "' time-out of " << ms << " ms refused");
        return false;
    }
    const auto timeMs = ms < 100 ? SHORTEST_TIMEOUT_MS : static_cast<uint32_t>(ms);
    timeoutTimer = OSUtil::SetTimer(timeMs, TIMEOUT_COOKIE, 1, nullptr);
    return true;
}

void CosyList::killTimeout()
{
    if (timeoutTimer != nullptr)
        OSUtil::KillTimer(timeoutTimer);
    timeoutTimer = nullptr;
}

void CosyList::onTimeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    if (state != STARTED)
        return;
    const uint32_t index = held->getCookie();
    TRACE_STREAM(listScope, 1, "COLI-TimeOvr '" << name << "' started, Element[" << index << "]");
    if (index == TIMEOUT_COOKIE)
    {
        halt(READY, nullptr);
        EventController::sendError(ERROR_TIMEOUT, static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 10)));
    }
    else if (index == static_cast<uint32_t>(currentIndex))
        elements[static_cast<size_t>(currentIndex)]->timeOver();
    runElements();
}

int32_t CosyList::putIntoOperation(int32_t endSync, int32_t stamp, CosyEndSignal* finishSignal)
{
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
    state = STARTED;
    advanceRunId();
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' started");
    return 0;
}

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

void CosyList::halt(int32_t newState, CosyListSignal* carried)
{
    TRACE_STREAM(listScope, 1, "COLI-'" << name << "' halt: newState=" << newState);
    killTimeout();
    state = newState;
    // A finish signal still held reports the failing element's error, else 1.
    const ListElement* failed = failedElement();
    const int32_t unfinished = failed != nullptr && failed->getError() != 0 ? failed->getError() : 1;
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
    analysisStamp = 0;
}
