#pragma once

#include <cstdint>
#include <string>

class OpSeqDeviceGeneric;

// One lock: a device, or one element of an array device (index 0: the whole device). Keys are ordered
// by device (its address) and then by index as unsigned; the name of the action that asked for the
// lock is carried for logs only. A value.
struct LockKey
{
    OpSeqDeviceGeneric* device;
    int32_t index;
    std::string name;

    bool operator<(const LockKey& other) const
    {
        if (device != other.device)
            return reinterpret_cast<uintptr_t>(device) < reinterpret_cast<uintptr_t>(other.device);
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(other.index);
    }
};
