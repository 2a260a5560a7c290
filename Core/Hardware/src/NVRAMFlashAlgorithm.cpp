/*
 * Stores entries in two banks, of which one is active, without overwriting old data. A changed
 * entry is appended as a new copy, and the old copy gets a link to it, so reading means following
 * the links to the last copy. When the active bank is full, compaction moves just the newest
 * copies to the other bank and makes that one active. Every start ends with a compaction too, warm
 * or cold.
 */
#include "NVRAMFlashAlgorithm.h"

#include "NVRAMAllocation.h"
#include "TraceForced.h"

#include <cstring>

bool NVRAMFlashAlgorithm::signed_(int32_t bank) const
{
    return wordAt(bank + SIGNATURE_BLOCK) == SIGNATURE && wordAt(bank + SIGNATURE_BLOCK + 4) == 32;
}

// Each copy's link is the word 8 bytes before the end of its slot: in a slot of 24 bytes it stands
// at byte 16. It holds an offset into the whole image, not into the bank. Since links must lead
// forward, the walk always ends; -1 means a broken chain.
int32_t NVRAMFlashAlgorithm::newest(const NVRAMAllocation& allocation) const
{
    const int32_t slot = slotSize(allocation.size);
    int32_t copy = active + allocation.address;
    for (;;)
    {
        const uint32_t link = wordAt(copy + slot - 8);
        if (link == END_OF_CHAIN)
            return copy;
        // A link comes from stored data: it leads forward within the bank, to a whole slot before the
        // signature block.
        if (link <= static_cast<uint32_t>(copy) || link + static_cast<uint32_t>(slot) >
                                                       static_cast<uint32_t>(active + SIGNATURE_BLOCK))
            return -1;
        copy = static_cast<int32_t>(link);
    }
}

bool NVRAMFlashAlgorithm::chainsSound() const
{
    for (const auto& [handle, allocation] : allocations)
        if (newest(*allocation) < 0)
            return false;
    return true;
}

void NVRAMFlashAlgorithm::start(bool cold)
{
    wentCold = cold;
    if (!cold)
    {
        const int32_t valid = signed_(0) ? 0 : (signed_(BANK_SIZE) ? BANK_SIZE : -1);
        if (valid >= 0)
        {
            active = valid;
            // The later callers of newest use its result as an offset without testing for -1, so
            // they rely on this check.
            if (chainsSound())
            {
                compact();
                return;
            }
            TRACE_FORCE_STREAM("NVRAMHandler : flash chains broken, the memory starts COLD");
        }
        else
            TRACE_FORCE_STREAM("warm start without signature");
        wentCold = true;
    }
    coldStart();
}

void NVRAMFlashAlgorithm::coldStart()
{
    // Only the data are filled in afterwards. The links keep this pattern, which has to read as
    // the end of a chain.
    std::memset(image + VERSION_SIZE, 0xFF, static_cast<size_t>(size - VERSION_SIZE));
    std::memcpy(image + BANK_SIZE, image, VERSION_SIZE);
    setWordAt(SIGNATURE_BLOCK, SIGNATURE);
    setWordAt(SIGNATURE_BLOCK + 4, 32);
    active = 0;
    copyDefaults(0);
    // Also does the reporting for the cold start, and leaves the second bank active.
    compact();
}

void NVRAMFlashAlgorithm::compact()
{
    const int32_t old = active;
    const int32_t fresh = old == 0 ? BANK_SIZE : 0;
    std::memset(image + fresh, 0xFF, BANK_SIZE);
    std::memcpy(image + fresh, image + old, VERSION_SIZE);
    std::memcpy(image + fresh + SIGNATURE_BLOCK, image + old + SIGNATURE_BLOCK, 8);
    for (const auto& [handle, allocation] : allocations)
        std::memcpy(image + fresh + allocation->address, image + newest(*allocation),
                    static_cast<size_t>(allocation->size));
    std::memset(image + old, 0xFF, BANK_SIZE);
    // For a sink that stores reports in turn the order matters: the fresh sectors, then the data,
    // then the signature that makes the bank valid, and the old bank last.
    for (int32_t sector = 0; sector < BANK_SIZE; sector += SECTOR_SIZE)
        sink->dataChanged(fresh + sector, 0);
    reportInPieces(fresh, used);
    sink->dataChanged(fresh + SIGNATURE_BLOCK, 8);
    sink->dataChanged(old + BANK_SIZE - SECTOR_SIZE, 0);
    // Changed only now, because newest looks in the active bank while the copies are made.
    active = fresh;
    freeAt = fresh + used;
}

bool NVRAMFlashAlgorithm::read(int32_t handle, void* destination, int32_t length)
{
    const NVRAMAllocation* allocation = checked(handle, length);
    if (allocation == nullptr)
        return false;
    std::memcpy(destination, image + newest(*allocation), static_cast<size_t>(length));
    return true;
}

bool NVRAMFlashAlgorithm::write(int32_t handle, const void* source, int32_t length)
{
    const NVRAMAllocation* allocation = checked(handle, length);
    if (allocation == nullptr)
        return false;
    const int32_t slot = slotSize(allocation->size);
    int32_t copy = newest(*allocation);
    if (std::memcmp(image + copy, source, static_cast<size_t>(length)) == 0)
        return true;
    if (freeAt + slot > active + SIGNATURE_BLOCK)
    {
        compact();
        // Compaction has moved every entry, so the earlier offset no longer holds.
        copy = newest(*allocation);
        // The live data fill the bank: the copy would reach the signature block.
        if (freeAt + slot > active + SIGNATURE_BLOCK)
        {
            TRACE_FORCE_STREAM("NVRAMHandler : flash bank full, the write of " << allocation->name << " is refused");
            return false;
        }
    }
    // The new copy starts as the newest one does, so a shorter write keeps the bytes after it (and
    // persists them with the new ones).
    std::memcpy(image + freeAt, image + copy, static_cast<size_t>(allocation->size));
    std::memcpy(image + freeAt, source, static_cast<size_t>(length));
    sink->dataChanged(freeAt, length < allocation->size ? allocation->size : length);
    // The link is set and reported after the data, so the chain never leads to a copy that is not
    // yet filled.
    setWordAt(copy + slot - 8, static_cast<uint32_t>(freeAt));
    sink->dataChanged(copy + slot - 8, 4);
    freeAt += slot;
    return true;
}
