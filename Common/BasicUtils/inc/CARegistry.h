#pragma once

#include "SigConsumer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAMutex;
class CARegEntry;

// The settings registry: the one object that knows every registry entry. It sorts the entries into
// groups, loads every group's file of every core once at start-up, and, as the consumer of the update
// signals that the registry process receives, writes a group's file again whenever an update job has
// changed values of that group.
//
// Each group of each core has one data file on the FLASH drive: "Registry/Reg_" + group + ".REG",
// behind the core's folder and "/" for a core other than the unnamed one. It holds the version and
// header elements and one element per value that differs from its entry's default.
//
// The group table is filled only during static initialisation and read without a lock afterwards;
// the per-core values of the entries are guarded by the registry lock. Any thread may read and change
// values; the group files are written on the registry process's thread.
class CARegistry : public SigConsumer
{
public:
    // The entries of one group in registration order.
    typedef std::vector<CARegEntry*> EntryList;

    // Made on first use (by the first entry that registers, before main).
    static CARegistry& Instance();
    // The recursive lock of the per-core values of all entries; made on first use.
    static CAMutex& Lock();

    // The core of the calling process: the directory of its block, or the empty text for a caller
    // whose block has no information.
    static std::string CallerCoreName();
    // "Registry/Reg_" + group + ".REG".
    static std::string FileName(const std::string& group);
    // The file of the group for the core, on the FLASH drive.
    static std::string CoreFileName(const std::string& group, const std::string& core);

    // Pid of the running registry process, -1 while none runs.
    static int32_t GetProcessId() { return processId.load(); }
    static void SetProcessId(int32_t pid) { processId.store(pid); }

    // Appends the entry to its group, making the group when it is new; called by the entry only.
    void AddEntry(CARegEntry* entry);
    // Start-up load: the unnamed core's files when "Registry" exists on FLASH, then those of every top
    // folder of FLASH that holds a "Registry" folder. Called once before the registry process starts.
    void Init();
    // Loads every group of the core from its file; values without a stored form take their defaults.
    void LoadCoreFiles(const std::string& coreFolder);

    // The texts of all groups, under the registry lock.
    std::string Dump();
    // The texts of the entries of one group, under the registry lock; empty for an unknown group.
    std::string DumpGroup(const std::string& group);
    // The entries of one group (none for an unknown group).
    const EntryList& GroupEntries(const std::string& group) const;

    // Writes the files that an update signal names and notes in it the groups whose files could not be
    // written (they stay as they were); ignores any other signal. Always false: the registry process
    // frees the signal afterwards, or returns it to a sender that waits for it.
    bool consume(SigBase* signal) override;

private:
    CARegistry() = default;
    CARegistry(const CARegistry&) = delete;
    CARegistry& operator=(const CARegistry&) = delete;

    static std::atomic<int32_t> processId;

    std::map<std::string, EntryList> groups;
};
