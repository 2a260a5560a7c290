#pragma once

#include "CAVariant.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CARegEntry;
class CARegUpdateSignal;

// The changes of one update job: per group, every value of the job's core that differs from its
// entry's default.
typedef std::map<std::string, std::map<const CARegEntry*, CAVariant>> CARegChangeMap;

// Changes registry entries of the calling core. A short-lived object on the stack of one process:
// Set applies each value in memory at once, and the destructor (or Commit) sends everything gathered as
// one CARegUpdateSignal to the registry process, which rewrites the files of the touched groups. Used
// only on the thread of the process that made it.
class CARegUpdateJob
{
public:
    // How long Commit waits for the registry process to write the files.
    static constexpr int32_t COMMIT_WAIT_MS = 5000;

    // The caller's core; a core without FLASH access (a slave) may not change entries and panics.
    CARegUpdateJob();
    // Sends the changes unless Commit did (nothing when no group was touched). Without a registry
    // process the changes stay in memory only, and a warning line per group says so on the trace scope
    // "Warnings".
    ~CARegUpdateJob();
    CARegUpdateJob(const CARegUpdateJob&) = delete;
    CARegUpdateJob& operator=(const CARegUpdateJob&) = delete;

    void Set(CARegEntry& entry, const CAVariant& value);

    // Sends the changes and waits until the registry process has written them (at most COMMIT_WAIT_MS):
    // for a caller that answers for the change. False when a file could not be written, whose group's
    // values then go back to what they were before the job (unless another job changed them since), or
    // when the registry process did not answer in time (the write is still to come). True when every
    // file is written, nothing changed, or no registry process runs (memory only, as the destructor).
    // A caller that is no process cannot wait: its changes are sent as by the destructor.
    bool Commit();
    // One job that sets the entry and commits: Commit's answer.
    static bool Store(CARegEntry& entry, const CAVariant& value);

    const CARegChangeMap& GetChanges() const { return changes; }
    const std::string& GetCoreName() const { return coreName; }

private:
    // An entry's value before the job and the value the job set last.
    struct Change
    {
        CAVariant before;
        CAVariant after;
    };

    // The changes as a signal for the registry, held by the caller; the job keeps none.
    CARegUpdateSignal* takeSignal();
    // Puts back the values of the groups whose files were not written.
    void restore(const std::vector<std::string>& groups);

    CARegChangeMap changes;
    std::map<CARegEntry*, Change> entryChanges;
    std::string coreName;
};
