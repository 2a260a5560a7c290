#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "CoreFactory.h"
#include "DQNClientSignals.h"
#include "HostingCounters.h"
#include "HostingRegistry.h"
#include "SignalHandle.h"

class CoreManagementInitSignal;
class CoreManager;
class RegProcess;

// Boots and stops the firmware: the platform services, the settings registry with its block
// "RegistryBlock" and process "RegProcess", the static core, the module's dynamic cores and the hosted
// slave cores. Every core is a block with a core manager; the core management sends each INIT and DEINIT
// phase to one core manager at a time and waits for it to come back (the static core first at start and
// last at stop).
//
// Start and Stop run on the caller's thread. The process "CoreManagement" runs the INIT phases, then a
// signal loop that adds and removes hosted cores, and at the end the DEINIT phases; so the core lists
// are changed by that thread only (Start fills them before it runs, Stop empties them after it ended).
class CoreManagement : public AppProcess, public HostingLimits
{
public:
    using StaticManagerCreator = CoreManager* (*)(const std::string& managerName, int32_t block,
                                                   CoreFactoryFunction factoryFunction, const std::string& modelPattern);
    using DynamicManagerCreator = CoreManager* (*)(const std::string& managerName, int32_t block,
                                                    CoreFactoryFunction factoryFunction, const std::string& model);
    using HostedManagerCreator = CoreManager* (*)(const std::string& managerName, int32_t block,
                                                   CoreFactoryFunction createFunction, const std::string& type,
                                                   const std::string& serial);

    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int PRIORITY = 25;
    static constexpr uint32_t REGISTRY_STACK_SIZE = 16000;
    static constexpr int REGISTRY_PRIORITY = 22;
    // Receive time-out of the signal loop, and the pass at which the FLASH clean-up runs.
    static constexpr int32_t LOOP_TIMEOUT_MS = 1000;
    static constexpr uint32_t CLEAN_UP_PASS = 120;

    CoreManagement(StaticManagerCreator staticCreator, DynamicManagerCreator dynamicCreator,
                   HostedManagerCreator hostedCreator);
    ~CoreManagement() override;

    // The bound of the wait for a core manager's answer to a phase request; 0, the default, derives it
    // from the program-wide phase time-out. A test sets a short one to see a late answer reported while
    // the phases inside the cores keep their own time-out.
    static void setPhaseAnswerTimeout(uint32_t milliseconds);

    // Runs the INIT phases on the process's own thread, then tells the dialog.
    void onThreadStart() override;
    // The signal loop, until the DEINIT phases are done.
    void run() override;
    void sigHandler(SigBase* signal) override;

    // Boots everything once and returns when every INIT phase is done. A second call does nothing, and
    // so does a call after Stop (the process has gone).
    void Start() override;
    // Ends every core and everything Start made; returns when it is gone. Without a Start only the
    // platform de-initialisation runs.
    void Stop() override;

    // Registration of hostable slave types and of the module's dynamic cores: only while Start runs
    // the module master.
    void registerHost(const std::string& type, const std::string& revisionRange, CoreFactoryFunction createFunction,
                      bool ownCore);
    void registerCore(const std::string& model, CoreFactoryFunction factoryFunction);
    // Whether a slave of the type and revision can be hosted; only after the registration.
    bool QueryHosting(const std::string& type, const std::string& revision);

    // Hosting limits and counters, read by other processes; the object is their HostingCounters
    // and HostingLimits while it exists.
    uint8_t getHostingMode() const { return hostingMode; }
    void setHostingMode(uint8_t mode) { hostingMode = mode > 2 ? 2 : mode; }
    uint8_t getMaxHostedCores() const override { return maxHostedCores; }
    void setMaxHostedCores(uint8_t limit) override { maxHostedCores = limit; }
    void setDefaultMaxHostedCores(uint8_t limit);
    void resetMaxHostedCores() override { maxHostedCores = defaultMaxHostedCores.load(); }
    uint8_t getHostedCoreCount() const override { return hostedCoreCount; }
    uint8_t getFreeHostingSlots() const;

