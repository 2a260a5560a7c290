#include "VersionInfoExtended.h"

#include "Assertion.h"
#include "ServiceSlot.h"
#include "SlaveVersionInfoService.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationLocal.h"
#include "VersionInfoImplementationMultiple.h"
#include "VersionInfoImplementationSlaveSimple.h"
#include "VersionInfoImplementationUnknown.h"

#include <atomic>
#include <cstdlib>

namespace
{
const char* const INVALID_CORE_TYPE = "invalid core type for VersionInfo";

constexpr int32_t RESIDENT_CORE = 1;
constexpr int32_t MAIN_CORE = 2;
constexpr int32_t SHARED_CORE = 3;
constexpr int32_t ANNOUNCED_CORE = 4;
constexpr int32_t RESIDENT_BUS_SLAVE = 5;
constexpr int32_t BUS_SLAVE = 6;
constexpr int32_t SIMPLE_SLAVE = 7;
constexpr int32_t UNKNOWN_DEVICE = 8;

std::atomic<bool> multipleFlag{false};
// The implementation of the program's own firmware, and the same as multiple implementation when it
// is one.
std::atomic<VersionInfoImplementationLocal*> mainImplementation{nullptr};
std::atomic<VersionInfoImplementationMultiple*> multipleImplementation{nullptr};

// Enters the implementation for the calling block; one that the block owns is deleted when the table
// has no room.
void enter(VersionInfoImplementation* implementation, int32_t coreType, bool owned)
{
    if (!VersionInfo::AddImplementation(implementation, coreType) && owned)
    {
        if (implementation == mainImplementation.load())
        {
            mainImplementation = nullptr;
            multipleImplementation = nullptr;
        }
        delete implementation;
    }
}

void createMain(int32_t coreType)
{
    VersionInfoImplementationLocal* implementation = nullptr;
    if (coreType == MAIN_CORE && multipleFlag)
    {
        auto* multiple = new VersionInfoImplementationMultiple;
        multipleImplementation = multiple;
        implementation = multiple;
    }
    else
    {
        implementation = new VersionInfoImplementationLocal(coreType == RESIDENT_CORE);
        multipleImplementation = nullptr;
    }
    mainImplementation = implementation;
    enter(implementation, coreType, true);
}

VersionInfoImplementationSlaveSimple* createBusSlave(int32_t coreType, const std::string& type,
                                                     const std::string& serial)
{
    SlaveVersionInfoService* service = ServiceSlot<SlaveVersionInfoService>::Get();
    if (service == nullptr)
    {
        traceServiceMissing("version information of the bus slave");
        return nullptr;
    }
    return service->create(coreType == RESIDENT_BUS_SLAVE, type, serial);
}

// The calling block's bus-slave implementation; null, after the panic "<operation> not allowed for this
// type of core", for any other core.
VersionInfoImplementationSlaveSimple* busSlave(const char* operation)
{
    if (VersionInfo::IsKnownBlock())
    {
        const int coreType = VersionInfo::GetCoreType();
        if (coreType == RESIDENT_BUS_SLAVE || coreType == BUS_SLAVE)
            return static_cast<VersionInfoImplementationSlaveSimple*>(VersionInfo::GetImplementation());
    }
    PANIC((std::string(operation) + " not allowed for this type of core").c_str());
    return nullptr;
}

// The running firmware's value of the main implementation: the resident one while it is resident.
std::string mainValue(std::string (VersionInfoImplementation::*resident)() const,
                      std::string (VersionInfoImplementation::*main)() const)
{
    const VersionInfoImplementationLocal* implementation = mainImplementation.load();
    if (implementation == nullptr)
        return std::string();
    return (implementation->*(implementation->IsResident() ? resident : main))();
}
}  // namespace

