#include "CoreBase.h"

#include "AppProcess.h"
#include "OSUtil.h"

CoreBase::CoreBase(const std::string& coreName) : configuration(coreName) {}

CoreBase::~CoreBase() = default;

void CoreBase::onPreInit() {}

void CoreBase::addProcess(AppProcess* process)
{
    processes.push_back(process);
    process->Start();
}

void CoreBase::killProcesses()
{
    for (auto entry = processes.rbegin(); entry != processes.rend(); ++entry)
    {
        if (OSUtil::KillProcess((*entry)->GetPid(), OSUtil::WAIT_INFINITE))
            delete *entry;
    }
    processes.clear();
}
