#pragma once

#include "Mutex.h"

#include <cstdint>
#include <unordered_map>

// The buffers that are out at the storage process, each under a 32-bit handle. A storage request has
// one 32-bit word for the requester's buffer, too narrow for an address of this machine: the requester
// registers the buffer with the extent of the transfer and sends the handle, and the storage process,
// in the same address space, turns the handle back into the buffer. An unknown handle has no buffer.
//
// One table for the program. The requester's thread registers and releases, the storage process's
// thread looks up; every operation takes the table's lock.
class ReStoBufferHandles
{
public:
    static ReStoBufferHandles& Instance();

    // A new handle, never 0, for length bytes at buffer.
    uint32_t Register(uint8_t* buffer, uint32_t length);
    // The buffer and its length under handle; false (null, 0) for an unknown handle.
    bool Find(uint32_t handle, uint8_t*& buffer, uint32_t& length) const;
    // Forgets the handle and answers its buffer; null for an unknown handle.
    uint8_t* Release(uint32_t handle);

private:
    struct Entry
    {
        uint8_t* buffer;
        uint32_t length;
    };

    mutable Mutex lock;
    std::unordered_map<uint32_t, Entry> entries GUARDED_BY(lock);
    uint32_t lastHandle GUARDED_BY(lock) = 0;
};
