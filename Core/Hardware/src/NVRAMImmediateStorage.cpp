#include "NVRAMImmediateStorage.h"

#include "NVRAMFile.h"
#include "NVRAMHandlerSignals.h"
#include "NVRAMSlotAlgorithm.h"
#include "OSUtilSignal.h"
#include "StoredFileNotice.h"

NVRAMImmediateStorage::NVRAMImmediateStorage()
    : NVRAMStorage(PAGE_SIZE * PAGES, 0, std::make_unique<NVRAMSlotAlgorithm>())
{
}

std::string NVRAMImmediateStorage::pageFile(int32_t page)
{
    return std::string(FOLDER) + "/NV_IMMEDIATE_" + std::to_string(page) + ".bin";
}

void NVRAMImmediateStorage::load()
{
    const int32_t used = usedSize();
    MutexLock guard(mutex);
    image[0] = 0;
    kept = true;
    int32_t page = 0;
    for (; page < PAGES; ++page)
    {
        const std::string path = pageFile(page);
        const int32_t read = NVRAMFile::Read(path, &image[static_cast<size_t>(page * PAGE_SIZE)], PAGE_SIZE);
        const bool longer = read == PAGE_SIZE && NVRAMFile::HoldsMoreThan(path, PAGE_SIZE);
        if (read == PAGE_SIZE && !longer)
            continue;
        // Without page 0 nothing was kept. A page below the used end that is missing, cut or longer than a
        // page leaves the memory incomplete or holds what no page holds: it starts afresh rather than with
        // zeros in the middle of kept data; the COLD start writes its pages at their size.
        if (page == 0 && read < 0)
            kept = false;
        else if (page == 0 || page * PAGE_SIZE < used)
        {
            const std::string reason = read < 0 ? "it is missing"
                                       : longer ? "it holds more than 1024 bytes"
                                                : "it holds " + std::to_string(read) + " of 1024 bytes";
            StoredFileNotice::Report("NVRAMHandler", path, reason, "the immediate memory starts COLD");
            kept = false;
        }
        break;
    }
}

void NVRAMImmediateStorage::persistChange(int32_t offset, int32_t length)
{
    const int32_t last = (offset + (length > 0 ? length : 1) - 1) / PAGE_SIZE;
    for (int32_t page = offset / PAGE_SIZE; page <= last && page < PAGES; ++page)
    {
        if (queued.test(static_cast<size_t>(page)))
            continue;
        queued.set(static_cast<size_t>(page));
        OSUtil::Send(new NVRAMHandlerWriteSignal(index, page * PAGE_SIZE, {}), owner);
    }
}

void NVRAMImmediateStorage::writeJob(int32_t offset, const std::vector<uint8_t>&)
{
    const int32_t page = offset / PAGE_SIZE;
    std::string bytes;
    {
        MutexLock guard(mutex);
        queued.reset(static_cast<size_t>(page));
        bytes.assign(image.begin() + page * PAGE_SIZE, image.begin() + (page + 1) * PAGE_SIZE);
    }
    (void)NVRAMFile::Write(pageFile(page), bytes);
}
