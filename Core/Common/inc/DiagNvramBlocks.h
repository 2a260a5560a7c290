#pragma once

#include <cstdint>
#include <string>

// The non-volatile blocks in which the diagnostic buffers of storage kind NVRAM keep their entries: the
// blocks of the calling core's non-volatile memory. Without it such a buffer keeps its entries in RAM
// only. Slot: ServiceSlot<DiagNvramBlocks>. Called by the process that owns the buffer, in its core.
class DiagNvramBlocks
{
public:
    // A block of size bytes named after the calling core and name, which starts with initial unless a
    // kept copy exists; its handle, or -1 when the core keeps none.
    virtual int32_t allocate(const std::string& name, uint32_t size, const void* initial) = 0;
    virtual bool read(int32_t handle, void* destination, uint32_t size) = 0;
    virtual bool write(int32_t handle, const void* source, uint32_t size) = 0;
    // Whether the calling core's blocks can be read and written now: a non-volatile memory only once it
    // has started, after its blocks are allocated.
    virtual bool accessible() { return true; }

protected:
    ~DiagNvramBlocks() = default;
};
