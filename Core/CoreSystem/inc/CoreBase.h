#pragma once

#include <string>
#include <vector>

#include "CoreConfiguration.h"

class AppProcess;
class DeInitSignal;
class InitSignal;

// The base of every core object (the static core, the dynamic cores, the hosted slave cores). It owns
// the core's configuration record and keeps the processes the core started, so that the core can end
// them again. The core's manager makes it, hands it each phase and destroys it, all on the manager's
// thread in the core's block.
class CoreBase
{
public:
    explicit CoreBase(const std::string& coreName);
    // Forgets the started processes (ending them is killProcesses' work) and drops the configuration.
    virtual ~CoreBase();
    CoreBase(const CoreBase&) = delete;
    CoreBase& operator=(const CoreBase&) = delete;

    // The core's own work of an INIT phase (the phase is the signal's), before the processes see it.
    virtual void init(InitSignal* initSignal) = 0;
    // The core's own work of a DEINIT phase, after the processes have seen it.
    virtual void deinit(DeInitSignal* deinitSignal) = 0;
    // Runs once the core is built when the core's factory asks for it.
    virtual void onPreInit();

    // Keeps the process and starts it.
    void addProcess(AppProcess* process);
    // Ends the kept processes, the last started first, waiting for each; deletes each one that ended.
    void killProcesses();

    CoreConfiguration& getConfiguration() { return configuration; }

private:
    CoreConfiguration configuration;
    std::vector<AppProcess*> processes;
};
