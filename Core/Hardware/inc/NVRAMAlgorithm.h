#pragma once

#include <cstdint>
#include <map>
#include <string>

struct NVRAMAllocation;

// Receives every change an algorithm makes to an image: offset and length of the changed bytes; a
// length of 0 reports the erase of the 1024-byte sector at offset.
class NVRAMChangeSink
{
public:
    virtual void dataChanged(int32_t offset, int32_t length) = 0;

protected:
    ~NVRAMChangeSink() = default;
};

// Places a storage's allocations in its image, starts the image COLD or WARM and reads and writes
// entries, reporting every change to the storage. This base keeps each allocation in one place of the
// image (the slot and packed algorithms differ only in where the data starts and how far apart the
// allocations lie). It takes no lock: its storage calls it under the storage's lock.
class NVRAMAlgorithm
{
public:
    static constexpr int32_t ENTRY_LIMIT = 128;
    static constexpr int32_t REPORT_PIECE = 128;
    static constexpr int32_t VERSION_SIZE = 30;

    virtual ~NVRAMAlgorithm();
    NVRAMAlgorithm(const NVRAMAlgorithm&) = delete;
    NVRAMAlgorithm& operator=(const NVRAMAlgorithm&) = delete;

    // The image of size bytes this algorithm works on and the sink of its changes.
    void attach(uint8_t* image, int32_t size, NVRAMChangeSink& sink);
    // Gives each allocation its address, in ascending order of the names.
    virtual void layout(const std::map<std::string, NVRAMAllocation*>& byName);
    // Called after the version field has been written.
    virtual void start(bool cold);
    virtual bool read(int32_t handle, void* destination, int32_t length);
    virtual bool write(int32_t handle, const void* source, int32_t length);

    // Whether the last start went COLD, also when it was asked WARM and the stored data did not fit.
    virtual bool startedCold() const { return wentCold; }
    int32_t getUsed() const { return used; }
    int32_t getSize() const { return size; }
    const std::map<int32_t, NVRAMAllocation*>& getAllocations() const { return allocations; }

protected:
    NVRAMAlgorithm() = default;
    // Where the first allocation lies, and the bytes one allocation takes.
    virtual int32_t firstOffset() const = 0;
    virtual int32_t slotSize(int32_t allocationSize) const = 0;
    // The image bytes above which no allocation may reach.
    virtual int32_t layoutLimit() const { return size; }
    // The allocation of handle that holds length bytes; null after the panic that refuses it.
    NVRAMAllocation* checked(int32_t handle, int32_t length);
    // Reports bytes from offset to offset + length in pieces of REPORT_PIECE.
    void reportInPieces(int32_t offset, int32_t length);
    void copyDefaults(int32_t bank);
    // The 32-bit little-endian word at offset of the image.
    uint32_t wordAt(int32_t offset) const;
    void setWordAt(int32_t offset, uint32_t value);

    std::map<int32_t, NVRAMAllocation*> allocations;
    uint8_t* image = nullptr;
    int32_t size = 0;
    int32_t used = 0;
    NVRAMChangeSink* sink = nullptr;
    bool wentCold = false;
};
