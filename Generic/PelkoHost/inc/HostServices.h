#pragma once

#include <cstdint>
#include <string>

// What the host dialog's logic asks of the program around it: the firmware, the debug shell and the
// process. FirmwareHostServices is the program's; tests give their own. Called on the dialog's thread.
class HostServices
{
public:
    virtual ~HostServices() = default;

    // Starts the firmware; returns when it runs.
    virtual void StartFirmware() = 0;
    // Stops the firmware; returns when everything has ended.
    virtual void StopFirmware() = 0;
    // Passes one line to the debug shell's command entry.
    virtual void ExecuteShellLine(const std::string& line) = 0;
    virtual bool IsDebuggerAttached() = 0;
    // Ends the whole program at once, as a task kill would but with code 0: the file writes already
    // accepted finish first (within a bound) and the console output is flushed.
    virtual void EndProgram() = 0;
    // The report of processes that did not end.
    virtual void ReportProcessesNotEnded() = 0;
    // Sets the file-system root; false with the reason when its folder cannot be made.
    virtual bool SetRootFolder(const std::string& root, std::string& error) = 0;
};

// The program's services: the firmware start and stop of the core management, the trace shell, the
// platform's debugger detection and program end. Called on the dialog's thread.
class FirmwareHostServices : public HostServices
{
public:
    void StartFirmware() override;
    void StopFirmware() override;
    void ExecuteShellLine(const std::string& line) override;
    bool IsDebuggerAttached() override;
    // Waits at most DIAGNOSIS_WAIT_MS for the diagnosis processes to apply what they were sent, then at
    // most PENDING_WRITES_WAIT_MS for the saves of the non-volatile memory and the pending registry and
    // data-file writes.
    void EndProgram() override;

    // Longer than the 5 s between two saves of a simulated bus slave's NVRAM, whose answered writes
    // wait for the next save.
    static constexpr uint32_t PENDING_WRITES_WAIT_MS = 6000;
    // A diagnosis process that has not got through its queue by then leaves the rest to the memory's save.
    static constexpr uint32_t DIAGNOSIS_WAIT_MS = 2000;
    void ReportProcessesNotEnded() override;
    bool SetRootFolder(const std::string& root, std::string& error) override;
};