    // The block of the static core, whose version information is the module's; -1 without one.
    int32_t getStaticCoreBlock() const;
    // Set once Start has registered the cores, cleared by Stop.
    bool IsStarted() const { return started; }
    bool IsInitComplete() const { return initComplete; }
    // Hosted cores of remote-interface clients: DEVICE_CAME adds the core type + "_" + serial,
    // DEVICE_WENT removes it; sent to the process as a DQNClientInfoSig. Nothing happens before Start.
    void ClientInfo(DQNClientInfoKind kind, const std::string& type, const std::string& serial);
    // The class (0 to 2) of the module's remote-interface connector: which devices it may power. Nothing
    // on this system configures one, so it is 0.
    static uint8_t getDQNClass() { return 0; }

protected:
    // File system (with write test), trace, and the calling thread registered as "main".
    virtual void PlatformInit();
    // The reverse of PlatformInit; skipped when PlatformInit never ran.
    virtual void PlatformDeinit();

    // The FLASH folders of dynamic cores that belong to no current core are deleted.
    void CleanLocalFolders();

private:
    struct CoreEntry
    {
        std::string coreName;
        std::unique_ptr<CoreManager> manager;
    };

    void RunInitPhases();
    void RunDeinitPhases();
    // Makes the hosted core of a slave; false when it was not made (limit reached, invalid id, known).
    bool AddHostedCore(const std::string& type, const std::string& serial);
    void RemoveHostedCore(const std::string& type, const std::string& serial);
    void StopHostedCore(CoreManager& manager);
    // Stops the hosted core, ends it and takes it from the list.
    void DropHostedCore(std::vector<CoreEntry>::iterator core);
    // Sends the phase signal to the manager and takes it back; empty (after the panic "Unexpected signal")
    // when it did not come back in time.
    template <class PhaseSignal>
    SignalHandle<PhaseSignal> RunPhaseOf(CoreManager& manager, SignalHandle<PhaseSignal> signal);
    // Runs the phase of the kept init signal on the manager and keeps what comes back.
    void RunInitPhaseOf(CoreManager& manager);
    // Starts the manager and waits (bounded) until it is ready.
    void LaunchAndWait(CoreManager& manager);
    // Kills the manager's process, then deletes the manager and kills its block.
    void EndCore(std::unique_ptr<CoreManager>& manager);
    void HandleClientInfo(DQNClientInfoKind kind, const std::string& type, const std::string& serial);
    bool HasCore(const std::string& coreName) const;
    void StartRegistry();
    void StopRegistry();

    StaticManagerCreator createStaticCoreManager;
    DynamicManagerCreator createDynamicCoreManager;
    HostedManagerCreator createHostedCoreManager;
    std::atomic<bool> started;
    std::atomic<bool> initComplete;
    std::atomic<bool> stopRequested;
    // Set by Stop once the process has gone: it cannot run again.
    bool ended;
    bool platformStarted;
    HostingRegistry hostingRegistry;
    std::unique_ptr<CoreManager> staticCoreManager;
    std::vector<CoreEntry> dynamicCores;
    std::vector<CoreEntry> hostedCores;
    std::unique_ptr<RegProcess> registryProcess;
    int32_t registryBlock;
    int32_t registryPid;
    int32_t mainBlock;
    SignalHandle<CoreManagementInitSignal> initSignal;
    std::atomic<uint8_t> hostingMode;
    std::atomic<uint8_t> defaultMaxHostedCores;
    std::atomic<uint8_t> maxHostedCores;
    std::atomic<uint8_t> hostedCoreCount;
    std::atomic<bool> remoteRegistrationPending;
    std::atomic<uint8_t> remoteHostedCount;
    bool remoteRegistrationOnce;
    uint32_t loopPasses;
};