void VersionInfoExtended::Create(int32_t coreType, const std::string& name, const std::string& type,
                                 const std::string& serial)
{
    switch (coreType)
    {
    case RESIDENT_CORE:
    case MAIN_CORE:
        createMain(coreType);
        break;
    case ANNOUNCED_CORE:
        if (VersionInfoImplementationMultiple* multiple = multipleImplementation.load(); multipleFlag && multiple)
            multiple->AddCore(name);
        enter(mainImplementation.load(), coreType, false);
        break;
    case SHARED_CORE:
        enter(mainImplementation.load(), coreType, false);
        break;
    case RESIDENT_BUS_SLAVE:
    case BUS_SLAVE:
        enter(createBusSlave(coreType, type, serial), coreType, true);
        break;
    case SIMPLE_SLAVE:
        enter(new VersionInfoImplementationSlaveSimple(false, type, serial), coreType, true);
        break;
    case UNKNOWN_DEVICE:
        enter(new VersionInfoImplementationUnknown, coreType, true);
        break;
    default:
        PANIC(INVALID_CORE_TYPE);
        enter(nullptr, coreType, false);
        break;
    }
}

void VersionInfoExtended::Destroy()
{
    if (!VersionInfo::IsKnownBlock())
    {
        VersionInfo::GetCoreType();  // the block map's "Block not found" panic
        return;
    }
    const int32_t coreType = VersionInfo::GetCoreType();
    VersionInfoImplementation* implementation = VersionInfo::RemoveImplementation();
    switch (coreType)
    {
    case RESIDENT_CORE:
    case MAIN_CORE:
        if (implementation == mainImplementation.load())
        {
            mainImplementation = nullptr;
            multipleImplementation = nullptr;
        }
        delete implementation;
        break;
    case SHARED_CORE:
        break;
    case ANNOUNCED_CORE:
        if (VersionInfoImplementationMultiple* multiple = multipleImplementation.load(); multipleFlag && multiple)
            multiple->RemoveCore();
        break;
    case RESIDENT_BUS_SLAVE:
    case BUS_SLAVE:
    case SIMPLE_SLAVE:
    case UNKNOWN_DEVICE:
        delete implementation;
        break;
    default:
        PANIC(INVALID_CORE_TYPE);
        break;
    }
}

std::string VersionInfoExtended::GetRevision()
{
    return mainValue(&VersionInfoImplementation::GetResRevision, &VersionInfoImplementation::GetRevision);
}

std::string VersionInfoExtended::GetBuildNumber()
{
    return mainValue(&VersionInfoImplementation::GetResBuildNo, &VersionInfoImplementation::GetBuildNo);
}

int VersionInfoExtended::GetBuildNumberValue()
{
    return static_cast<int>(std::strtol(GetBuildNumber().c_str(), nullptr, 10));
}

std::string VersionInfoExtended::GetSerialNumber()
{
    return mainValue(&VersionInfoImplementation::GetSerNo, &VersionInfoImplementation::GetSerNo);
}

std::string VersionInfoExtended::GetOwnType()
{
    return mainValue(&VersionInfoImplementation::GetOwnType, &VersionInfoImplementation::GetOwnType);
}

bool VersionInfoExtended::IsLateRevision()
{
    const std::string revision = GetRevision();
    return !revision.empty() && revision[0] > 'S';
}

void VersionInfoExtended::SetHostID(const std::string& type, const std::string& serial)
{
    VersionInfoImplementationSlaveSimple* slave = busSlave("SetHostID");
    SlaveVersionInfoService* service = ServiceSlot<SlaveVersionInfoService>::Get();
    if (slave != nullptr && service != nullptr)
        service->setHostId(*slave, type, serial);
}

void VersionInfoExtended::SetMainAvailable(bool flag)
{
    if (VersionInfoImplementationSlaveSimple* slave = busSlave("SetMainAvailable"))
        slave->SetMainAvailable(flag);
}

void VersionInfoExtended::SetResidentAvailable(bool flag)
{
    if (VersionInfoImplementationSlaveSimple* slave = busSlave("SetResidentAvailable"))
        slave->SetResidentAvailable(flag);
}

void VersionInfoExtended::FinishStart()
{
    if (VersionInfoImplementationMultiple* multiple = multipleImplementation.load(); multipleFlag && multiple)
        multiple->VerifyInfo();
}

void VersionInfoExtended::EnableMultiple()
{
    multipleFlag = true;
}
