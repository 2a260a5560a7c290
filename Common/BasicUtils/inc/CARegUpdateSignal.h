#pragma once

#include "CARegUpdateJob.h"
#include "PendingWrites.h"
#include "SigBase.h"

#include <string>
#include <vector>

// The changes of one update job for the registry process: per group every value of the core that
// differs from its default, and the core's name. Its consumer is the registry. Never cloned or packed
// into bytes. From its making until it is freed (after the registry process has written its files) it
// counts as a pending write, which the end of the program lets finish. Sent synchronously (by a job that
// answers for its changes) it comes back with the groups whose files could not be written. Only the
// thread that holds it touches it: the job's process until it is sent, then the registry process.
class CARegUpdateSignal : public SigBase {
    TYPED_OBJECT(CARegUpdateSignal)

public:
    CARegUpdateSignal(const CARegChangeMap& changes, const std::string& coreName);
    ~CARegUpdateSignal() override;

    const CARegChangeMap& GetChanges() const { return changes; }
    const std::string& GetCoreName() const { return coreName; }
    // The groups whose files the registry could not write, in the order written.
    void AddUnwritten(const std::string& group) { unwritten.push_back(group); }
    const std::vector<std::string>& GetUnwritten() const { return unwritten; }

private:
    CARegChangeMap changes;
    std::string coreName;
    std::vector<std::string> unwritten;
    PendingWrites::Hold pending;
};
