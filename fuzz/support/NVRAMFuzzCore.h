#pragma once

#include "CoreConfiguration.h"
#include "NVRAMBlockSetUp.h"
#include "OSUtilBlock.h"
#include "BlockRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A core of a type with its non-volatile memory started, for fuzz targets that read what a core keeps
// there: register allocates the core's blocks before the INIT phases run, as a registration does. Made
// on the fuzzer's thread and kept to the end of the run (its processes never stop); Run runs a body in
// a process of the core.
class NVRAMFuzzCore
{
public:
    NVRAMFuzzCore(const std::string& name, int32_t type, const std::function<void()>& registration)
        : block(OSUtil::CreateBlock(name.c_str(), 0, "", true))
    {
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>(name);
            configuration->SetType(type);
            setUp = std::make_unique<NVRAMBlockSetUp>(block);
            registration();
            setUp->Init(1, 6);
        });
    }
    NVRAMFuzzCore(const NVRAMFuzzCore&) = delete;
    NVRAMFuzzCore& operator=(const NVRAMFuzzCore&) = delete;

    void Run(const std::function<void()>& body) const { BlockRunner(body, block); }

    const int32_t block;

private:
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<NVRAMBlockSetUp> setUp;
};
