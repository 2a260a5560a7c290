/*
 * Entry points through which other code drives the lists, syncs and run list of its block without
 * knowing the processes behind them. Starting, stopping, mapping, clearing and resetting each
 * build a signal and send it off without waiting for a result; getListSelector is the one call
 * that waits for an answer. The run list names are kept here, one for each block, under a lock.
 */
#include "Cosy.h"

#include "CosyEndSignal.h"
#include "AppProcess.h"
#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "MapSyncSig.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "ResetCosySignal.h"
#include "CosyManager.h"
#include "ListSelectorSignals.h"
#include "OSUtilReceive.h"
#include "SequencerRunState.h"
#include "ServiceSlot.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"
#include "SyncManager.h"
#include "SyncSignal.h"
#include "Trace.h"

namespace
{
TraceScope cosyScope("Cosy");
TraceScope abortScope("CosyAbort");
TraceScope resetScope("CosyReset");

// The run list of each block that set one; blocks start up side by side.
struct RunLists
{
    Mutex lock;
    BlockMap<std::string> byBlock GUARDED_BY(lock);
};

// Made once and never deleted, so it can still be used while static objects are being destroyed.
RunLists& runLists()
{
    static RunLists* lists = new RunLists;
    return *lists;
}

// What getRunList returns for a block that has set none.
constexpr const char* NO_RUN_LIST = "-4";

// Shared by abort and reset, which differ in the flag alone. A signal passed in is put inside the
// reset and travels with it.
void sendReset(bool abort, SigBase* signal)
{
    auto* reset = new ResetCosySignal(abort);
    if (signal != nullptr)
        reset->InsertSignal(signal);
    reset->Send(Cosy::getManagerPid());  // pid 0 frees it with the signal inside
}
}  // namespace

// The finish signal rides inside the request and belongs to it from here on: the caller must not
// free it or send it.
void Cosy::startList(const std::string& selector, int32_t endSync, CosyEndSignal* finishSignal, int32_t analysisStamp)
{
    auto* request = new StartInternalSignal(selector, endSync, analysisStamp);
    if (finishSignal != nullptr)
        request->InsertSignal(finishSignal);
    request->Send(getManagerPid());  // pid 0 frees it with its notification
}

void Cosy::stopList(const std::string& selector)
{
    (new StopInternalSignal(selector))->Send(getManagerPid());
}

std::string Cosy::getListSelector(const std::string& selector, AppProcess* process)
{
    TRACE_STREAM(cosyScope, 1, "COSY- get selector for '" << selector << "'");
    const int32_t manager = getManagerPid();
    // A signal sent to no manager would never come back: the caller gets the preset answer instead.
    if (manager == 0)
        return GetListSelectorSignal::NO_ANSWER;
    SigBase* question = new GetListSelectorSignal(selector);
    if (process != nullptr)
        process->sendSynchronousSignal(question, manager, true, -1);
    else
        (void)OSUtil::SendSynchronousSignalBySignal(question, manager, nullptr, -1);
    // question is looked at afresh after the wait: what is there now may be null or of another
    // type, and then NO_ANSWER stands.
    std::string answer = GetListSelectorSignal::NO_ANSWER;
    if (auto* answered = signalCast<GetListSelectorSignal>(question))
        answer = answered->getListName();
    if (question != nullptr)
        question->free();
    return answer;
}

void Cosy::setListSelector(const std::string& selector, const std::string& listName)
{
    TRACE_STREAM(cosyScope, 1, "COSY- set a selector to '" << selector << "/" << listName << "'");
    (new SetListSelectorSignal(selector, listName))->Send(getManagerPid());
}

void Cosy::setListSelectorText(const std::string& selector, const std::string& listText)
{
    setListSelector(selector, listText);
}

void Cosy::sendSync(int32_t sync, int32_t analysisStamp)
{
    TRACE_STREAM(cosyScope, 1, "Cosy- send sync " << sync << " with anaStamp " << analysisStamp);
    (new SyncSignal(true, sync, analysisStamp))->Send(0);
}

namespace
{
// Lets through syncs below 70000, negative ones included, and 80000 to 89998: 69999 and 80000
// pass, while 70000, 79999 and 89999 do not.
bool isMappable(int32_t sync)
{
    return sync < 70000 || (sync >= 80000 && sync <= 89998);
}
}  // namespace

// True means that both numbers were allowed and the request was sent, not that the mapping is in
// force yet.
bool Cosy::mapSync(int32_t from, int32_t to)
{
    if (!isMappable(from) || !isMappable(to))
        return false;
    (new MapSyncSig(from, to))->Send(SyncManager::pidOfBlock());
    return true;
}

// ERASE in place of a target asks for the mapping to be removed; unlike in mapSync, the number is
// not checked.
void Cosy::unmapSync(int32_t sync)
{
    (new MapSyncSig(sync, MapSyncSig::ERASE))->Send(SyncManager::pidOfBlock());
}

void Cosy::clearSync(int32_t sync)
{
    TRACE_STREAM(cosyScope, 1, "Cosy- clear sync " << sync);
    // 0 stands for no sync, so there is nothing to clear.
    if (sync == 0)
        return;
    auto* clear = new ClearSig();
    clear->sync = sync;
    clear->all = false;
    clear->Send(SyncManager::pidOfBlock());
}

// Gives 0 when no run state is to be had from the service slot.
int32_t Cosy::currentAnalysisStamp()
{
    SequencerRunState* state = ServiceSlot<SequencerRunState>::Get();
    return state != nullptr ? state->currentAnalysisStamp() : 0;
}

int32_t Cosy::analysisMasters()
{
    SequencerRunState* state = ServiceSlot<SequencerRunState>::Get();
    return state != nullptr ? state->analysisMasters() : 0;
}

void Cosy::setRunList(const std::string& name)
{
    RunLists& lists = runLists();
    MutexLock guard(lists.lock);
    lists.byBlock.Insert(OSUtil::GetCurrentBlock(), name);
}

std::string Cosy::getRunList()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    // The name is copied out under the lock, so the trace below runs without holding it.
    std::string name = NO_RUN_LIST;
    {
        RunLists& lists = runLists();
        MutexLock guard(lists.lock);
        if (lists.byBlock.Contains(block))
            name = lists.byBlock.Get(block);
    }
    TRACE_STREAM(cosyScope, 1, "COSY- get run list '" << name << "' for block " << block);
    return name;
}

void Cosy::clearRunList()
{
    RunLists& lists = runLists();
    MutexLock guard(lists.lock);
    // A block whose lists never set one has nothing to clear.
    const int32_t block = OSUtil::GetCurrentBlock();
    if (lists.byBlock.Contains(block))
        lists.byBlock.Remove(block);
}

void Cosy::abort(SigBase* signal)
{
    TRACE_STREAM(abortScope, 1, "COSY- abort ...");
    sendReset(true, signal);
}

void Cosy::reset(SigBase* signal)
{
    TRACE_STREAM(resetScope, 1, "COSY- reset ...");
    sendReset(false, signal);
}

int32_t Cosy::getManagerPid()
{
    return CosyManager::managerPidOfBlock();
}
