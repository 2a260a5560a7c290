#pragma once

#include <memory>

#include "OSUtil.h"

// Ends a process its owner made (none when null), waiting without limit, and deletes it. Called by the
// owner, never on the process's own thread.
template <class Process>
void killAndDelete(std::unique_ptr<Process>& process)
{
    if (process != nullptr)
        (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    process.reset();
}
