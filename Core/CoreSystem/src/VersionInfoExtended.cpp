#include "VersionInfoExtended.h"

#include "Assertion.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationLocal.h"
#include "VersionInfoImplementationMultiple.h"

#include <atomic>
#include <cstdlib>

namespace
{
const char* const INVALID_CORE_TYPE = "invalid core type for VersionInfo";

constexpr int32_t RESIDENT_CORE = 1;
constexpr int32_t MAIN_CORE = 2;
constexpr int32_t SHARED_CORE = 3;
constexpr int32_t ANNOUNCED_CORE = 4;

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

void VersionInfoExtended::Create(int32_t coreType, const std::string& name, const std::string&, const std::string&)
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

void VersionInfoExtended::FinishStart()
{
    if (VersionInfoImplementationMultiple* multiple = multipleImplementation.load(); multipleFlag && multiple)
        multiple->VerifyInfo();
}

void VersionInfoExtended::EnableMultiple()
{
    multipleFlag = true;
}
