#pragma once

#include <memory>
#include <string>

#include "DynamicCoreSetup.h"
#include "StaticCoreBase.h"

class DynamicCoreGroup;

// The firmware's static core object: the shared static core base of the main firmware (core type 2)
// and the static core's service processes, which it creates in INIT phase 1 after the base's: the
// diagnosis process, "StaticMiscMain", the fan handler (kept until DEINIT phase 6), the tag handlers
// and the NVRAM handler (kept until the core ends). Each comes from the core parts table under its
// name; one without a maker is left out. INIT phase 2 creates the simulated USB device manager.
//
// The static core manager makes it through the core-manager hooks, which this library installs before
// main. Made, driven and destroyed on the static core manager's thread.
class StaticCoreMain : public StaticCoreBase
{
public:
    static constexpr int32_t CORE_TYPE = 2;

    explicit StaticCoreMain(const std::string& coreName);
    ~StaticCoreMain() override;

    void init(InitSignal* initSignal) override;
    void deinit(DeInitSignal* deinitSignal) override;

private:
    void createServices(InitSignal* initSignal);
    void addPart(const char* name);

    DynamicCoreSetup setup;
    std::unique_ptr<DynamicCoreGroup> fanHandler;
    std::unique_ptr<DynamicCoreGroup> nvramHandler;
};
