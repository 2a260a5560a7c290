#include "NVRAMSlaveFlashStorage.h"

#include "NVRAMFlashAlgorithm.h"
#include "NVRAMHandlerSignals.h"
#include "NVRAMSlaveQueue.h"
#include "OSUtilSignal.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t BANKS[] = {0, NVRAMFlashAlgorithm::BANK_SIZE};
}

NVRAMSlaveFlashStorage::NVRAMSlaveFlashStorage(NVRAMSlaveQueue& queue)
    : NVRAMStorage(IMAGE_SIZE, 0xFF, std::make_unique<NVRAMFlashAlgorithm>()), queue(queue)
{
}

int32_t NVRAMSlaveFlashStorage::signedBank()
{
    for (const int32_t bank : BANKS)
    {
        uint8_t word[4];
        if (!queue.read(NVRAMSlaveQueue::READ_FLASH, bank + NVRAMFlashAlgorithm::SIGNATURE_BLOCK, word, sizeof word))
            continue;
        const uint32_t value = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                               static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
        if (value == NVRAMFlashAlgorithm::SIGNATURE)
            return bank;
    }
    return -1;
}

void NVRAMSlaveFlashStorage::load()
{
    // The master is read without the lock: nobody else uses the image before the start.
    const int32_t bank = signedBank();
    std::vector<uint8_t> bytes(static_cast<size_t>(NVRAMFlashAlgorithm::BANK_SIZE));
    kept = bank >= 0;
    for (int32_t at = 0; at < NVRAMFlashAlgorithm::BANK_SIZE && kept; at += NVRAMSlaveQueue::PIECE)
        kept = queue.read(NVRAMSlaveQueue::READ_FLASH, bank + at, &bytes[static_cast<size_t>(at)],
                          NVRAMSlaveQueue::PIECE);
    MutexLock guard(mutex);
    if (!kept)
    {
        image[0] = 0;
        return;
    }
    std::copy(bytes.begin(), bytes.end(), image.begin() + bank);
    // The version field of the signed bank is the storage's.
    if (bank != 0)
        std::memcpy(image.data(), image.data() + bank, NVRAMAlgorithm::VERSION_SIZE);
}

void NVRAMSlaveFlashStorage::persistChange(int32_t offset, int32_t length)
{
    std::vector<uint8_t> bytes;
    if (length > 0)
        bytes.assign(image.begin() + offset, image.begin() + offset + length);
    OSUtil::Send(new NVRAMHandlerWriteSignal(index, offset, std::move(bytes)), owner);
}

void NVRAMSlaveFlashStorage::writeJob(int32_t offset, const std::vector<uint8_t>& data)
{
    if (data.empty())
        queue.write(NVRAMSlaveQueue::ERASE_FLASH, offset, nullptr, 0);
    else
        queue.write(NVRAMSlaveQueue::WRITE_FLASH, offset, data.data(), static_cast<int32_t>(data.size()));
}
