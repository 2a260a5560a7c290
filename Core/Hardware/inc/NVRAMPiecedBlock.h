#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NVRAMHandler;

// A block of any size kept in a handler as consecutive allocations of at most 128 bytes: the first
// under the given name, the others under the name, "." and their number from 1. Used by the stores
// whose blocks may be larger than one allocation. Not locked: its owner locks it.
class NVRAMPiecedBlock
{
public:
    // Allocates the pieces of a block of size bytes; defaults: size bytes, or null for zeros.
    void allocate(NVRAMHandler& handler, const std::string& name, uint32_t size, const void* defaults,
                  int32_t storageClass);
    // The first length bytes of the block; false when length is beyond it.
    bool read(NVRAMHandler& handler, void* destination, uint32_t length) const;
    bool write(NVRAMHandler& handler, const void* source, uint32_t length) const;
    uint32_t size() const { return total; }

private:
    // access(handle, bytes of the piece, its length) for each piece within length.
    template <class Byte, class Access>
    bool forPieces(Byte* bytes, uint32_t length, Access access) const;

    std::vector<int32_t> handles;
    uint32_t total = 0;
};
