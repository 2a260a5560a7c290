#pragma once

#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

// Makes the next start on root a debug program as its users do: a first start writes the version files,
// then the module core's shell forces the debug revision. True when the first start has ended well.
inline bool ForceDebugRevision(const TestFolder& root, unsigned address, const std::string& pipe)
{
    RunningHost first(root, address, {"/PIPE", pipe});
    if (!first.Ready())
        return false;
    ChildProcess& program = first.Program();
    // The module core's block (4) holds the version information.
    program.Type("bshell 4");
    program.Type("ton");
    program.Type("call ModuleForceDebugRevision(1)");
    const bool forced = program.WaitForErrorText("state: enabled for");
    EXPECT_TRUE(forced) << program.ErrorOutput();
    const int exit = first.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
    return forced && WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
}

// The program with one hosted slave core, on a hub of the test's own, its pipe and root folder named after
// the test: the slave takes the program's serial number, so that a controller of the program reaches its
// core. A model of debug programs only is hosted by a debug program (debugProgram). Ready once the program
// has started and the hosted core has passed its INIT phase 6. Used on the test's thread.
struct RunningSlaveHost
{
    RunningSlaveHost(const std::string& name, unsigned address, const std::string& slaveType, bool debugProgram = false)
        : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe)), root(name),
          prepared(!debugProgram || ForceDebugRevision(root, address, pipe)),
          host(root, address, Arguments(pipe, slaveType))
    {
        ready = prepared && host.Ready() && host.Program().WaitForErrorText("INIT: (6) send to " + slaveType + "_");
    }

    // The program's arguments for the slave on the pipe's hub (a restart on the same root takes them too).
    static std::vector<std::string> Arguments(const std::string& pipe, const std::string& slaveType)
    {
        return {"/PIPE", pipe, "/SLAVE", slaveType + ":" + RunningHost::SERIAL};
    }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    TestFolder root;
    bool prepared;
    RunningHost host;
    bool ready = false;
};
