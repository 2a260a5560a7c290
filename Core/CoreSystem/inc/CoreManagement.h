#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class RegProcess;
class TelnetServer;
class TimeBaseInterrupt;
class TimerServer;

// Boots and stops the firmware of the program: the platform services (file system, trace, the calling
// thread registered as "main"), the settings registry with its block "RegistryBlock" and process
// "RegProcess", and the module's fixed services that exist so far (the timer server with its 4 ms beat
// and the telnet debug server). Start and Stop run on the caller's thread (the dialog's START and STOP,
// or a library's start and stop). The cores and their INIT and DEINIT phases are added here as the core
// managers arrive; until then Start brings up exactly the services listed above and nothing pretends to
// run that does not.
class CoreManagement
{
public:
    // Stack and priority of the registry process.
    static constexpr uint32_t REGISTRY_STACK_SIZE = 16000;
    static constexpr int REGISTRY_PRIORITY = 22;
    // Stack and priority of the timer server.
    static constexpr uint32_t TIMER_SERVER_STACK_SIZE = 3000;
    static constexpr int TIMER_SERVER_PRIORITY = 18;
    // The dialog's indicator that tells the firmware has started.
    static constexpr int STARTED_INDICATOR = 6;

    CoreManagement();
    virtual ~CoreManagement();
    CoreManagement(const CoreManagement&) = delete;
    CoreManagement& operator=(const CoreManagement&) = delete;

    // Starts everything once; returns when it runs. A second call does nothing.
    virtual void Start();
    // Stops everything Start made, in reverse order; returns when it is gone. Without a Start only the
    // platform de-initialisation runs.
    virtual void Stop();

    // Set by Start once the firmware runs, cleared by Stop.
    bool IsStarted() const { return started.load(); }
    // Hosted cores of remote-interface clients: kind 1 asks for the core type + "_" + serial, kind 2
    // removes it; other kinds are ignored. No type is registered for hosting yet, so no core is made;
    // the request is traced.
    void ClientInfo(int kind, const std::string& type, const std::string& serial);

protected:
    // File system (with write test), trace and the calling thread registered with the trace server as
    // "main".
    virtual void PlatformInit();
    // The reverse of PlatformInit.
    virtual void PlatformDeinit();

private:
    void StartRegistry();
    void StopRegistry();
    void StartModuleServices();
    void StopModuleServices();

    std::atomic<bool> started;
    int32_t mainBlock;
    std::unique_ptr<RegProcess> registryProcess;
    int32_t registryBlock;
    int32_t registryPid;
    std::unique_ptr<TimerServer> timerServer;
    std::unique_ptr<TimeBaseInterrupt> beat;
    std::unique_ptr<TelnetServer> telnetServer;
};
