#include "NVRAMHandlerProcess.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "InitSignal.h"
#include "NVRAMAllocation.h"
#include "NVRAMHandlerSignals.h"
#include "NVRAMImageStorage.h"
#include "NVRAMImmediateStorage.h"
#include "NVRAMSlaveFlashStorage.h"
#include "NVRAMSlaveQueue.h"
#include "NVRAMSlaveStorage.h"
#include "OSUtil.h"
#include "StoredFileNotice.h"
#include "TimeOverSignal.h"
#include "TraceForced.h"
#include "TypedObject.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <cstring>

namespace
{
constexpr int32_t STATIC_CORE = 2;
constexpr int32_t SLAVE_CORE = 6;
constexpr int32_t OWN_FOLDER_CORE = 7;
constexpr int32_t MEMORY_CORE = 8;
constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
constexpr size_t VERSION_LIMIT = 30;
// Said of an access before the memory has started: a panic for the program's own misuse, a trace line
// where the access came from outside.
const char* const ACCESS_NOT_ALLOWED = "NVRAMHandler : Access not yet allowed";

std::atomic<int32_t> firstResult{0};

std::string currentCoreName()
{
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetName() : std::string();
}

// Removes the entries below "System" named "NV_DQN..." but keep, with what they hold.
void removeStaleFolders(const std::string& keep)
{
    for (const std::string& entry : FileSystem::listDirectoryShared(FileSystem::FLASH, "System", "*"))
    {
        if (entry.rfind("NV_DQN", 0) != 0 || entry == keep)
            continue;
        const std::string path = "System/" + entry;
        std::vector<std::string> files;
        FileSystem::listTreePathsShared(FileSystem::FLASH, path, files, "*");
        for (const std::string& file : files)
            (void)FileSystem::removeShared(FileSystem::FLASH, file);
        (void)FileSystem::removeShared(FileSystem::FLASH, path);
    }
}
}  // namespace

NVRAMHandlerProcess::NVRAMHandlerProcess(int32_t coreType, const std::string& coreName)
    : AppProcess((coreName + "_NVRAMHandlerProcess").c_str(), PRIORITY, STACK_SIZE, 1), coreType(coreType)
{
    buildStorages(coreName);
}

NVRAMHandlerProcess::~NVRAMHandlerProcess()
{
    // The thread ends before the storages it uses go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another thread: never false
}

void NVRAMHandlerProcess::buildStorages(const std::string&)
{
    switch (coreType)
    {
    case STATIC_CORE:
        // Nothing is written before the storages are made: what a write cut short left goes now.
        FileReplacement::RemoveLeftovers(FileSystem::FLASH, NVRAMStorage::FOLDER, FileReplacement::SHARED);
        storages.push_back(std::make_unique<NVRAMImmediateStorage>());
        storages.push_back(std::make_unique<NVRAMPeriodicStorage>());
        storages.push_back(std::make_unique<NVRAMPowerFailStorage>());
        for (int32_t storageClass = 0; storageClass < CLASSES; ++storageClass)
            byClass[storageClass] = storages[static_cast<size_t>(storageClass)].get();
        break;
    case OWN_FOLDER_CORE:
    {
        if (firstResult.load() == 1)
            VersionInfo::SetColdStart(true);
        const std::string name = "_DQN_" + VersionInfo::GetType() + "_" + VersionInfo::GetSerialNumber();
        const std::string folder = NVRAMFolderStorage::folderOf(name);
        removeStaleFolders(folder.empty() ? std::string() : "NV" + name);
        if (!folder.empty())
            FileReplacement::RemoveLeftovers(FileSystem::FLASH, folder, FileReplacement::SHARED);
        storages.push_back(std::make_unique<NVRAMFolderStorage>(folder));
        break;
    }
    case SLAVE_CORE:
        slaveQueue = std::make_unique<NVRAMSlaveQueue>(*this, GetPid());
        storages.push_back(std::make_unique<NVRAMSlaveFlashStorage>(*slaveQueue));
        storages.push_back(std::make_unique<NVRAMSlaveStorage>(*slaveQueue));
        byClass[0] = storages[0].get();
        byClass[1] = byClass[2] = storages[1].get();
        break;
    case MEMORY_CORE:
        storages.push_back(std::make_unique<NVRAMMemoryStorage>());
        break;
    default:
        PANIC("NVRAMHandler : Core type not allowed");
        return;
    }
    if (byClass[0] == nullptr)
        byClass[0] = byClass[1] = byClass[2] = storages.front().get();
    for (size_t at = 0; at < storages.size(); ++at)
        storages[at]->setOwner(GetPid(), static_cast<uint32_t>(at));
}

