#include "ModuleMaster.h"

#include <map>
#include <mutex>

#include "Assertion.h"
#include "CmdLineParams.h"
#include "CoreFactories.h"
#include "CoreManagement.h"
#include "DynamicCoreMainMaker.h"
#include "ServiceSlot.h"
#include "TextHelper.h"
#include "TraceForced.h"
#include "VersionInfo.h"
#include "VersionInfoImplementation.h"

const char* const MODULE_DEFAULT_TYPE = "P5103K";
const char* const MODULE_REVISION = "D.07.20";
const char* const MODULE_BUILD_NUMBER = "0007";
const char* const MODULE_BUILD_DATE = "Mon 06/19/2017 21:34:25.78";

namespace
{
const char* const FAMILY_ID = "4710";
const char* const FRACCOL_ONLY_STEM = "5162K";
const char* const FULL_STEM = "5160K";
const char* const FALLBACK_SERIAL = "QXRTM50003";
const char* const DEBUG_ONLY_HOST = "P5101K";

struct HostRow
{
    const char* type;
    const char* revisionRange;
};
// The hostable slave types in the order of registration.
const HostRow HOST_ROWS[] = {{"PxxxxK-R", "001.01-001.01"}, {"P5107K", "009.01-001.02"}, {"P5108K", "009.01-001.01"},
                             {"P5109K", "009.01-001.01"},   {"P5111K", "009.01-001.01"}, {"P5110K", "009.01-001.01"},
                             {"P5112K", "009.01-001.01"},   {"P5113K", "009.01-001.01"}, {"P5101K", "009.01-001.01"}};

// The models of the registered cores; read by the cores' type checks while other cores run.
std::mutex& modelLock()
{
    static std::mutex mutex;
    return mutex;
}
std::string& fracColModel()
{
    static std::string model;
    return model;
}
std::string& samplerModel()
{
    static std::string model;
    return model;
}
std::map<std::string, CoreFactoryFunction>& hostCreators()
{
    static std::map<std::string, CoreFactoryFunction> creators;
    return creators;
}

// Registers the dynamic core when this program can build its core object; a core that cannot be
// built is not offered.
void registerModuleCore(CoreManagement& coreManagement, std::string& storedModel, const std::string& model,
                        CoreFactoryFunction factoryFunction)
{
    {
        std::lock_guard<std::mutex> guard(modelLock());
        storedModel = model;
    }
    if (ServiceSlot<DynamicCoreMainMaker>::Get() == nullptr)
    {
        TRACE_FORCE_STREAM("registerDynamicCores(): no dynamic core main in this program, core " << model
                                                                                                 << " not registered");
        return;
    }
    coreManagement.registerCore(model, factoryFunction);
}

bool sameModel(const std::string& model, const std::string& stored, const char* alternative)
{
    const std::string first = model.substr(0, 6);
    std::lock_guard<std::mutex> guard(modelLock());
    return first == stored || first == alternative;
}
}  // namespace

void installSimulatedHost(const std::string& type, CoreFactoryFunction createFunction)
{
    std::lock_guard<std::mutex> guard(modelLock());
    hostCreators()[type] = createFunction;
}

void registerSimulatedHosts(CoreManagement& coreManagement)
{
    for (const HostRow& row : HOST_ROWS)
    {
        if (std::string(row.type) == DEBUG_ONLY_HOST && !VersionInfo::IsDebugVersion())
            continue;
        CoreFactoryFunction createFunction = nullptr;
        {
            std::lock_guard<std::mutex> guard(modelLock());
            const auto found = hostCreators().find(row.type);
            if (found != hostCreators().end())
                createFunction = found->second;
        }
        // A host whose library is not in the program cannot be hosted: it is not offered.
        if (createFunction == nullptr)
        {
            TRACE_FORCE_STREAM("registerSimulatedHosts(): no simulated host " << row.type << " in this program");
            continue;
        }
        coreManagement.registerHost(row.type, row.revisionRange, createFunction, false);
    }
}

void checkBoardAndRegisterCores(CoreManagement& coreManagement)
{
    // The registration runs on the starting thread; the board is the one of the static core.
    const int32_t block = coreManagement.getStaticCoreBlock();
    if (VersionInfo::IsKnownBlock(block) && VersionInfo::GetImplementation(block)->GetBoardId() == "Varneo")
    {
        PANIC("This FW needs a 'AA'-Board and FPGA version 22 or newer!");
        return;
    }
    registerDynamicCores(coreManagement);
}

void loadModuleType()
{
    VersionInfo::LoadType(MODULE_DEFAULT_TYPE);
    const CmdLineParams commandLine(ToUpper(GetCmdLineParams()));
    const auto given = commandLine.GetValue("/TYPE");
    if (given.second)
        VersionInfo::SetType(given.first);
}

bool registerDynamicCores(CoreManagement& coreManagement)
{
    const std::string ownType = VersionInfo::GetOwnType();
    const std::string letter = ownType.substr(0, 1);
    const std::string stem = ownType.size() >= 6 ? ownType.substr(1, 5) : "";
    bool bothCores = true;
    if (stem == FRACCOL_ONLY_STEM)
    {
        bothCores = false;
    }
    else if (stem != FULL_STEM)
    {
        VersionInfo::SetOwnType(letter + FULL_STEM);
        VersionInfo::SetSerialNumber(FALLBACK_SERIAL);
    }
    registerFracColCore(coreManagement, letter + FRACCOL_ONLY_STEM);
    if (bothCores)
        registerSamplerCore(coreManagement, letter + "5163K");
    return true;
}

void registerFracColCore(CoreManagement& coreManagement, const std::string& model)
{
    registerModuleCore(coreManagement, fracColModel(), model, &createFracColCoreFactory);
}

void registerSamplerCore(CoreManagement& coreManagement, const std::string& model)
{
    registerModuleCore(coreManagement, samplerModel(), model, &createSamplerCoreFactory);
}

bool isFracColModel(const std::string& model)
{
    return sameModel(model, fracColModel(), "P5104K");
}

bool isSamplerModel(const std::string& model)
{
    return sameModel(model, samplerModel(), "P5105K");
}

std::string getFamilyId()
{
    return FAMILY_ID;
}
