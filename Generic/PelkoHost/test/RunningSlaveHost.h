#pragma once

#include "BusRecorder.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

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

// The line that the hosted core of the type and serial has run INIT phase 6 through all its processes and
// takes commands from now on.
inline std::string HostedCoreStartedLine(const std::string& type, const std::string& serial)
{
    return "CoreManager: " + type + "_" + serial + " takes commands";
}

// The program with hosted slave cores (one of each type given), on a hub of the test's own, its pipe and
// root folder named after the test: the first slave takes the program's serial number, so that a
// controller of the program reaches its core; each further one a serial of its own (SlaveSerial), which
// a controller of its own names. A model of debug programs only is hosted by a debug program
// (debugProgram). The program runs in the environment given (that of a test that measures its memory,
// say). A test that wants the program's bus traffic from its start on has it kept by a recorder on the
// hub (recordBus). Ready once the program has started and every hosted core has passed its INIT phase 6.
// Used on the test's thread.
struct RunningSlaveHost
{
    RunningSlaveHost(const std::string& name, unsigned address, const std::string& slaveType, bool debugProgram = false)
        : RunningSlaveHost(name, address, std::vector<std::string>{slaveType}, debugProgram)
    {
    }

    RunningSlaveHost(const std::string& name, unsigned address, const std::vector<std::string>& slaveTypes,
                     bool debugProgram = false, const ChildProcess::Environment& environment = {},
                     bool recordBus = false)
        : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe)),
          recorder(recordBus ? std::make_unique<BusRecorder>(pipe) : nullptr), root(name),
          prepared(!debugProgram || ForceDebugRevision(root, address, pipe)),
          host(root, address, Arguments(pipe, slaveTypes), RunningHost::SERIAL, environment)
    {
        ready = prepared && host.Ready();
        // The hosted cores start one after another, each over its phases, in the order the bus finds
        // them (not that of the command line): all together are given the start's bound once for each.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(RunningHost::START_WAIT_MS) * slaveTypes.size();
        for (size_t i = 0; i < slaveTypes.size(); ++i)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            ready = ready && host.Program().WaitForErrorTextAfter(HostedCoreStartedLine(slaveTypes[i], SlaveSerial(i)),
                                                                  0, static_cast<int>(std::max<int64_t>(0, left.count())));
        }
    }

    // The program's arguments for the slaves on the pipe's hub (a restart on the same root takes them too).
    static std::vector<std::string> Arguments(const std::string& pipe, const std::vector<std::string>& slaveTypes)
    {
        std::vector<std::string> arguments = {"/PIPE", pipe};
        for (size_t i = 0; i < slaveTypes.size(); ++i)
        {
            arguments.push_back("/SLAVE");
            arguments.push_back(slaveTypes[i] + ":" + SlaveSerial(i));
        }
        return arguments;
    }
    // The serial number of the slave at that place of the command line: two slaves on one bus need two.
    static std::string SlaveSerial(size_t place)
    {
        std::string serial = RunningHost::SERIAL;
        serial.back() = static_cast<char>(serial.back() + place);
        return serial;
    }
    static std::vector<std::string> Arguments(const std::string& pipe, const std::string& slaveType)
    {
        return Arguments(pipe, std::vector<std::string>{slaveType});
    }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    std::unique_ptr<BusRecorder> recorder;
    TestFolder root;
    bool prepared;
    RunningHost host;
    bool ready = false;
};