void NVRAMHandlerProcess::onThreadStart()
{
    AppProcess::onThreadStart();
    started = true;
}

int32_t NVRAMHandlerProcess::allocate(const std::string& name, int32_t size, const void* defaultData,
                                      int32_t storageClass)
{
    if (storageClass < 0 || storageClass >= CLASSES)
    {
        PANIC("NVRAMHandler : Invalid class");
        return -1;
    }
    auto allocation = std::make_unique<NVRAMAllocation>();
    allocation->name = currentCoreName() + "_" + name;
    allocation->storageClass = storageClass;
    allocation->size = size < 0 ? 0 : size;
    allocation->defaultData.assign(static_cast<size_t>(allocation->size), 0);
    if (defaultData != nullptr)
        std::memcpy(allocation->defaultData.data(), defaultData, allocation->defaultData.size());
    MutexLock guard(tables);
    if (!allocationAllowed)
    {
        PANIC("NVRAMHandler : Alloc not longer allowed");
        return -1;
    }
    const int32_t handle = nextHandle++;
    allocation->handle = handle;
    handleClass[handle] = storageClass;
    byClass[storageClass]->add(std::move(allocation));
    return handle;
}

bool NVRAMHandlerProcess::admitsAccess() const
{
    if (accessAllowed.load())
        return true;
    TRACE_FORCE_STREAM(ACCESS_NOT_ALLOWED);
    return false;
}

NVRAMStorage* NVRAMHandlerProcess::storageOfHandle(int32_t handle)
{
    if (!accessAllowed.load())
    {
        PANIC(ACCESS_NOT_ALLOWED);
        return nullptr;
    }
    MutexLock guard(tables);
    auto found = handleClass.find(handle);
    if (found == handleClass.end())
    {
        PANIC("NVRAMHandler : Unexpected handle");
        return nullptr;
    }
    return byClass[found->second];
}

bool NVRAMHandlerProcess::read(int32_t handle, void* destination, int32_t length)
{
    NVRAMStorage* storage = storageOfHandle(handle);
    return storage != nullptr && storage->read(handle, destination, length);
}

bool NVRAMHandlerProcess::write(int32_t handle, const void* source, int32_t length)
{
    NVRAMStorage* storage = storageOfHandle(handle);
    return storage != nullptr && storage->write(handle, source, length);
}

bool NVRAMHandlerProcess::isColdStart() const
{
    for (const auto& storage : storages)
        if (storage->startedCold())
            return true;
    return false;
}

void NVRAMHandlerProcess::setAssertFlag(bool on)
{
    for (const auto& storage : storages)
        storage->setAssertFlag(on);
}

bool NVRAMHandlerProcess::isAssertFlagSet() const
{
    for (const auto& storage : storages)
        if (storage->isAssertFlagSet())
            return true;
    return false;
}

std::vector<NVRAMStorage::Statistics> NVRAMHandlerProcess::getStatistics() const
{
    std::vector<NVRAMStorage::Statistics> all;
    for (const auto& storage : storages)
        all.push_back(storage->getStatistics());
    return all;
}

void NVRAMHandlerProcess::dumpStatistics() const
{
    TRACE_FORCE_STREAM(GetName() << " Status :");
    for (const auto& storage : storages)
        storage->dumpStatistics();
}

void NVRAMHandlerProcess::dumpAllocations() const
{
    TRACE_FORCE_STREAM(GetName() << " Allocations :");
    for (const auto& storage : storages)
    {
        TRACE_FORCE_STREAM("dumping storage type...");
        storage->dumpAllocations();
    }
}

int32_t NVRAMHandlerProcess::firstStartResult()
{
    return firstResult.load();
}

void NVRAMHandlerProcess::resetFirstStartResult()
{
    firstResult = 0;
}

