#pragma once

#include <memory>
#include <string>

#include "DynamicCoreSetup.h"
#include "StaticCoreBase.h"

class DynamicCoreGroup;
class FPGADriver;
class StaticHardwarePart;

// The firmware's static core object: the shared static core base of the main firmware (core type 2)
// and the static core's service processes, which it creates in INIT phase 1 after the base's: the
// diagnosis process, "StaticMiscMain", the fan handler (kept until DEINIT phase 6), the tag handlers
// and the NVRAM handler (kept until the core ends). Each comes from the core parts table under its
// name; one without a maker is left out. Before them, once, it sets up the hardware layer: the simulated
// FPGA (the one the factory installed, or the hardware services' default) started and the interrupt
// controller created, which INIT phase 4 starts. INIT phase 2 creates the simulated USB device manager.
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

    // The program's FPGA register driver, which the core uses but does not own (it outlives the core). A
    // second call is the assertion "StaticCoreMain::setFPGA: alreay set"; the new one is kept.
    void setFPGA(FPGADriver* driver);
    FPGADriver* getFPGA() const { return fpgaDriver; }
    // The simulated FPGA (owned), answered back; the hardware set-up then makes no default one. A second
    // call is the assertion "StaticCoreMain::setSimulFPGA: alreay set"; the new one is kept.
    StaticHardwarePart* setSimulFPGA(std::unique_ptr<StaticHardwarePart> simulatedFpga);
    // Makes the default simulated FPGA unless one is set, creates the interrupt controller, starts the
    // simulated FPGA and answers its start's result; the hardware services not installed, it traces
    // them as not available and answers 0. Runs once: INIT phase 1 calls it when it has not run.
    int32_t setupHardware();

private:
    void createServices(InitSignal* initSignal);
    void addPart(const char* name);

    DynamicCoreSetup setup;
    FPGADriver* fpgaDriver = nullptr;
    std::unique_ptr<StaticHardwarePart> simulatedFpga;
    std::unique_ptr<StaticHardwarePart> interruptController;
    bool hardwareReady = false;
    std::unique_ptr<DynamicCoreGroup> fanHandler;
    std::unique_ptr<DynamicCoreGroup> nvramHandler;
};
