#include "TraceServerRestorer.h"

#include "OSUtil.h"
#include "StateWait.h"
#include "TraceConfigStore.h"

#include <memory>

namespace
{
// Ends the restorer's process however Restore is left: a kill of the registering process ends the wait
// for the load by unwinding it, and the restorer would otherwise stay behind in the block for good.
struct RestorerEnd
{
    int32_t pid;
    // Another process, no time limit: never false.
    ~RestorerEnd() { (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE); }
};
}  // namespace

void TraceServerRestorer::Restore(int32_t block)
{
    std::unique_ptr<TraceServerRestorer> restorer(new TraceServerRestorer());
    const int32_t pid = OSUtil::CreateProcess(restorer.get(), "TraceServerRestorer", STACK_SIZE, PRIORITY, block, 0);
    if (pid <= 0)
        return;
    // Declared after the owner, so the process has ended before its owner goes.
    const RestorerEnd end{pid};
    OSUtil::StartProcess(pid);
    TraceServerRestorer* loading = restorer.get();
    StateWait::WaitUntil([loading] { return loading->done.load(); }, OSUtil::WAIT_INFINITE);
}

void TraceServerRestorer::onThreadStart()
{
    RunnableObject::onThreadStart();
    TraceConfigStore::Load(TraceConfigStore::AT_BLOCK_REGISTRATION);
    done.store(true);
    StateWait::Notify();
}
