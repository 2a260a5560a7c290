#pragma once

#include "NVRAMAlgorithm.h"

// Byte-writable memory emulated on flash: two banks of 8192 bytes, each with the version field, the
// allocations in slots of 8 × ((size − 1) / 8 + 2) bytes from offset 32 and a signature block at 8184.
// A write appends a new copy at the bank's free pointer and links it from the previous newest copy;
// a bank that is full is compacted into the other one. Only compactions erase sectors.
class NVRAMFlashAlgorithm final : public NVRAMAlgorithm
{
public:
    static constexpr int32_t BANK_SIZE = 8192;
    static constexpr int32_t SECTOR_SIZE = 1024;
    static constexpr int32_t SIGNATURE_BLOCK = 8184;
    static constexpr uint32_t SIGNATURE = 0x5A5AA5A5;
    static constexpr uint32_t END_OF_CHAIN = 0xFFFFFFFF;

    // WARM: the valid bank becomes active and is compacted; a bank without signature, or one whose
    // chains leave the bank or do not lead forward, starts the image COLD instead (traced).
    void start(bool cold) override;
    bool read(int32_t handle, void* destination, int32_t length) override;
    bool write(int32_t handle, const void* source, int32_t length) override;
    void compact();

    int32_t activeBank() const { return active; }
    int32_t freePointer() const { return freeAt; }

protected:
    int32_t firstOffset() const override { return 32; }
    int32_t slotSize(int32_t allocationSize) const override { return 8 * ((allocationSize - 1) / 8 + 2); }
    int32_t layoutLimit() const override { return SIGNATURE_BLOCK; }

private:
    bool signed_(int32_t bank) const;
    // The offset of the newest copy of the allocation in the active bank; -1 when a link is broken.
    int32_t newest(const NVRAMAllocation& allocation) const;
    bool chainsSound() const;
    void coldStart();

    int32_t active = 0;
    int32_t freeAt = 0;
};
