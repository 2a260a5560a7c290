#pragma once

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilBlock.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A core with a running non-volatile memory handler (its own for the static core, type 2; the static
// core's for a module core, type 4, made after it), carried through the phases of its start and stop by
// the test. What the test makes in the core is made with Run before INIT phase 5, when the handler takes
// its allocations; processes made with MakeParts take part in the phases. Made and dropped on the test's
// thread, under a file-system root of the test's own.
class DiagTestCore
{
public:
    explicit DiagTestCore(const std::string& name = "DiagCore", int32_t type = 2)
        : block(OSUtil::CreateBlock(name.c_str(), 0, "", true))
    {
        if (type == 2)
            NVRAMHandlerProcess::resetFirstStartResult();
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>(name);
            configuration->SetType(type);
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetRevision("01.00");
            VersionInfo::SetBuildNo("0042");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            NVRAMHandler::create();
            AppProcess::SetInitSignal(nullptr);
        });
    }
    ~DiagTestCore()
    {
        Run([&] {
            if (NVRAMHandler::exists())
                NVRAMHandler::destroy();
            initSignal->free();
            VersionInfo::Deinit();
            configuration.reset();
        });
        OSUtil::KillBlock(block);
    }
    DiagTestCore(const DiagTestCore&) = delete;
    DiagTestCore& operator=(const DiagTestCore&) = delete;

    // Runs body in a new process of the core and waits until it has returned.
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess process("DiagTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the core did not return";
    }
    // Runs body in the core with its init signal current: the processes it makes take part in the phases.
    void MakeParts(const std::function<void()>& body)
    {
        Run([&] {
            AppProcess::SetInitSignal(initSignal);
            body();
            AppProcess::SetInitSignal(nullptr);
        });
    }
    // Enters a name with a pid into the pid map of the phases, for a neighbour the test leaves out.
    void NamePart(const std::string& name, int32_t pid) { initSignal->setPid(name, pid); }
    void Init(int32_t from, int32_t to)
    {
        Run([&] {
            for (int32_t phase = from; phase <= to; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    // The DEINIT phases, which save the handler's storages.
    void Stop()
    {
        Run([&] {
            auto* signal = new DeInitSignal(block, 0);
            signal->copyPids(initSignal);
            for (int32_t phase = 1; phase <= 6; ++phase)
                runDeInitPhase(phase, signal);
            signal->free();
        });
    }

    const int32_t block;

private:
    std::unique_ptr<CoreConfiguration> configuration;
    InitSignal* initSignal = nullptr;
};
