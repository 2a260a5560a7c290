#include "NVRAMStorage.h"

#include "NVRAMAllocation.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilClock.h"
#include "TraceForced.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

NVRAMStorage::NVRAMStorage(int32_t imageSize, uint8_t fill, std::unique_ptr<NVRAMAlgorithm> newAlgorithm)
    : image(static_cast<size_t>(imageSize), fill), algorithm(std::move(newAlgorithm))
{
    MutexLock guard(mutex);
    algorithm->attach(image.data(), imageSize, *this);
}

NVRAMStorage::~NVRAMStorage()
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
}

void NVRAMStorage::setOwner(int32_t pid, uint32_t newIndex)
{
    owner = pid;
    index = newIndex;
}

void NVRAMStorage::add(std::unique_ptr<NVRAMAllocation> allocation)
{
    MutexLock guard(mutex);
    byName.emplace(allocation->name, allocation.get());
    owned.push_back(std::move(allocation));
}

void NVRAMStorage::layout()
{
    MutexLock guard(mutex);
    algorithm->layout(byName);
}

bool NVRAMStorage::versionMatches(const std::string& version)
{
    MutexLock guard(mutex);
    char field[NVRAMAlgorithm::VERSION_SIZE] = {};
    std::memcpy(field, version.data(), std::min(version.size(), sizeof field));
    return std::strncmp(reinterpret_cast<const char*>(image.data()), field, sizeof field) == 0;
}

void NVRAMStorage::start(bool startCold, const std::string& version)
{
    MutexLock guard(mutex);
    std::memset(image.data(), 0, NVRAMAlgorithm::VERSION_SIZE);
    std::memcpy(image.data(), version.data(), std::min<size_t>(version.size(), NVRAMAlgorithm::VERSION_SIZE));
    algorithm->start(startCold);
    cold = algorithm->startedCold();
}

void NVRAMStorage::initPhase(int32_t phase)
{
    if (phase != 6 || !periodicSave)
        return;
    save();
    timer = OSUtil::SetTimer(NVRAMHandlerProcess::SAVE_PERIOD_MS, index, -1, nullptr);
}

void NVRAMStorage::deInitPhase(int32_t phase)
{
    if (phase != 6 || timer == nullptr)
        return;
    OSUtil::KillTimer(timer);
    timer = nullptr;
}

void NVRAMStorage::writeJob(int32_t, const std::vector<uint8_t>&) {}

void NVRAMStorage::dataChanged(int32_t offset, int32_t length)
{
    if (length > 0)
        statistics.changed += static_cast<uint64_t>(length);
    else
        statistics.erased += SECTOR_SIZE;
    persistChange(offset, length);
}

NVRAMStorage::Statistics NVRAMStorage::getStatistics()
{
    MutexLock guard(mutex);
    return statistics;
}

bool NVRAMStorage::read(int32_t handle, void* destination, int32_t length)
{
    MutexLock guard(mutex);
    return algorithm->read(handle, destination, length);
}

bool NVRAMStorage::write(int32_t handle, const void* source, int32_t length)
{
    MutexLock guard(mutex);
    return algorithm->write(handle, source, length);
}

void NVRAMStorage::setAssertFlag(bool on)
{
    MutexLock guard(mutex);
    assertFlag = on;
}

bool NVRAMStorage::isAssertFlagSet()
{
    MutexLock guard(mutex);
    return assertFlag;
}

std::string NVRAMStorage::usedBytes()
{
    MutexLock guard(mutex);
    return std::string(image.begin(), image.begin() + algorithm->getUsed());
}

int32_t NVRAMStorage::usedSize()
{
    MutexLock guard(mutex);
    return algorithm->getUsed();
}

void NVRAMStorage::dumpStatistics()
{
    MutexLock guard(mutex);
    TRACE_FORCE_STREAM((cold ? "started COLD" : "started WARM"));
    const int32_t size = algorithm->getSize();
    const int32_t used = algorithm->getUsed();
    TRACE_FORCE_STREAM("total bytes : " << size << ", used bytes : " << used << ", free bytes : " << size - used);
}

void NVRAMStorage::dumpAllocations()
{
    MutexLock guard(mutex);
    TRACE_FORCE_STREAM("Name                        Size  Address Data");
    TRACE_FORCE_STREAM(std::string(58, '-'));
    for (const auto& [handle, allocation] : algorithm->getAllocations())
    {
        char head[64];
        std::snprintf(head, sizeof head, "%-28s%4d  0x%04x", allocation->name.c_str(), allocation->size,
                      static_cast<unsigned>(allocation->address));
        std::string line = head;
        for (int32_t at = 0; at < allocation->size; ++at)
        {
            char byte[8];
            std::snprintf(byte, sizeof byte, " 0x%02x", image[static_cast<size_t>(allocation->address + at)]);
            line += byte;
        }
        TRACE_FORCE_STREAM(line);
    }
}
