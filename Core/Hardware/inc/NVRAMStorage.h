#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mutex.h"
#include "NVRAMAlgorithm.h"

struct NVRAMAllocation;
class IntervalTimer;

// One memory image behind one or more storage classes of a handler, with the allocations it holds, the
// algorithm that places them and the way the image is persisted (the kinds derive from it).
//
// Callers' threads read and write entries while the handler's process loads, starts, saves and
// performs write jobs: every operation on the image, the algorithm and the allocations takes the one
// lock of the storage, also the change reports, which the algorithm makes while the lock is held. A
// save copies the image under the lock and writes the file after it, so a file never waits for a writer.
class NVRAMStorage : public NVRAMChangeSink
{
public:
    static constexpr const char* FOLDER = "System/NV";
    static constexpr int32_t SECTOR_SIZE = 1024;

    NVRAMStorage(int32_t imageSize, uint8_t fill, std::unique_ptr<NVRAMAlgorithm> algorithm);
    virtual ~NVRAMStorage();
    NVRAMStorage(const NVRAMStorage&) = delete;
    NVRAMStorage& operator=(const NVRAMStorage&) = delete;

    // The handler's process and the storage's place among its storages (the cookie of its timer and
    // the storage of its write jobs).
    void setOwner(int32_t pid, uint32_t index);

    // Takes the allocation; one of a name already held gets no place in the layout.
    void add(std::unique_ptr<NVRAMAllocation> allocation);
    void layout();
    // Fills the image from the persisted copy; a copy that cannot be read whole leaves byte 0 cleared,
    // so that the version does not match.
    virtual void load() {}
    virtual bool mustStartCold() const { return false; }
    // Whether the last load found a whole persisted copy; without one the storage starts COLD whatever
    // its version field holds.
    bool holdsKeptCopy() const { return kept; }
    // The file that the last load read the kept copy from, for the line that says why it is not used;
    // empty for a storage without files.
    virtual std::string keptFile() const { return ""; }
    // Whether the version field holds version, compared as text of at most 30 bytes.
    bool versionMatches(const std::string& version);
    virtual void start(bool cold, const std::string& version);
    virtual void save() {}
    virtual void initPhase(int32_t phase);
    virtual void deInitPhase(int32_t phase);
    virtual void timerExpired() { save(); }
    virtual void writeJob(int32_t offset, const std::vector<uint8_t>& data);
    // Counts the change and persists it as the kind does.
    void dataChanged(int32_t offset, int32_t length) final REQUIRES(mutex);

    bool read(int32_t handle, void* destination, int32_t length);
    bool write(int32_t handle, const void* source, int32_t length);

    // The bytes the algorithm reported changed, and those of the sectors it reported erased.
    struct Statistics
    {
        uint64_t changed = 0;
        uint64_t erased = 0;
    };
    Statistics getStatistics();

    bool startedCold() const { return cold.load(); }
    void setAssertFlag(bool on);
    bool isAssertFlagSet();
    // The statistics and allocation lines of the shell's dumps.
    void dumpStatistics();
    void dumpAllocations();

protected:
    // The first used bytes of the image, copied.
    std::string usedBytes();
    int32_t usedSize();
    // A change of the image (an erase of the sector at offset: length 0), under the lock; a kind that
    // persists changes as they come hands it on here.
    virtual void persistChange(int32_t, int32_t) REQUIRES(mutex) {}
    // Periodic save: a repeating timer of the process from INIT phase 6 to DEINIT phase 6.
    void enablePeriodicSave() { periodicSave = true; }

    Mutex mutex;
    std::vector<uint8_t> image GUARDED_BY(mutex);
    std::unique_ptr<NVRAMAlgorithm> algorithm GUARDED_BY(mutex);
    int32_t owner = 0;
    uint32_t index = 0;
    // Set by load (process thread).
    bool kept = false;

private:
    std::vector<std::unique_ptr<NVRAMAllocation>> owned GUARDED_BY(mutex);
    std::map<std::string, NVRAMAllocation*> byName GUARDED_BY(mutex);
    bool assertFlag GUARDED_BY(mutex) = false;
    Statistics statistics GUARDED_BY(mutex);
    // Written by the process at the start, read by any thread.
    std::atomic<bool> cold{false};
    bool periodicSave = false;
    IntervalTimer* timer = nullptr;
};
