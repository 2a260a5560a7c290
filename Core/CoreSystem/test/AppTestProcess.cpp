/*
 * Notes each signal with the abort and deinit state on arrival, then offers it to the test's
 * onSignal and, if that declines, to the system handling. The process thread writes the list;
 * readers get copies under the same mutex.
 */
#include "AppTestProcess.h"

#include "FunctionProcess.h"
#include "GroupSignal.h"
#include "OSUtil.h"

#include <gtest/gtest.h>

TYPED_OBJECT_DEFINE(AppTestSig, SigBase, SignalType::KIND_SIGNAL, "AppTestSig")

std::atomic<int> AppTestSig::alive{0};

AppTestProcess::AppTestProcess(const char* name, int joinFlag, bool fastAbort)
    : AppProcess(name, 20, 8000, joinFlag), fastAbort(fastAbort)
{
}

AppTestProcess::~AppTestProcess()
{
    // Done in this destructor so that the thread has ended before onSignal, the list and the mutex
    // are destroyed.
    EXPECT_TRUE(OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE));
}

void AppTestProcess::onThreadStart()
{
    if (fastAbort)
        AppProcess::onThreadStart();
    else
        prepareThread(false);
}

void AppTestProcess::sigHandler(SigBase* signal)
{
    // Filled in first, because the handling below may free the signal.
    HandledSignal entry{signal->getType().getName(), GetAbortCount(), DeInitSeen(), 0, 0, 0};
    if (auto* member = dynamic_cast<GroupSignal*>(signal))
    {
        entry.reason = member->getReason();
        entry.requester = member->getRequester();
        entry.sentBy = member->getSentBy();
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        handled.push_back(entry);
    }
    if (onSignal && onSignal(signal))
        return;
    handleSystemSignal(signal);
}

std::vector<HandledSignal> AppTestProcess::Handled()
{
    std::lock_guard<std::mutex> guard(mutex);
    return handled;
}

std::vector<std::string> AppTestProcess::HandledNames()
{
    std::vector<std::string> names;
    for (const HandledSignal& entry : Handled())
        names.push_back(entry.className);
    return names;
}

// An entry is added before its signal is handled, so reaching the count does not mean the last
// handling is finished.
bool AppTestProcess::WaitForCount(size_t count, CallSite where)
{
    return WaitUntil(
        [&] {
            std::lock_guard<std::mutex> guard(mutex);
            return handled.size() >= count;
        },
        std::to_string(count) + " handled signals", where);
}
