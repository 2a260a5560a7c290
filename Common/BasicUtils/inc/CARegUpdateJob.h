#pragma once

#include "CAVariant.h"

#include <map>
#include <string>

class CARegEntry;

// The changes of one update job: per group, every value of the job's core that differs from its
// entry's default.
typedef std::map<std::string, std::map<const CARegEntry*, CAVariant>> CARegChangeMap;

// Changes registry entries of the calling core. A short-lived object on the stack of one process:
// Set applies each value in memory at once, and the destructor sends everything gathered as one
// CARegUpdateSignal to the registry process, which rewrites the files of the touched groups. Used only
// on the thread of the process that made it.
class CARegUpdateJob
{
public:
    // The caller's core; a core without FLASH access (a slave) may not change entries and panics.
    CARegUpdateJob();
    // Sends the changes (nothing when no group was touched). Without a registry process the changes
    // stay in memory only, and a warning line per group says so on the trace scope "Warnings".
    ~CARegUpdateJob();
    CARegUpdateJob(const CARegUpdateJob&) = delete;
    CARegUpdateJob& operator=(const CARegUpdateJob&) = delete;

    void Set(CARegEntry& entry, const CAVariant& value);

    const CARegChangeMap& GetChanges() const { return changes; }
    const std::string& GetCoreName() const { return coreName; }

private:
    CARegChangeMap changes;
    std::string coreName;
};
