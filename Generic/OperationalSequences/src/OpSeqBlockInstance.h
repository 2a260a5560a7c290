#pragma once

#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"

// The per-block singleton of a sequencing device: made and started on the first request of a block,
// taken out again by its destroyInstance, which ends and deletes it. Any process of a block may ask;
// the map is locked.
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

    // Takes the calling block's device out of the map; null when it has none.
    Device* take()
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        MutexLock<Mutex> lock(mutex);
        if (!devices.Contains(block))
            return nullptr;
        Device* device = devices.Get(block);
        devices.Remove(block);
        return device;
    }

    // Kills the process of a device taken out (waiting for its end) and deletes the device.
    static void killAndDelete(Device* device)
    {
        if (device == nullptr)
            return;
        (void)OSUtil::KillProcess(device->GetPid());  // another process, no time limit: never false
        delete device;
    }

private:
    Mutex mutex;
    BlockMap<Device*> devices GUARDED_BY(mutex);
};
