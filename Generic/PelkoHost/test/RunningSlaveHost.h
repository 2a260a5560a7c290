#pragma once

#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

// The program with one hosted slave core, on a hub of the test's own, its pipe and root folder named after
// the test: the slave takes the program's serial number, so that a controller of the program reaches its
// core. Ready once the program has started and the hosted core has passed its INIT phase 6. Used on the
// test's thread.
struct RunningSlaveHost
{
    RunningSlaveHost(const std::string& name, unsigned address, const std::string& slaveType)
        : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe)), root(name),
          host(root, address, Arguments(pipe, slaveType))
    {
        ready = host.Ready() && host.Program().WaitForErrorText("INIT: (6) send to " + slaveType + "_");
    }

    // The program's arguments for the slave on the pipe's hub (a restart on the same root takes them too).
    static std::vector<std::string> Arguments(const std::string& pipe, const std::string& slaveType)
    {
        return {"/PIPE", pipe, "/SLAVE", slaveType + ":" + RunningHost::SERIAL};
    }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    TestFolder root;
    RunningHost host;
    bool ready = false;
};