std::string NVRAMHandlerProcess::versionString() const
{
    if (coreType == OWN_FOLDER_CORE)
        return VersionInfo::GetOwnType() + VersionInfoExtended::GetRevision() + VersionInfoExtended::GetBuildNumber();
    if (coreType == SLAVE_CORE)
        return VersionInfo::GetOwnType() + VersionInfoExtended::GetRevision() +
               (VersionInfoExtended::IsLateRevision() ? VersionInfoExtended::GetBuildNumber() : std::string()) + "L" +
               VersionInfo::GetRevision() + VersionInfo::GetBuildNo();
    return VersionInfo::GetOwnType() + VersionInfo::GetRevision() + VersionInfo::GetBuildNo();
}

void NVRAMHandlerProcess::startDecision()
{
    {
        MutexLock guard(tables);
        if (!allocationAllowed)
            return;
        allocationAllowed = false;
    }
    std::string version = versionString();
    // The version values come from stored files and the slave's record: one too long is cut to the
    // field, so that the core still starts and a WARM start still finds what it kept.
    if (version.size() > VERSION_LIMIT)
    {
        TRACE_FORCE_STREAM("NVRAMHandler : Invalid version string length");
        version.resize(VERSION_LIMIT);
    }
    for (const auto& storage : storages)
        storage->layout();
    const bool forcedCold = VersionInfo::GetColdStart();
    if (forcedCold)
        VersionInfo::SetColdStart(false);
    bool anyCold = false;
    for (const auto& storage : storages)
    {
        bool cold = forcedCold || storage->mustStartCold();
        if (!cold)
        {
            storage->load();
            // A copy that was not kept whole was named by the load.
            cold = !storage->holdsKeptCopy() || !storage->versionMatches(version);
            if (storage->holdsKeptCopy() && cold && !storage->keptFile().empty())
                StoredFileNotice::Report("NVRAMHandler", storage->keptFile(),
                                         "its version field is not this firmware's", "the memory starts COLD");
        }
        storage->start(cold, version);
        anyCold = anyCold || storage->startedCold();
    }
    accessAllowed = true;
    int32_t none = 0;
    (void)firstResult.compare_exchange_strong(none, anyCold ? 1 : 2);
}

void NVRAMHandlerProcess::saveAll()
{
    for (const auto& storage : storages)
        storage->save();
}

void NVRAMHandlerProcess::sigHandler(SigBase* signal)
{
    if (auto* expired = signalCast<TimeOverSignal>(signal))
    {
        const uint32_t cookie = expired->getCookie();
        signal->free();
        if (slaveQueue != nullptr && cookie == NVRAMSlaveQueue::WRITE_WATCH_COOKIE)
        {
            slaveQueue->dropUnansweredWrite();
            return;
        }
        if (cookie >= storages.size())
        {
            PANIC("NVRAMHandler : Unexpected pointer");
            return;
        }
        if (!poweredOff)
            storages[cookie]->timerExpired();
    }
    else if (auto* job = signalCast<NVRAMHandlerWriteSignal>(signal))
    {
        if (!poweredOff && job->getStorage() < storages.size())
            storages[job->getStorage()]->writeJob(job->getOffset(), job->getData());
        signal->free();
    }
    else if (signalCast<NVRAMHandlerShutDownSignal>(signal) != nullptr)
    {
        // The saves end before the signal does: it keeps the program's end waiting until then.
        saveAll();
        if (coreType == STATIC_CORE)
            poweredOff = true;
        signal->free();
    }
    else if (auto* answer = signalCast<CanSlaveAppDataSig>(signal); answer != nullptr && slaveQueue != nullptr)
        slaveQueue->handleAnswer(answer);
    else
        handleSystemSignal(signal);
}

void NVRAMHandlerProcess::DefaultInitHandler(InitSignal* signal)
{
    const int32_t phase = signal->getPhase();
    if (slaveQueue != nullptr)
        slaveQueue->initPhase(*signal);
    for (const auto& storage : storages)
        storage->initPhase(phase);
    if (phase == 5)
        startDecision();
    AppProcess::DefaultInitHandler(signal);
}

void NVRAMHandlerProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    const int32_t phase = signal->getPhase();
    if (slaveQueue != nullptr)
        slaveQueue->deInitPhase(phase);
    if (phase == 1)
        saveAll();
    for (const auto& storage : storages)
        storage->deInitPhase(phase);
    AppProcess::DefaultDeInitHandler(signal);
}
