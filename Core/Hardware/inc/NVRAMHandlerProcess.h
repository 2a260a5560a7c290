#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "Mutex.h"
#include "NVRAMStorage.h"

class NVRAMSlaveQueue;

// The process behind one NVRAMHandler: it owns the storages of the core's type, lays out the
// allocations and starts each storage COLD or WARM at INIT phase 5, and persists changes (write jobs,
// the periodic timer, the soft power switch, DEINIT phase 1).
//
// allocate, read and write run in the callers' threads of the same core; the handle table takes the
// process's lock, the images the lock of their storage. The signal and phase handlers run in the
// process's thread.
class NVRAMHandlerProcess final : public AppProcess
{
public:
    static constexpr uint32_t SAVE_PERIOD_MS = 300000;
    static constexpr int32_t CLASSES = 3;

    // The storages of a core of coreType named coreName; an unknown type panics "NVRAMHandler : Core
    // type not allowed" and gives none.
    NVRAMHandlerProcess(int32_t coreType, const std::string& coreName);
    ~NVRAMHandlerProcess() override;

    // The handle of a new block named name (the caller's core name before it) in the storage of its class.
    int32_t allocate(const std::string& name, int32_t size, const void* defaultData, int32_t storageClass);
    bool read(int32_t handle, void* destination, int32_t length);
    bool write(int32_t handle, const void* source, int32_t length);

    bool isStarted() const { return started.load(); }
    bool isAccessAllowed() const { return accessAllowed.load(); }
    // Whether blocks may be read and written now; when not, says so in a trace line.
    bool admitsAccess() const;
    bool isColdStart() const;
    void setAssertFlag(bool on);
    bool isAssertFlagSet() const;
    void dumpStatistics() const;
    void dumpAllocations() const;
    // The statistics of every storage, in the order of the storages.
    std::vector<NVRAMStorage::Statistics> getStatistics() const;
    // The link to the bus master of a core of type 6; null in other cores.
    const NVRAMSlaveQueue* getSlaveQueue() const { return slaveQueue.get(); }

    // 0 while no handler has started in this run, 1 when the first one had a COLD storage, 2 when it
    // started all WARM.
    static int32_t firstStartResult();
    static void resetFirstStartResult();

    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void buildStorages(const std::string& coreName);
    std::string versionString() const;
    void startDecision();
    // The storage of handle's class, or null after the panic that refuses the handle.
    NVRAMStorage* storageOfHandle(int32_t handle);
    void saveAll();

    const int32_t coreType;
    // Made before the storages that use it and gone after them.
    std::unique_ptr<NVRAMSlaveQueue> slaveQueue;
    std::vector<std::unique_ptr<NVRAMStorage>> storages;
    NVRAMStorage* byClass[CLASSES] = {};

    mutable Mutex tables;
    std::map<int32_t, int32_t> handleClass GUARDED_BY(tables);
    int32_t nextHandle GUARDED_BY(tables) = 0;
    bool allocationAllowed GUARDED_BY(tables) = true;

    std::atomic<bool> accessAllowed{false};
    std::atomic<bool> started{false};
    // Process thread only: after the static core's power switch nothing more is persisted before
    // DEINIT phase 1.
    bool poweredOff = false;
};
