#include "CoreFactories.h"

#include <functional>

#include "AppProcess.h"
#include "CoreBase.h"
#include "ModuleMaster.h"
#include "ModuleServices.h"
#include "OSUtil.h"
#include "PelkoStaticMain.h"
#include "VersionInfo.h"

namespace
{
constexpr int32_t STATIC_CORE_TYPE = 2;
constexpr int32_t DYNAMIC_CORE_TYPE = 4;

// The common end of every factory: the main process ends and goes.
class ModuleCoreFactory : public CoreFactory
{
public:
    explicit ModuleCoreFactory(int32_t coreType) : CoreFactory(coreType) {}
    void destroyMain(CoreBase*, DeInitSignal*) override
    {
        if (mainProcess != nullptr)
            OSUtil::KillProcess(mainProcess->GetPid(), OSUtil::WAIT_INFINITE);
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
    StaticCoreFactory() : ModuleCoreFactory(STATIC_CORE_TYPE) {}
    ~StaticCoreFactory() override
    {
        if (fpgaInstalled && getModuleServices().removeFpga)
            getModuleServices().removeFpga();
    }
    bool preInit(CoreBase*) override
    {
        // The module type is needed by the registration of the dynamic cores, which comes before the
        // first INIT phase.
        loadModuleType();
        if (getModuleServices().installFpga)
        {
            getModuleServices().installFpga();
            fpgaInstalled = true;
        }
        else
        {
            traceServiceMissing("FPGA driver and simulated FPGA");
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
    bool fpgaInstalled = false;
};

// A dynamic core of the module: its configuration checks incoming models with the core's own test.
class DynamicModuleCoreFactory : public ModuleCoreFactory
{
public:
    DynamicModuleCoreFactory(bool (*typeCheck)(const std::string&), std::function<AppProcess*()> ModuleServices::*maker,
                             const char* mainName)
        : ModuleCoreFactory(DYNAMIC_CORE_TYPE),
          typeCheck(typeCheck),
          maker(maker),
          mainName(mainName)
    {
    }
    void createMain(CoreBase* core, InitSignal*) override
    {
        core->getConfiguration().setTypeCheckFunction(typeCheck);
        core->getConfiguration().setFamilyFunction([](const std::string&, bool, bool) { return getFamilyId(); });
        const auto& make = getModuleServices().*maker;
        if (make)
            startMain(make());
        else
            traceServiceMissing(mainName);
    }

private:
    bool (*typeCheck)(const std::string&);
    std::function<AppProcess*()> ModuleServices::*maker;
    const char* mainName;
};
}  // namespace

CoreFactory* createStaticCoreFactory()
{
    return new StaticCoreFactory;
}

CoreFactory* createFracColCoreFactory()
{
    return new DynamicModuleCoreFactory(&isFracColModel, &ModuleServices::createFracColMain, "PelkoFracColMain");
}

CoreFactory* createSamplerCoreFactory()
{
    return new DynamicModuleCoreFactory(&isSamplerModel, &ModuleServices::createSamplerMain, "PelkoSamplerMain");
}
