/*
 * Enters threads that the OS model did not start into the process table, and takes them out again.
 * Registration has to run on the thread concerned, because it stores the calling thread's id and
 * makes the record current for it. A static object does both for the main thread.
 */
#include <cstring>
#include <mutex>

#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "QueueElement.h"
#include "RunnableObject.h"
#include "Thread.h"

namespace
{
// The owner of an external process: a process object without run loop, whose state stays 0.
class ExternalProcessOwner : public RunnableObject
{
public:
    void onThreadStart() override {}
    void run() override {}
    void onThreadEnd() override {}
};

// The main thread is process "MainThread" from before main to the end of the program.
struct MainThreadRegistration
{
    MainThreadRegistration() { RegisterExternalProcess("MainThread", OSUtil::MAIN_THREAD_PID, OSUtil::MAIN_BLOCK); }
    ~MainThreadRegistration() { UnregisterExternalProcess(OSUtil::MAIN_THREAD_PID); }
};
MainThreadRegistration mainThreadRegistration;
}  // namespace

void RegisterExternalProcess(const char* name, int32_t pid, int32_t block)
{
    // Compared as unsigned: a pid of -2 counts as 4294967294 and not as a small number, while -1
    // is refused separately.
    if (static_cast<uint32_t>(pid) < OSUtil::FIRST_EXTERNAL_PID || pid == -1)
        return;
    auto record = std::make_shared<ProcessRecord>();
    record->placeholderOwner = std::make_unique<ExternalProcessOwner>();
    record->owner = record->placeholderOwner.get();
    record->pid = pid;
    std::strncpy(record->name, name == nullptr ? "" : name, OSUtil::MAX_NAME_LENGTH);
    record->fastCount = OSUtil::NO_FAST_SEM;
    record->block = block == 0 ? OSUtil::GetCurrentBlock() : block;
    record->threadId = Thread::CurrentThreadId();
    ProcessTable::SetCurrent(record);
    ProcessTable::Instance().Enter(record);
}

void UnregisterExternalProcess(int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || !record->isExternal())
        return;
    ProcessTable::SetCurrent(table.Find(OSUtil::MAIN_THREAD_PID), false);
    // For the main pid the lookup above yields the very record being removed, so it must not stay
    // current.
    if (ProcessTable::Current() == record.get())
        ProcessTable::SetCurrent(nullptr);
    // Closing the queue hands back what was never received; these elements have to be discarded
    // here, before the record leaves the table.
    for (QueueElement* element : record->queue.Close())
        QueueElement::Discard(element, pid);
    table.Remove(record.get());
}
