#include "StaticCoreMain.h"

#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "ServiceSlot.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"
#include "VeltoMain.h"

StaticCoreMain::StaticCoreMain(const std::string& coreName) : StaticCoreBase(coreName, CORE_TYPE)
{
    setup.coreName = coreName;
    setup.coreType = CORE_TYPE;
}

StaticCoreMain::~StaticCoreMain() = default;

void StaticCoreMain::init(InitSignal* initSignal)
{
    StaticCoreBase::init(initSignal);
    if (initSignal->getPhase() == 1)
        createServices(initSignal);
    else if (initSignal->getPhase() == 2)
        createUsbDeviceManager();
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
