#include "StaticCoreMain.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "ServiceSlot.h"
#include "StaticHardwareMaker.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"
#include "TraceForced.h"
#include "VeltoMain.h"

StaticCoreMain::StaticCoreMain(const std::string& coreName) : StaticCoreBase(coreName, CORE_TYPE)
{
    setup.coreName = coreName;
    setup.coreType = CORE_TYPE;
}

StaticCoreMain::~StaticCoreMain()
{
    // The processes end first, so that none of them reaches the FPGA or the interrupt controller after
    // they are gone.
    killProcesses();
    simulatedFpga.reset();
    interruptController.reset();
    nvramHandler.reset();
}

void StaticCoreMain::setFPGA(FPGADriver* driver)
{
    if (fpgaDriver != nullptr)
    {
        TRACE_FORCE_STREAM("StaticCoreMain::setFPGA: alreay set");
        ASSERT(false);
    }
    fpgaDriver = driver;
}

StaticHardwarePart* StaticCoreMain::setSimulFPGA(std::unique_ptr<StaticHardwarePart> simulated)
{
    if (simulatedFpga)
    {
        TRACE_FORCE_STREAM("StaticCoreMain::setSimulFPGA: alreay set");
        ASSERT(false);
    }
    simulatedFpga = std::move(simulated);
    return simulatedFpga.get();
}

int32_t StaticCoreMain::setupHardware()
{
    hardwareReady = true;
    StaticHardwareMaker* hardware = ServiceSlot<StaticHardwareMaker>::Get();
    if (hardware == nullptr)
    {
        traceServiceMissing("StaticHardware");
        return 0;
    }
    if (!simulatedFpga)
        simulatedFpga = hardware->createSimulatedFpga();
    interruptController = hardware->createInterruptController();
    return simulatedFpga->start();
}

void StaticCoreMain::init(InitSignal* initSignal)
{
    StaticCoreBase::init(initSignal);
    switch (initSignal->getPhase())
    {
    case 1:
        if (!hardwareReady)
            (void)setupHardware();  // the simulated FPGA's start has no failure on this host
        createServices(initSignal);
        break;
    case 2:
        createUsbDeviceManager();
        break;
    case 4:
        // The core opens its interrupts in this phase. The interrupt controller's processes are made here,
        // outside the phase's list of processes: they see the interrupts open, so that its timed process
        // runs at once instead of waiting for a phase it never gets.
        if (CoreConfiguration* core = CoreConfiguration::Current())
            core->SetInterruptsOpen(true);
        if (interruptController)
            (void)interruptController->start();  // the simulated controller's start cannot fail
        break;
    default:
        break;
    }
}

void StaticCoreMain::deinit(DeInitSignal* deinitSignal)
{
    if (deinitSignal->getPhase() == 6)
        fanHandler.reset();
    StaticCoreBase::deinit(deinitSignal);
}

void StaticCoreMain::createServices(InitSignal* initSignal)
{
    addPart("DiagProcess");
    addPart("StaticMiscMain");
    fanHandler = DynamicCoreParts::MakeGroup("FanHandler", setup, *initSignal);
    addPart("TagHandler");
    addPart("EETagHandler");
    addPart("RFTagHandler");
    // The misc main follows the bus power state: the bus switches power through it.
    const int32_t powerPid = initSignal->lookupPid("StaticMiscMain");
    if (VeltoMain* bus = getVeltoMain(); bus != nullptr && powerPid != 0)
        bus->SetPowerPid(powerPid);
    nvramHandler = DynamicCoreParts::MakeGroup("NVRAMHandler", setup, *initSignal);
    // Marks the block with flag 1 of the event controller's per-block flags: its processes may send to
    // the controllers of group 1. Nothing of it is kept.
    (void)DynamicCoreParts::MakeGroup("EventControllerFlags", setup, *initSignal);
}

void StaticCoreMain::addPart(const char* name)
{
    if (AppProcess* process = DynamicCoreParts::MakeProcess(name, setup))
        addProcess(process);
}

namespace
{
// The static core object of the program and the platform reference of the static core manager.
class StaticCoreMainProvider final : public StaticCoreMainMaker, public StaticCorePlatform
{
public:
    CoreBase* create(const std::string& coreName) override { return new StaticCoreMain(coreName); }
    void start() override { StaticCoreBase::startPlatform(); }
    void stop() override { StaticCoreBase::stopPlatform(); }
};

StaticCoreMainProvider provider;
const ServiceSlot<StaticCoreMainMaker>::Registrar coreMakerRegistrar(provider);
const ServiceSlot<StaticCorePlatform>::Registrar platformRegistrar(provider);
}  // namespace
