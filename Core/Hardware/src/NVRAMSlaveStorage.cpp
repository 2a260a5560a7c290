#include "NVRAMSlaveStorage.h"

#include "NVRAMJournalAlgorithm.h"
#include "NVRAMSlaveQueue.h"

#include <algorithm>

NVRAMSlaveStorage::NVRAMSlaveStorage(NVRAMSlaveQueue& queue)
    : NVRAMStorage(IMAGE_SIZE, 0, std::make_unique<NVRAMJournalAlgorithm>()), queue(queue)
{
}

void NVRAMSlaveStorage::load()
{
    // The master is read without the lock: nobody else uses the image before the start.
    const int32_t used = usedSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(used));
    kept = true;
    for (int32_t at = 0; at < used && kept; at += NVRAMSlaveQueue::PIECE)
        kept = queue.read(NVRAMSlaveQueue::READ_AREA, at, &bytes[static_cast<size_t>(at)],
                          std::min(NVRAMSlaveQueue::PIECE, used - at));
    MutexLock guard(mutex);
    if (kept)
        std::copy(bytes.begin(), bytes.end(), image.begin());
    else
        image[0] = 0;
}

void NVRAMSlaveStorage::persistChange(int32_t offset, int32_t length)
{
    queue.write(NVRAMSlaveQueue::WRITE_AREA, offset, &image[static_cast<size_t>(offset)], length);
}
