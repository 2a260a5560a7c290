#pragma once

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "InitSignal.h"
#include "NVRAMBlockSetUp.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilBlock.h"
#include "BlockRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// A core of a type with its non-volatile memory started, for fuzz targets that read what a core keeps
// there: registration allocates the core's blocks before the INIT phases run, as a registration does;
// the processes it makes take the phases with the memory and find the pids it enters in the signal. Run runs a body in a process of the core.
// Made and dropped on the fuzzer's thread: dropped, it runs the DEINIT phases, then ending (which drops
// what registration made) and ends the block, so that the next core starts its memory anew from the files.
class NVRAMFuzzCore
{
public:
    NVRAMFuzzCore(const std::string& name, int32_t type, const std::function<void(InitSignal&)>& registration,
                  std::function<void()> ending = {})
        : block(OSUtil::CreateBlock(name.c_str(), 0, "", true)), ending(std::move(ending))
    {
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>(name);
            configuration->SetType(type);
            setUp = std::make_unique<NVRAMBlockSetUp>(block);
            AppProcess::SetInitSignal(setUp->Signal());
            registration(*setUp->Signal());
            AppProcess::SetInitSignal(nullptr);
            setUp->Init(1, 6);
        });
    }
    ~NVRAMFuzzCore()
    {
        Run([&] {
            setUp->DeInit(1, 6);
            if (ending)
                ending();
            setUp.reset();
            configuration.reset();
        });
        OSUtil::KillBlock(block);
        NVRAMHandlerProcess::resetFirstStartResult();
    }
    NVRAMFuzzCore(const NVRAMFuzzCore&) = delete;
    NVRAMFuzzCore& operator=(const NVRAMFuzzCore&) = delete;

    void Run(const std::function<void()>& body) const { BlockRunner(body, block); }

    const int32_t block;

private:
    std::unique_ptr<CoreConfiguration> configuration;
    const std::function<void()> ending;
    std::unique_ptr<NVRAMBlockSetUp> setUp;
};
