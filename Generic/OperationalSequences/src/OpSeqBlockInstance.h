#pragma once

#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtil.h"

// The per-block singleton of a sequencing device: made and started on the first request of a block,
// killed (waiting for its end) and deleted on destroy. Any process of a block may ask; the map is
// locked.
template <class Device>
class OpSeqBlockInstance
{
public:
    // The device of the calling block, made and started on the first call.
    Device* get()
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        MutexLock<Mutex> lock(mutex);
        if (devices.Contains(block))
            return devices.Get(block);
        auto* device = new Device();
        devices.Insert(block, device);
        device->Start();
        return device;
    }

    // The device of the calling block, or null while it has none.
    Device* find()
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        MutexLock<Mutex> lock(mutex);
        return devices.Contains(block) ? devices.Get(block) : nullptr;
    }

    // Kills and deletes the calling block's device, if any.
    void destroy()
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        Device* device = nullptr;
        {
            MutexLock<Mutex> lock(mutex);
            if (!devices.Contains(block))
                return;
            device = devices.Get(block);
            devices.Remove(block);
        }
        (void)OSUtil::KillProcess(device->GetPid());  // another process, no time limit: never false
        delete device;
    }

private:
    Mutex mutex;
    BlockMap<Device*> devices GUARDED_BY(mutex);
};
