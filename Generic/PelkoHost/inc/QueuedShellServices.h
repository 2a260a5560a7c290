#pragma once

#include "HostServices.h"

#include <memory>

// The console's services: those of the program, except that each shell line is handed to a thread of
// its own, which runs the lines one after the other in order, and the call returns at once. So the
// dialog's thread stays free for STOP and the stop signals while a command runs (a "sleep" without end
// included). The thread is not joined: it ends with the program. The wrapped services outlive this
// object. Called on the dialog's thread.
class QueuedShellServices : public HostServices
{
public:
    explicit QueuedShellServices(HostServices& services);
    // Lines not yet started are dropped; a line that runs finishes on its thread.
    ~QueuedShellServices() override;

    void StartFirmware() override { services.StartFirmware(); }
    void StopFirmware() override { services.StopFirmware(); }
    void ExecuteShellLine(const std::string& line) override;
    bool IsDebuggerAttached() override { return services.IsDebuggerAttached(); }
    void EndProgram() override { services.EndProgram(); }
    void ReportProcessesNotEnded() override { services.ReportProcessesNotEnded(); }
    bool SetRootFolder(const std::string& root, std::string& error) override
    {
        return services.SetRootFolder(root, error);
    }

private:
    struct Lines;

    HostServices& services;
    std::shared_ptr<Lines> lines;
};
