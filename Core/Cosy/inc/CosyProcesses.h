#pragma once

#include <memory>

class ClockManager;
class CosyManager;
class CounterManager;
class SyncManager;

// The sequencer processes of a block, created and each started right after its creation, in this
// order: the manager "Cosy", the sync manager, the counter manager and the clock manager. Ended with
// the holder, in the reverse order.
class CosyProcesses
{
public:
    CosyProcesses();
    ~CosyProcesses();
    CosyProcesses(const CosyProcesses&) = delete;
    CosyProcesses& operator=(const CosyProcesses&) = delete;

    CosyManager& getManager() const { return *manager; }
    SyncManager& getSyncManager() const { return *syncManager; }

private:
    std::unique_ptr<CosyManager> manager;
    std::unique_ptr<SyncManager> syncManager;
    std::unique_ptr<CounterManager> counterManager;
    std::unique_ptr<ClockManager> clockManager;
};
