#pragma once

#include <cstdint>
#include <string>

// The non-volatile blocks of the run coordination ("AnaStamps", "DaForProSta"), kept by the module's
// non-volatile memory. The core installs the store once before its processes run; without one the
// blocks are neither read nor saved. The store is called by the processes of every core, so it locks
// what it keeps.
class NvBlockStore
{
public:
    virtual ~NvBlockStore();

    // How often a block's changes are kept: by a periodic save (and at the program's end), or at the
    // power switch and the program's end.
    static constexpr int32_t PERIODIC = 1;
    static constexpr int32_t POWER_FAIL = 2;

    // Makes the block of the calling core known with its size (zero-filled when new) and the way its
    // changes are kept; false when the store cannot keep it. Reads and writes follow once the memory has
    // started.
    virtual bool allocate(const std::string& name, uint32_t size, int32_t storageClass) = 0;
    // The block's bytes; false when it is unknown or of another size.
    virtual bool read(const std::string& name, void* data, uint32_t size) = 0;
    virtual bool write(const std::string& name, const void* data, uint32_t size) = 0;

    static void install(NvBlockStore* store);
    // The installed store, or none.
    static NvBlockStore* installed();
};
