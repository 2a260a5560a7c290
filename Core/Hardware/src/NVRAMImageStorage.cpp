#include "NVRAMImageStorage.h"

#include "FileSystem.h"
#include "NVRAMFile.h"
#include "NVRAMPackedAlgorithm.h"
#include "StoredFileNotice.h"
#include "TraceForced.h"

#include <algorithm>

namespace
{
constexpr int32_t STATIC_IMAGE_SIZE = 20480;
constexpr int32_t POWER_IMAGE_SIZE = 102400;
constexpr int32_t OWN_IMAGE_SIZE = 31744;
}  // namespace

NVRAMImageStorage::NVRAMImageStorage(int32_t imageSize, std::string file, std::string rescue)
    : NVRAMStorage(imageSize, 0, std::make_unique<NVRAMPackedAlgorithm>()), file(std::move(file)),
      rescue(std::move(rescue))
{
}

void NVRAMImageStorage::load()
{
    const int32_t used = usedSize();
    MutexLock guard(mutex);
    image[0] = 0;
    kept = false;
    for (const std::string* path : {&rescue, &file})
    {
        if (path->empty())
            continue;
        const int32_t read = NVRAMFile::Read(*path, image.data(), used);
        if (read < 0)
            continue;
        rescueRead = path == &rescue;
        // A file may hold more than the used bytes (a layout that has shrunk), never more than the image.
        const int32_t imageSize = static_cast<int32_t>(image.size());
        const bool longer = read == used && NVRAMFile::HoldsMoreThan(*path, imageSize);
        kept = read == used && !longer;
        if (!kept)
        {
            StoredFileNotice::Report("NVRAMHandler", *path,
                                     longer ? "it holds more than the " + std::to_string(imageSize) + " bytes of the image"
                                            : "it holds " + std::to_string(read) + " of the " + std::to_string(used) +
                                                  " used bytes",
                                     "the memory starts COLD");
        }
        return;
    }
}

void NVRAMImageStorage::start(bool cold, const std::string& version)
{
    NVRAMStorage::start(cold, version);
    if (cold && !rescue.empty())
    {
        (void)NVRAMFile::Remove(rescue);
        rescueRead = false;
    }
}

void NVRAMImageStorage::save()
{
    if (file.empty())
        return;
    if (NVRAMFile::Write(file, usedBytes()) && rescueRead)
        rescueRead = !NVRAMFile::Remove(rescue);
}

NVRAMPeriodicStorage::NVRAMPeriodicStorage()
    : NVRAMImageStorage(STATIC_IMAGE_SIZE, std::string(FOLDER) + "/NV_PERIODIC.bin",
                        std::string(FOLDER) + "/NV_PERIODIC_RESCUE.bin")
{
    enablePeriodicSave();
}

NVRAMPowerFailStorage::NVRAMPowerFailStorage()
    : NVRAMImageStorage(POWER_IMAGE_SIZE, std::string(FOLDER) + "/NV_POWER.bin",
                        std::string(FOLDER) + "/NV_POWER_SWITCH_RESCUE.bin")
{
}

void NVRAMPowerFailStorage::start(bool cold, const std::string& version)
{
    NVRAMImageStorage::start(cold, version);
    save();
}

std::string NVRAMFolderStorage::folderOf(const std::string& storageName)
{
    const bool unsafe = storageName.find_first_of("/\\") != std::string::npos ||
                        storageName.find("..") != std::string::npos ||
                        std::any_of(storageName.begin(), storageName.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (unsafe)
    {
        TRACE_FORCE_STREAM("NVRAMHandler : no folder for the storage " << storageName
                                                                      << ", its memory is kept only while it runs");
        return {};
    }
    return std::string(FOLDER) + storageName;
}

NVRAMFolderStorage::NVRAMFolderStorage(const std::string& folder)
    : NVRAMImageStorage(OWN_IMAGE_SIZE, folder.empty() ? "" : folder + "/NV_PERIODIC.bin", "")
{
    enablePeriodicSave();
}

NVRAMMemoryStorage::NVRAMMemoryStorage() : NVRAMImageStorage(OWN_IMAGE_SIZE, "", "") {}
