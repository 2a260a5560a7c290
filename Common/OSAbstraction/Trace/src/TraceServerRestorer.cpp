#include "TraceServerRestorer.h"

#include "OSUtil.h"
#include "StateWait.h"
#include "TraceConfigStore.h"

void TraceServerRestorer::Restore(int32_t block)
{
    TraceServerRestorer* restorer = new TraceServerRestorer();
    const int32_t pid = OSUtil::CreateProcess(restorer, "TraceServerRestorer", STACK_SIZE, PRIORITY, block, 0);
    if (pid > 0)
    {
        OSUtil::StartProcess(pid);
        StateWait::WaitUntil([restorer] { return restorer->done.load(); }, OSUtil::WAIT_INFINITE);
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    }
    delete restorer;
}

void TraceServerRestorer::onThreadStart()
{
    RunnableObject::onThreadStart();
    TraceConfigStore::Load(TraceConfigStore::AT_BLOCK_REGISTRATION);
    done.store(true);
    StateWait::Notify();
}
