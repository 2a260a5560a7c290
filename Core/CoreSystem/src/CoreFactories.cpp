#include "CoreFactories.h"

#include "AppProcess.h"
#include "CoreBase.h"
#include "DynamicCoreBase.h"
#include "DynamicCoreParts.h"
#include "FpgaService.h"
#include "FracColMainMaker.h"
#include "ModuleMaster.h"
#include "OSUtil.h"
#include "PelkoStaticMain.h"
#include "SamplerMainMaker.h"
#include "ServiceSlot.h"
#include "StaticCoreMain.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

namespace
{
constexpr int32_t STATIC_CORE_TYPE = 2;
constexpr int32_t DYNAMIC_CORE_TYPE = 4;
constexpr int32_t RESIDENT_SLAVE_CORE_TYPE = 5;

// The common end of every factory: the main process ends and goes.
class ModuleCoreFactory : public CoreFactory
{
public:
    explicit ModuleCoreFactory(int32_t coreType) : CoreFactory(coreType) {}
    void destroyMain(CoreBase*, DeInitSignal*) override
    {
        if (mainProcess != nullptr)
            (void)OSUtil::KillProcess(mainProcess->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
        delete mainProcess;
        mainProcess = nullptr;
    }

protected:
    // Starts the main process and keeps it; the core keeps no second reference.
    void startMain(AppProcess* process)
    {
        mainProcess = process;
        if (process != nullptr)
            process->Start();
    }
};

class StaticCoreFactory : public ModuleCoreFactory
{
public:
    // The static core of this program hosts the module's dynamic cores: it keeps their types.
    StaticCoreFactory() : ModuleCoreFactory(STATIC_CORE_TYPE) { VersionInfoExtended::EnableMultiple(); }
    ~StaticCoreFactory() override
    {
        if (fpga != nullptr)
            fpga->remove();
    }
    bool preInit(CoreBase* core) override
    {
        // The module type is needed by the registration of the dynamic cores, which comes before the
        // first INIT phase.
        loadModuleType();
        FpgaService* service = ServiceSlot<FpgaService>::Get();
        if (service == nullptr)
            traceServiceMissing("FPGA driver and simulated FPGA");
        else if (auto* staticCore = dynamic_cast<StaticCoreMain*>(core))
        {
            service->install(*staticCore);
            fpga = service;
        }
        return true;
    }
    void createMain(CoreBase*, InitSignal*) override
    {
        VersionInfo::SetRevision(MODULE_REVISION);
        VersionInfo::SetBuildNo(MODULE_BUILD_NUMBER);
        VersionInfo::SetBuildDate(MODULE_BUILD_DATE);
        VersionInfo::SetBuildUser("PelkoHost");
        VersionInfo::SetBuildPath("Pelko");
        startMain(new PelkoStaticMain);
    }

private:
    // The service that installed the FPGA, which removes it again; null when none did.
    FpgaService* fpga = nullptr;
};

// A dynamic core of the module: its configuration checks incoming models with the core's own test, and
// its main process comes from the slot of MainMaker.
template <class MainMaker>
class DynamicModuleCoreFactory : public ModuleCoreFactory
{
public:
    DynamicModuleCoreFactory(bool (*typeCheck)(const std::string&), const char* mainName)
        : ModuleCoreFactory(DYNAMIC_CORE_TYPE),
          typeCheck(typeCheck),
          mainName(mainName)
    {
    }
    void createMain(CoreBase* core, InitSignal*) override
    {
        core->getConfiguration().setTypeCheckFunction(typeCheck);
        core->getConfiguration().setFamilyFunction([](const std::string&, bool, bool) { return getFamilyId(); });
        if (MainMaker* maker = ServiceSlot<MainMaker>::Get())
            startMain(maker->create());
        else
            traceServiceMissing(mainName);
    }

private:
    bool (*typeCheck)(const std::string&);
    const char* mainName;
};

// A hosted bus slave running its resident firmware: its configuration takes no model, and its main
// process is the part "Resident".
class ResidentCoreFactory : public ModuleCoreFactory
{
public:
    ResidentCoreFactory() : ModuleCoreFactory(RESIDENT_SLAVE_CORE_TYPE) {}
    bool preInit(CoreBase*) override { return false; }
    void createMain(CoreBase* core, InitSignal*) override
    {
        core->getConfiguration().setTypeCheckFunction([](const std::string&) { return false; });
        if (auto* dynamicCore = dynamic_cast<DynamicCoreBase*>(core))
            startMain(DynamicCoreParts::MakeProcess("Resident", dynamicCore->getSetup()));
    }
};
}  // namespace

CoreFactory* createStaticCoreFactory()
{
    return new StaticCoreFactory;
}

CoreFactory* createFracColCoreFactory()
{
    return new DynamicModuleCoreFactory<FracColMainMaker>(&isFracColModel, "PelkoFracColMain");
}

CoreFactory* createSamplerCoreFactory()
{
    return new DynamicModuleCoreFactory<SamplerMainMaker>(&isSamplerModel, "PelkoSamplerMain");
}

CoreFactory* createResidentCoreFactory()
{
    return new ResidentCoreFactory;
}
